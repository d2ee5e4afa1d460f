// The corpse that an actor leaves when it dies.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/actor.hpp"
#include "game/data/classdata.hpp"
#include "game/data/mobileactor.hpp"
#include "navigation/mobileactor.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

namespace
{
// A mobile actor's navigation body moves onto its new entity: the old one stays with the corpse.
void moveNavigationBody(VLLogActor& actor, W4dEntity& entity)
{
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(&actor);
    if (!pMobile)
        return;
    // An actor with no navigation body, or whose class has no mobile data, is left as it is.
    VLLogMobileActorImpl& impl = pMobile->mobileImpl();
    const VLPhysMobileObjectData* pData = static_cast<VLPhysMobileActor&>(actor.physicalActor()).mobileObjectData();
    if (!impl.pNavActor_ || !pData)
        return;
    actor.deleteTargetShape();
    // The actor stops observing first, so it gets no notice from the body it is about to delete.
    impl.pNavActor_->removeObserver(pMobile);
    impl.pNavActor_->cancelDestination();
    delete impl.pNavActor_;
    impl.pNavActor_ = nullptr;
    // Must leave a new body in pNavActor_, which the next line uses unchecked to observe it.
    impl.createNavActor(&entity, *pData, static_cast<std::int32_t>(actor.race()));
    impl.pNavActor_->addObserver(pMobile);
}
} // namespace

// Splits the actor in two: the old entity stays in place as the body, while the actor goes on with
// an empty entity at the same spot.
void VLLogActor::leaveCorpse()
{
    VLLogActorImpl& impl = *pImpl_;
    W4dEntity* pBody = pEntity();
    // The id and place are read while the entity is still attached. The id is written back to the
    // body after clearEntity, so the body carries the actor's world id.
    const std::uint32_t worldId = clientData();
    const MexTransform3d place = pBody->globalTransform();
    clearEntity();
    pBody->clientData(worldId);
    // Without a level the empty entity stands beside the body under its parent.
    W4dEntity* pEmpty = VLLogActorMaker::makeEmptyEntity(place);
    entity(pEmpty ? pEmpty : new W4dEntity(pBody->pParent(), pBody->localTransform()));
    moveNavigationBody(*this, *pEntity());
    // From here the actor and its corpse hold the same physical actor. The flag records this for
    // beNotified, which must drop the pointer when the corpse goes.
    impl.pCorpse_ = VLLogActorMaker::createCorpse(impl.pPhysicalActor_, actorType());
    impl.corpseTookPhysicalActor_ = true;
    // Attached only after pCorpse_ is set, since beNotified recognises the corpse's notices by
    // comparing with that pointer.
    impl.pCorpse_->attach(this);
}

bool VLLogActor::hasCorpse() const
{
    return pImpl_->pCorpse_ != nullptr;
}

// Valid only while hasCorpse() is true.
VLLogCorpse& VLLogActor::corpse() const
{
    return *pImpl_->pCorpse_;
}

void VLLogActor::letCorpseDie()
{
    VLLogCorpse* pCorpse = pImpl_->pCorpse_;
    // The pointer is cleared and the actor detached before the corpse starts dying, so its later
    // notices are not handled here as those of a current corpse. There must be a corpse when this
    // is called.
    pImpl_->pCorpse_ = nullptr;
    pCorpse->detach(this);
    pCorpse->startDying();
}

bool VLLogActor::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    // Testing pSubject as well keeps a null subject from matching a null pCorpse_. Event 0 is
    // handled as the corpse's end and answers false; any other event answers true.
    if (pImpl_ && pSubject == pImpl_->pCorpse_ && pSubject)
    {
        if (event == 0)
        {
            pImpl_->pCorpse_ = nullptr;
            // The corpse deletes the physical actor both held: only its race stays known here.
            if (pImpl_->corpseTookPhysicalActor_ && pImpl_->pPhysicalActor_)
            {
                pImpl_->raceOfGoneBody_ = pImpl_->pPhysicalActor_->race();
                pImpl_->pPhysicalActor_ = nullptr;
            }
        }
        return event != 0;
    }
    // Event 0 from the master wizard means it is gone: the pointer is dropped before the death of
    // the actor as part of the army is scheduled. Notices from other subjects go on to SimActor.
    if (pImpl_ && pImpl_->pMasterWizard_ && pSubject == static_cast<W4dSubject*>(pImpl_->pMasterWizard_))
    {
        if (event != 0)
            return true;
        pImpl_->pMasterWizard_ = nullptr;
        scheduleArmyDeath();
        return false;
    }
    return SimActor::beNotified(pSubject, event, data);
}
