// The corpse's saved form. The physical actor is shared with the dead actor while that one is
// still there; the raiser is attached again once the whole world is read, and the eater tracker
// is made again after the load.

#include "game/logic/actors/corpse.hpp"

#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/actor.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <cstdint>
#include <string>

void perWrite(PerOstream& out, const VLLogCorpse& corpse)
{
    out << static_cast<const SimActor&>(corpse) << corpse.position_ << corpse.pPhysicalActor_ << corpse.body_
        << corpse.lastUpdate_ << corpse.stateEnd_;
    perWriteRaw(out, static_cast<std::int32_t>(corpse.state_));
    out << corpse.riseEnd_;
    perWriteRaw(out, static_cast<std::int32_t>(corpse.actorType_));
    out << corpse.pRaiser_ << corpse.lyingBegun_;
    perWriteRaw(out, static_cast<std::uint32_t>(corpse.clientData()));
}

void perRead(PerIstream& in, VLLogCorpse& corpse)
{
    in >> static_cast<SimActor&>(corpse) >> corpse.position_ >> corpse.pPhysicalActor_ >> corpse.body_ >>
        corpse.lastUpdate_ >> corpse.stateEnd_;
    std::int32_t state = 0;
    std::int32_t type = 0;
    std::uint32_t worldId = 0;
    perReadRaw(in, state);
    in >> corpse.riseEnd_;
    perReadRaw(in, type);
    in >> corpse.pRaiser_ >> corpse.lyingBegun_;
    perReadRaw(in, worldId);
    if (in.failed())
        return;

    // A raised corpse has given its physical actor away: it cannot come back.
    if (state < VLLogCorpse::DYING || state > VLLogCorpse::RISING)
        in.fail("a saved corpse's state " + std::to_string(state) + " is not 0, 1 or 2");
    else if (type < VLLogActor::ARTIFACT || type > VLLogActor::CREATURE)
        in.fail("a saved corpse's actor type " + std::to_string(type) + " is not 0, 1 or 2");
    else if (!corpse.pPhysicalActor_ || !corpse.pPhysicalActor_->isComplete())
        in.fail("a saved corpse lacks its physical actor");
    else if (!std::isfinite(corpse.body_) || corpse.body_ < 0.0f || corpse.body_ > 1.0f)
        in.fail("a saved corpse's body " + std::to_string(corpse.body_) + " is not 0 to 1");
    else if (!std::isfinite(corpse.lastUpdate_) || !std::isfinite(corpse.stateEnd_) ||
             !std::isfinite(corpse.riseEnd_))
        in.fail("a saved corpse's times are not finite");
    else if (worldId == 0 || worldId >= VLLogScenario::instance().actorIdLimit())
        in.fail("a saved corpse's world id " + std::to_string(worldId) + " is 0 or past the limit");
    if (in.failed())
    {
        // Nothing of it joined the world: the raiser is not observed.
        corpse.pRaiser_ = nullptr;
        return;
    }

    corpse.state_ = static_cast<VLLogCorpse::VLLogCorpseState>(state);
    corpse.actorType_ = static_cast<VLLogActor::ActorType>(type);
    W4dEntity& entity = corpse.pPhysicalActor_->entity();
    corpse.entity(&entity);
    corpse.W4dSubject::position(&corpse.position_);
    MexTransform3d place = entity.globalTransform();
    place.position(corpse.position_);
    entity.globalTransform(place);
    corpse.clientData(worldId);
    entity.clientData(worldId);
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.reserveActorId(worldId);
    scenario.worldObjectsStore().addCorpse(&corpse);
    corpse.inWorld_ = true;
    VLLogPersistence& persistence = VLLogPersistence::instance();
    persistence.registerObserverLink(&corpse, &corpse.pRaiser_);
    persistence.registerCorpse(&corpse);
}
