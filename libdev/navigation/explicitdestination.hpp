#pragma once
// NavExplicitDestination: a point on the ground to walk to, reached within a horizontal tolerance
// and, when one is given, once the heading lies within half a degree of a final heading. With
// re-checking on, the spot is tested every few seconds while the actor walks and the target moves
// to the nearest free spot (back to the point asked for when none is free).

#include "navigation/destination.hpp"

#include "maths/point3d.hpp"
#include "maths/vec2.hpp"

#include <cstdint>

class NavExplicitDestination : public NavDestination
{
public:
    // recheckTarget 1 re-checks the spot while the actor walks.
    NavExplicitDestination(NavMobileActor* pActor, const MexPoint3d& point, std::int32_t recheckTarget);
    ~NavExplicitDestination() override;

    // Both the target and the point asked for; the route follower gets it when this is current.
    void setTarget(const MexPoint3d& point);
    void setTolerance(float tolerance) { tolerance_ = tolerance; }
    float tolerance() const { return tolerance_; }
    // Stored normalised.
    void setFinalHeading(const MexVec2& heading);
    void clearFinalHeading() { finalHeadingDefined_ = false; }
    bool finalHeadingDefined() const { return finalHeadingDefined_; }
    const MexPoint3d& target() const { return target_; }
    const MexPoint3d& requested() const { return requested_; }

    void activate() override;
    NavSteerResult steer(const MexPoint3d& position, const MexVec2& heading, MexVec2& direction, float& distance,
                         MexPoint3d& point) override;
    bool targetPoint(MexPoint3d& point) const override;
    bool follows(const W4dEntity& /*entity*/) const override { return false; }
    void print(std::ostream& out) const override;

private:
    bool isCurrent() const;
    // Moves the target to the free spot nearest the point asked for.
    void recheck();

    MexPoint3d target_;
    MexPoint3d requested_;
    double lastCheckTime_ = 0.0;
    float tolerance_ = 0.01f;
    MexVec2 finalHeading_{0.0f, 0.0f};
    std::int32_t recheckTarget_;
    bool finalHeadingDefined_ = false;
};
