#pragma once
// NavActorTarget: a mobile actor as a weapon's target, aimed at three quarters of its height. Its
// volume is the body's cylinder (radius the clearance, from its feet up its height) where its
// transform puts it; the transform is always upright.

#include "navigation/target.hpp"

#include "maths/transform3d.hpp"

class NavMobileActor;
class NavMobileActorImpl;

class NavActorTarget : public NavTarget
{
public:
    // The actor outlives the target.
    explicit NavActorTarget(NavMobileActor& actor);

    // The client data of the body's entity.
    NavLogicObject subject() const override;
    // While the body has a current speed.
    bool isMoving() const override;
    MexPoint3d aimOffset() const override;
    // (0, height).
    void verticalExtent(float& bottom, float& top) const override;
    const MexTransform3d& transform() const override;
    // (max(0, horizontal distance - clearance))².
    float edgeDistanceSquared(const MexPoint3d& from, float reach, float heightLimit) const override;
    float edgeDistanceSquared(const MexPoint3d& from, float reach) const override;
    Placement classifyPoint(const MexPoint3d& point, float& depth) const override;
    bool sweepTest(const MexLine3d& segment, float& entry, float& exit) const override;
    // Takes the body's predicted transform that many seconds ahead.
    void beginPrediction(double seconds) override;
    void endPrediction() override { predicting_ = false; }

    NavMobileActorImpl& body() const { return *pBody_; }

private:
    float edgeDistanceSquared(const MexPoint3d& from) const;

    NavMobileActorImpl* pBody_;
    mutable MexTransform3d transform_;
    bool predicting_ = false;
};
