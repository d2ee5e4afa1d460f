#include "game/logic/services/persistence.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/orders/istrategyqueue.hpp"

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

void VLLogPersistence::registerStrategyQueue(VLLogIStrategyQueue* pQueue)
{
    queues_.push_back(pQueue);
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
    queues_.clear();
}

void VLLogPersistence::finishLoad()
{
    for (VLLogMobileActorImpl* pBody : mobileBodies_)
        pBody->afterLoad();
    for (VLLogActor* pActor : actors_)
        pActor->restoreAfterLoad();
    for (VLLogActorImpl* pBody : bodies_)
        pBody->findDyingAnimation();
    for (VLLogActorImpl* pBody : bodies_)
        pBody->initialiseAnimations();
    for (const auto& [pObserver, pSubject] : observerLinks_)
        if (*pSubject)
            (*pSubject)->attach(pObserver);
    for (VLLogIStrategyQueue* pQueue : queues_)
        pQueue->stopAll();
    clearLoadRegistrations();
}
