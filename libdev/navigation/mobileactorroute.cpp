/*
 * Answers the route code's questions by asking the body afresh at each call, so nothing is cached
 * and the body must outlive this object.
 */
#include "navigation/mobileactorroute.hpp"

#include "navigation/flightdata.hpp"
#include "navigation/impl/mobileactorimpl.hpp"

NavManagerImpl& NavMobileActorRoute::routeSpace() const { return *body_.space(); }
MexPoint3d NavMobileActorRoute::routePosition() const { return body_.position(); }
float NavMobileActorRoute::routeClearance() const { return body_.clearance(); }
float NavMobileActorRoute::routeHeight() const { return body_.height(); }
std::uint32_t NavMobileActorRoute::routeAttributes() const { return body_.attributes(); }
std::uint32_t NavMobileActorRoute::routePassAttributes() const { return body_.passAttributes(); }

std::uint32_t NavMobileActorRoute::routeFlightAttributes() const
{
    // A bit set in either mask is set in the result: 1 and 4 give 5.
    const NavFlightData& flight = body_.flightData();
    return flight.attributes | flight.flyOverAttributes;
}

NavMotionMode NavMobileActorRoute::routeMotionMode() const { return body_.currentMotionMode(); }

NavRouteActor::CoverState NavMobileActorRoute::routeCoverState() const
{
    // The number is carried over unchanged, so the body's cover states must keep the numbering of
    // CoverState.
    return static_cast<CoverState>(body_.coverState());
}
