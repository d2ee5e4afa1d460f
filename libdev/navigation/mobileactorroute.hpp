#pragma once
// NavMobileActorRoute: a mobile actor body as the route code reads it.

#include "navigation/routeactor.hpp"

class NavMobileActorImpl;

class NavMobileActorRoute : public NavRouteActor
{
public:
    explicit NavMobileActorRoute(NavMobileActorImpl& body) : body_(body) {}

    NavManagerImpl& routeSpace() const override;
    MexPoint3d routePosition() const override;
    float routeClearance() const override;
    float routeHeight() const override;
    std::uint32_t routeAttributes() const override;
    std::uint32_t routePassAttributes() const override;
    // Makes the body's flight data when it has none yet.
    std::uint32_t routeFlightAttributes() const override;
    NavMotionMode routeMotionMode() const override;
    CoverState routeCoverState() const override;

private:
    NavMobileActorImpl& body_;
};
