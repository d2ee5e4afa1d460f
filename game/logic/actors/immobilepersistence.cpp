// The saved forms of the immobile actor and its body. The use variable is kept by its name and
// value: a read actor takes the rules' variable of that name, or adds it again when the rules
// lack it. The obstacles and the sighting object come back when the actor rejoins the world.

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"

#include "game/logic/actors/impl/immobileactorimpl.hpp"
#include "game/logic/services/unheldforms.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/immobileactor.hpp"
#include "maths/point3d.hpp"
#include "persistence/string.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "world/entity.hpp"

#include <cstdint>
#include <string>

void perWrite(PerOstream& out, const VLLogImmobileActorImpl& impl)
{
    out << impl.pPhysicalActor_ << impl.pOwner_ << impl.obstaclesActive_;
    const bool hasVariable = impl.pVariable_ != nullptr;
    out << hasVariable;
    if (hasVariable)
    {
        perWriteRaw(out, impl.pVariable_->name());
        perWriteRaw(out, static_cast<std::int32_t>(impl.pVariable_->value()));
    }
    out << impl.locked_;
    out << impl.pBehaviour_.get();
    out << impl.variableInherited_ << impl.castingPoint_;
}

void perRead(PerIstream& in, VLLogImmobileActorImpl& impl)
{
    in >> impl.pPhysicalActor_;
    perReadLinkPointer(in, impl.pOwner_);
    bool hasVariable = false;
    in >> impl.obstaclesActive_ >> hasVariable;
    string name;
    std::int32_t value = 0;
    if (hasVariable)
    {
        perReadRaw(in, name);
        perReadRaw(in, value);
    }
    in >> impl.locked_;
    VLLogImmobileBehaviour* pBehaviour = nullptr;
    in >> pBehaviour;
    impl.pBehaviour_.reset(pBehaviour);
    in >> impl.variableInherited_ >> impl.castingPoint_;
    if (in.failed())
        return;
    if (!impl.pPhysicalActor_ || !impl.pPhysicalActor_->isComplete())
    {
        in.fail("a saved immobile actor lacks its physical actor");
        return;
    }
    if (hasVariable && name.empty())
    {
        in.fail("a saved immobile actor's use variable has no name");
        return;
    }
    impl.hasReadVariable_ = hasVariable;
    impl.readVariableName_ = name;
    impl.readVariableValue_ = value;
}

void perWrite(PerOstream& out, const VLLogImmobileActor& actor)
{
    out << static_cast<const VLLogActor&>(actor) << static_cast<const VLLogImmobileActorImpl*>(actor.pImmobileImpl_);
}

void perRead(PerIstream& in, VLLogImmobileActor& actor)
{
    in >> static_cast<VLLogActor&>(actor);
    perReadOwnedPointer(in, actor.pImmobileImpl_);
    if (!in.failed() && !actor.pImmobileImpl_)
        in.fail("a saved immobile actor has no body");
    if (!in.failed())
    {
        // Its class's data (found by the entity's name once the load is finished) is read as an
        // immobile object's wherever the actor is asked.
        const auto* pPhysical = dynamic_cast<const VLPhysImmobileActor*>(&actor.physicalActor());
        string name;
        if (pPhysical)
            pPhysical->entity().nameOut(&name);
        if (!pPhysical || !VLPhysDataParser::instance().immobileObjectData(std::string_view(name.c_str())))
            in.fail("a saved immobile actor's physical actor is not of an immobile class");
    }
}
