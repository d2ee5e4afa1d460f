#include "game/logic/services/persistence.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/services/impl/persistenceimpl.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "game/data/physpersistence.hpp"
#include "world/subject.hpp"

#include <algorithm>
#include <ostream>

VLLogPersistenceImpl::VLLogPersistenceImpl()
{
    vlLogRegisterPersistentClasses();
}

VLLogPersistenceImpl::~VLLogPersistenceImpl() = default;

void VLLogPersistenceImpl::clearLoadRegistrations()
{
    mobileActors_.clear();
    actors_.clear();
    weapons_.clear();
    actorAnimations_.clear();
    wizards_.clear();
    observerLinks_.clear();
    inventoryObservers_.clear();
    strategyQueues_.clear();
    handHeldPlacements_.clear();
    corpses_.clear();
    processes_.clear();
}

VLLogPersistence& VLLogPersistence::instance()
{
    static VLLogPersistence persistence;
    return persistence;
}

VLLogPersistence::VLLogPersistence()
{
    VLPhysPersistence::instance();
    pImpl_ = new VLLogPersistenceImpl;
}

VLLogPersistence::~VLLogPersistence()
{
    delete pImpl_;
}

void VLLogPersistence::registerMobileActor(VLLogMobileActorImpl* pBody)
{
    pImpl_->mobileActors_.add(pBody);
}

void VLLogPersistence::registerActor(VLLogActor* pActor)
{
    pImpl_->actors_.add(pActor);
}

void VLLogPersistence::registerWeapon(VLLogWeapon* pWeapon)
{
    pImpl_->weapons_.add(pWeapon);
}

void VLLogPersistence::registerActorAnimations(VLLogActorImpl* pBody)
{
    pImpl_->actorAnimations_.add(pBody);
}

void VLLogPersistence::registerWizard(VLLogWizard* pWizard)
{
    pImpl_->wizards_.add(pWizard);
}

void VLLogPersistence::addObserverLink(W4dObserver* pObserver, const void* pLocation, SubjectOf subjectOf)
{
    pImpl_->observerLinks_.add({pObserver, pLocation, subjectOf});
}

void VLLogPersistence::registerInventoryObserver(VLLogActor* const* pActor, VLLogInventoryObserver* pObserver)
{
    pImpl_->inventoryObservers_.add({pActor, pObserver});
}

void VLLogPersistence::registerStrategyQueue(VLLogIStrategyQueue* pQueue)
{
    pImpl_->strategyQueues_.add(pQueue);
}

void VLLogPersistence::registerHandHeldPlacement(VLLogHandHeldObject* pObject, const MexTransform3d& transform)
{
    pImpl_->handHeldPlacements_.add({pObject, transform});
}

void VLLogPersistence::registerCorpse(VLLogCorpse* pCorpse)
{
    pImpl_->corpses_.add(pCorpse);
}

void VLLogPersistence::registerProcess(VLLogProcess* pProcess)
{
    pImpl_->processes_.add(pProcess);
}

void VLLogPersistence::addConversationAction(SimAction* pAction)
{
    pImpl_->conversationActions_.push_back(pAction);
}

void VLLogPersistence::removeConversationAction(SimAction* pAction)
{
    ctl_pvector<SimAction>& actions = pImpl_->conversationActions_;
    const auto found = std::find(actions.begin(), actions.end(), pAction);
    if (found != actions.end())
        actions.erase(found);
}

std::size_t VLLogPersistence::nConversationActions() const
{
    return pImpl_->conversationActions_.size();
}

void VLLogPersistence::clearLoadRegistrations()
{
    pImpl_->clearLoadRegistrations();
}

const MexTransform3d& VLLogPersistence::savedCameraTransform() const
{
    return pImpl_->cameraTransform_;
}

std::int32_t VLLogPersistence::savedImmobileActorsMode() const
{
    return pImpl_->immobileActorsMode_;
}

void VLLogPersistence::finishLoad()
{
    VLLogPersistenceImpl& impl = *pImpl_;
    for (VLLogMobileActorImpl* pBody : impl.mobileActors_)
        pBody->afterLoad();
    for (VLLogActor* pActor : impl.actors_)
        pActor->restoreAfterLoad();
    for (VLLogWeapon* pWeapon : impl.weapons_)
    {
        pWeapon->initialise();
        pWeapon->refresh();
    }
    for (VLLogActorImpl* pBody : impl.actorAnimations_)
        pBody->findDyingAnimation();
    for (VLLogActorImpl* pBody : impl.actorAnimations_)
        pBody->initialiseAnimations();
    for (VLLogWizard* pWizard : impl.wizards_)
        pWizard->restoreAfterLoad();
    for (const VLLogPersistenceImpl::ObserverLink& link : impl.observerLinks_)
        if (W4dSubject* pSubject = link.subjectOf(link.pLocation))
            pSubject->attach(link.pObserver);
    for (const VLLogPersistenceImpl::InventoryObserver& entry : impl.inventoryObservers_)
        if (*entry.pActor && entry.pObserver)
            (*entry.pActor)->inventory().addObserver(entry.pObserver);
    for (VLLogIStrategyQueue* pQueue : impl.strategyQueues_)
        pQueue->stopAll();
    for (VLLogCorpse* pCorpse : impl.corpses_)
        pCorpse->restoreAfterLoad();
    impl.clearLoadRegistrations();
}

std::size_t VLLogPersistence::nMobileActors() const
{
    return pImpl_->mobileActors_.size();
}

std::size_t VLLogPersistence::nActors() const
{
    return pImpl_->actors_.size();
}

std::size_t VLLogPersistence::nWeapons() const
{
    return pImpl_->weapons_.size();
}

std::size_t VLLogPersistence::nActorBodies() const
{
    return pImpl_->actorAnimations_.size();
}

std::size_t VLLogPersistence::nWizards() const
{
    return pImpl_->wizards_.size();
}

std::size_t VLLogPersistence::nObserverLinks() const
{
    return pImpl_->observerLinks_.size();
}

std::size_t VLLogPersistence::nInventoryObservers() const
{
    return pImpl_->inventoryObservers_.size();
}

std::size_t VLLogPersistence::nStrategyQueues() const
{
    return pImpl_->strategyQueues_.size();
}

std::size_t VLLogPersistence::nHandHeldPlacements() const
{
    return pImpl_->handHeldPlacements_.size();
}

std::size_t VLLogPersistence::nCorpses() const
{
    return pImpl_->corpses_.size();
}

std::size_t VLLogPersistence::nProcesses() const
{
    return pImpl_->processes_.size();
}

std::ostream& operator<<(std::ostream& out, const VLLogPersistence& persistence)
{
    baseWriteDebugStart(out, "VLLogPersistence", &persistence);
    baseWriteDebugStart(out, "VLLogPersistenceImpl", persistence.pImpl_);
    baseWriteDebugEnd(out, "VLLogPersistenceImpl", persistence.pImpl_);
    baseWriteDebugEnd(out, "VLLogPersistence", &persistence);
    return out;
}
