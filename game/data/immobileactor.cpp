/*
 * Ties an immobile actor to its class data and to an optional second, topless entity that can be
 * shown in place of the main one. Set-up finds the data by the entity's name, registers for
 * reloads and builds the topless entity hidden. The mode then decides which of the two is visible.
 * Switching to the damaged form replaces both the data and the topless entity but not the mode, so
 * refreshToplessMode() exists to bring visibility back into line.
 */
#include "game/data/immobileactor.hpp"

#include "base/debugprint.hpp"
#include "game/data/classdata.hpp"
#include "game/data/immobileactorimpl.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <ostream>

VLPhysImmobileActorImpl::VLPhysImmobileActorImpl(VLPhysImmobileActor* pOwner) : pOwner(pOwner)
{
}

VLPhysImmobileActorImpl::~VLPhysImmobileActorImpl()
{
    VLPhysDataParser::instance().removeObserver(this);
    deleteToplessEntity();
}

// The order matters: the topless entity is built from the class data, so the lookup comes first.
// It also needs the owner's entity, so it runs in the actor's constructor body, after the base is
// built.
void VLPhysImmobileActorImpl::setUp()
{
    dataReloaded();
    VLPhysDataParser::instance().addObserver(this);
    makeToplessEntity();
    pOwner->entity().meshInstanceFlag(true, 1);
}

void VLPhysImmobileActorImpl::dataReloaded()
{
    string name;
    pOwner->entity().nameOut(&name);
    pClassData = VLPhysDataParser::instance().immobileObjectData(std::string_view(name.c_str()));
}

void VLPhysImmobileActorImpl::makeToplessEntity()
{
    if (!pClassData || !pClassData->hasToplessModel())
        return;
    CtlCountedPtr<W4dEntity> model;
    W4dEntityRepository::instance().prototypeEntity(&model, pClassData->toplessModel());
    // Without a prototype the actor simply has no topless entity, and a later request for mode 1
    // is ignored.
    if (!model.isSet())
        return;
    const W4dEntity& entity = pOwner->entity();
    // Takes the parent and local transform of the main entity, so it stands in the same place. It
    // is owned here and stays hidden until mode 1 is set.
    pToplessEntity = new W4dEntity(*model, entity.pParent(), entity.localTransform());
    pToplessEntity->meshInstanceFlag(true, 1);
    pToplessEntity->visible(false);
}

void VLPhysImmobileActorImpl::deleteToplessEntity()
{
    delete pToplessEntity;
    // Cleared so that the pointer tests elsewhere see that it is gone and a second call deletes
    // nothing.
    pToplessEntity = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLPhysImmobileActorImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysImmobileActorImpl", &impl);
    baseWriteDebugEnd(out, "VLPhysImmobileActorImpl", &impl);
    return out;
}

VLPhysImmobileActor::VLPhysImmobileActor(W4dEntity* pEntity, VLPhysRace race)
    : VLPhysActor(pEntity, race), pImmobileImpl_(new VLPhysImmobileActorImpl(this))
{
    pImmobileImpl_->setUp();
}

// The implementation is null after this, and isComplete() reports false while it is. Most methods
// here use it without a check.
VLPhysImmobileActor::VLPhysImmobileActor(PerConstructor constructor)
    : VLPhysActor(constructor), pImmobileImpl_(nullptr)
{
}

VLPhysImmobileActor::~VLPhysImmobileActor()
{
    delete pImmobileImpl_;
}

const VLPhysObjectData* VLPhysImmobileActor::objectData() const
{
    return pImmobileImpl_->pClassData;
}

const VLPhysImmobileObjectData* VLPhysImmobileActor::immobileObjectData() const
{
    return pImmobileImpl_->pClassData;
}

void VLPhysImmobileActor::switchToDamagedForm()
{
    VLPhysImmobileActorImpl& impl = *pImmobileImpl_;
    if (!impl.pClassData)
        return;
    // The old entity goes first, since makeToplessEntity() overwrites the pointer. The damaged
    // form's name is read from the old data before the assignment replaces it.
    impl.deleteToplessEntity();
    impl.pClassData =
        VLPhysDataParser::instance().immobileObjectData(std::string_view(impl.pClassData->damagedForm().c_str()));
    impl.makeToplessEntity();
}

bool VLPhysImmobileActor::isComplete() const
{
    return VLPhysActor::isComplete() && pImmobileImpl_ != nullptr;
}

// Modes other than 0 and 1 are ignored, and so is the current mode.
void VLPhysImmobileActor::setToplessMode(int mode)
{
    VLPhysImmobileActorImpl& impl = *pImmobileImpl_;
    if (mode == impl.toplessMode)
        return;
    if (mode == 1)
    {
        // Checked before anything changes, so the main entity is not hidden with nothing to take
        // its place.
        if (!impl.pToplessEntity)
            return;
        impl.toplessMode = 1;
        entity().visible(false);
        impl.pToplessEntity->visible(true);
    }
    else if (mode == 0)
    {
        impl.toplessMode = 0;
        entity().visible(true);
        if (impl.pToplessEntity)
            impl.pToplessEntity->visible(false);
    }
}

int VLPhysImmobileActor::toplessMode() const
{
    return pImmobileImpl_->toplessMode;
}

void VLPhysImmobileActor::refreshToplessMode()
{
    VLPhysImmobileActorImpl& impl = *pImmobileImpl_;
    // If mode 1 is set but the new form has no topless entity, the mode drops to 0 and the next
    // line shows the main entity again.
    if (impl.toplessMode == 1 && !impl.pToplessEntity)
        impl.toplessMode = 0;
    entity().visible(impl.toplessMode == 0);
    if (impl.pToplessEntity)
        impl.pToplessEntity->visible(impl.toplessMode == 1);
}

bool VLPhysImmobileActor::hasToplessEntity() const
{
    return pImmobileImpl_->pToplessEntity != nullptr;
}

// Call only when hasToplessEntity() is true, as the pointer is used unchecked.
W4dEntity& VLPhysImmobileActor::toplessEntity() const
{
    return *pImmobileImpl_->pToplessEntity;
}

std::ostream& operator<<(std::ostream& out, const VLPhysImmobileActor& actor)
{
    baseWriteDebugStart(out, "VLPhysImmobileActor", &actor);
    out << *actor.pImmobileImpl_;
    baseWriteDebugEnd(out, "VLPhysImmobileActor", &actor);
    return out;
}
