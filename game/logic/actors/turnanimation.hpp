#pragma once
// VLLogTurnAnimation: an animation order that lasts as long as a mobile actor needs to turn by an
// angle (nothing for an angle below 0.0001 in magnitude); its start turns the actor.
//
// Saved under "VLLogTurnAnimation": the VLLogAnimation part, the mobile actor (a pointer) and the
// angle.

#include "game/logic/actors/animation.hpp"

#include "maths/radians.hpp"

class VLLogMobileActor;

class VLLogTurnAnimation : public VLLogAnimation
{
public:
    using PerBase = VLLogAnimation;

    VLLogTurnAnimation(VLLogMobileActor* pActor, MexRadians angle);
    // The angle 0.
    explicit VLLogTurnAnimation(PerConstructor);

    // "VLLogTurnAnimation " and the angle as a double.
    void print(std::ostream& out) const override;
    bool needsBroadcast() const override { return false; }
    void broadcast(std::int32_t) override {}
    // The mobile actor's time to turn by the angle.
    double duration() override;

    VLLogMobileActor* actor() const { return pActor_; }
    MexRadians angle() const { return angle_; }

    static const char* perClassName() { return "VLLogTurnAnimation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogTurnAnimation& animation);
    friend void perRead(PerIstream& in, VLLogTurnAnimation& animation);

private:
    VLLogMobileActor* pActor_ = nullptr;
    MexRadians angle_;
};
