#include "game/logic/services/persistence.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/spells/wizard.hpp"

VLLogPersistence& VLLogPersistence::instance()
{
    static VLLogPersistence persistence;
    return persistence;
}

void VLLogPersistence::registerActor(VLLogActor* pActor)
{
    actors_.push_back(pActor);
}

void VLLogPersistence::registerActorAnimations(VLLogActorImpl* pBody)
{
    bodies_.push_back(pBody);
}

void VLLogPersistence::registerObserverLink(W4dObserver* pObserver, VLLogActor* const* pSubject)
{
    observerLinks_.emplace_back(pObserver, pSubject);
}

void VLLogPersistence::registerObserverLink(W4dObserver* pObserver, VLLogWizard* const* pWizard)
{
    wizardLinks_.emplace_back(pObserver, pWizard);
}

void VLLogPersistence::registerStrategyQueue(VLLogIStrategyQueue* pQueue)
{
    queues_.push_back(pQueue);
}

void VLLogPersistence::registerCorpse(VLLogCorpse* pCorpse)
{
    corpses_.push_back(pCorpse);
}

void VLLogPersistence::registerCorpseWatcher(W4dObserver* pObserver, VLLogCorpse* const* pCorpse)
{
    corpseWatchers_.emplace_back(pObserver, pCorpse);
}

void VLLogPersistence::registerWeapon(VLLogWeapon* pWeapon)
{
    weapons_.push_back(pWeapon);
}

void VLLogPersistence::registerMobileActorBody(VLLogMobileActorImpl* pBody)
{
    mobileBodies_.push_back(pBody);
}

void VLLogPersistence::clearLoadRegistrations()
{
    mobileBodies_.clear();
    actors_.clear();
    bodies_.clear();
    observerLinks_.clear();
    wizardLinks_.clear();
    queues_.clear();
    corpses_.clear();
    corpseWatchers_.clear();
    weapons_.clear();
}

void VLLogPersistence::finishLoad()
{
    for (VLLogMobileActorImpl* pBody : mobileBodies_)
        pBody->afterLoad();
    for (VLLogActor* pActor : actors_)
        pActor->restoreAfterLoad();
    for (VLLogCorpse* pCorpse : corpses_)
        pCorpse->restoreAfterLoad();
    for (VLLogWeapon* pWeapon : weapons_)
    {
        pWeapon->initialise();
        pWeapon->refresh();
    }
    for (VLLogActorImpl* pBody : bodies_)
        pBody->findDyingAnimation();
    for (VLLogActorImpl* pBody : bodies_)
        pBody->initialiseAnimations();
    for (const auto& [pObserver, pSubject] : observerLinks_)
        if (*pSubject)
            (*pSubject)->attach(pObserver);
    for (const auto& [pObserver, pWizard] : wizardLinks_)
        if (*pWizard)
            (*pWizard)->attach(pObserver);
    for (const auto& [pObserver, pCorpse] : corpseWatchers_)
        if (*pCorpse)
            (*pCorpse)->attach(pObserver);
    for (VLLogIStrategyQueue* pQueue : queues_)
        pQueue->stopAll();
    clearLoadRegistrations();
}
