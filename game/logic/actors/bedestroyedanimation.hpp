#pragma once
// VLLogBeDestroyedAnimation: an animation order that lasts nothing: it is finished as soon as
// world time moves past its start.
//
// Saved under "VLLogBeDestroyedAnimation": the VLLogAnimation part, then the actor (a pointer).

#include "game/logic/actors/animation.hpp"

class VLLogActor;

class VLLogBeDestroyedAnimation : public VLLogAnimation
{
public:
    using PerBase = VLLogAnimation;

    explicit VLLogBeDestroyedAnimation(VLLogActor* pActor);
    explicit VLLogBeDestroyedAnimation(PerConstructor);

    // "VLLogBeDestroyedAnimation ".
    void print(std::ostream& out) const override;
    bool needsBroadcast() const override { return false; }
    void broadcast(std::int32_t) override {}
    double duration() override { return 0.0; }

    VLLogActor* actor() const { return pActor_; }

    static const char* perClassName() { return "VLLogBeDestroyedAnimation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogBeDestroyedAnimation& animation);
    friend void perRead(PerIstream& in, VLLogBeDestroyedAnimation& animation);

private:
    VLLogActor* pActor_ = nullptr;
};
