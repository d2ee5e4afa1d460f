#pragma once
// NavMobileActorObserver: what a mobile actor's body tells the objects watching it. Every
// callback does nothing unless overridden. Observers are never deleted through this interface.
// Persistent with no fields of its own: only its object header and trailer are written, and the
// classes derived from it write their own fields after it.

class NavDestination;
class NavMobileActor;
class PerIstream;
class PerOstream;

template <typename T>
class CtlCountedPtr;

class NavMobileActorObserver
{
public:
    // The body is being destroyed.
    virtual void actorDeleted(NavMobileActor& actor);
    // The current destination has just arrived.
    virtual void arrived(NavMobileActor& actor);
    // The current destination has just failed.
    virtual void failed(NavMobileActor& actor);
    // The body's watch has just answered true after answering false (or after being set).
    virtual void checkSucceeded(NavMobileActor& actor);
    virtual void destinationChanged(NavMobileActor& actor, const CtlCountedPtr<NavDestination>& destination);
    // The body's destination was dropped by stopAndClear.
    virtual void stopped(NavMobileActor& actor);

    static const char* perClassName() { return "NavMobileActorObserver"; }
    friend void perWrite(PerOstream& out, const NavMobileActorObserver& observer);
    friend void perRead(PerIstream& in, NavMobileActorObserver& observer);

protected:
    NavMobileActorObserver() = default;
    NavMobileActorObserver(const NavMobileActorObserver&) = default;
    NavMobileActorObserver& operator=(const NavMobileActorObserver&) = default;
    ~NavMobileActorObserver() = default;
};
