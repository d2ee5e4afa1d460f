#pragma once
// NavWalkDistance: how far a mobile actor would walk to a point: the straight distance when no
// large obstacle that it can neither pass nor walk under stands in the way, else the length of
// a route through the ground beacon graph, searched at once within 0.5 s of real time.

#include "navigation/mobileactorroute.hpp"
#include "navigation/racerelations.hpp"

#include <optional>

class MexPoint3d;
class NavMobileActor;
class NavRouteActor;

class NavWalkDistance
{
public:
    static constexpr double searchBudget = 0.5;

    explicit NavWalkDistance(const NavMobileActor& actor);
    explicit NavWalkDistance(const NavRouteActor& actor) : actor_(actor) {}

    // True with the length when a way is known. False when none is, with the blocker set to the
    // logic object whose obstacle closes the way found (0 when there is none).
    bool estimate(const MexPoint3d& destination, float& length, NavLogicObject& blocker) const;

private:
    std::optional<NavMobileActorRoute> body_;
    const NavRouteActor& actor_;
};
