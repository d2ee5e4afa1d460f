/*
 * Gives the callbacks empty bodies instead of leaving them pure, so a derived observer overrides
 * just the events it needs, and keeps the empty perWrite and perRead a matching pair that moves no
 * data.
 */
#include "navigation/mobileactorobserver.hpp"

void NavMobileActorObserver::actorDeleted(NavMobileActor& /*actor*/) {}
void NavMobileActorObserver::arrived(NavMobileActor& /*actor*/) {}
void NavMobileActorObserver::failed(NavMobileActor& /*actor*/) {}
void NavMobileActorObserver::checkSucceeded(NavMobileActor& /*actor*/) {}
void NavMobileActorObserver::destinationChanged(NavMobileActor& /*actor*/,
                                                const CtlCountedPtr<NavDestination>& /*destination*/)
{
}
void NavMobileActorObserver::stopped(NavMobileActor& /*actor*/) {}

void perWrite(PerOstream& /*out*/, const NavMobileActorObserver& /*observer*/) {}
void perRead(PerIstream& /*in*/, NavMobileActorObserver& /*observer*/) {}
