#pragma once
// VLLogAnimation: an order of type ANIMATION that keeps an actor busy for the length of an
// animation and then finishes. Its start sets the end to the world time now plus the kind's
// duration; it is finished once world time is past the end, and never before it has started
// (a queued animation must not drop out before it runs). It is not sent to other players.
//
// Saved under "VLLogAnimation": the VLLogOperation part, then the end time (a double).

#include "game/logic/orders/operation.hpp"

class VLLogAnimation : public VLLogOperation
{
public:
    using PerBase = VLLogOperation;

    void doStart() override;
    // 0.0: the queue asks again at once.
    double doUpdate() override;
    void doFinish() override {}
    bool doIsFinished() override;
    // Seconds the animation lasts, from its start.
    virtual double duration() = 0;

    // World time at which the animation is over.
    double endTime() const { return endTime_; }

    static const char* perClassName() { return "VLLogAnimation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogAnimation& animation);
    friend void perRead(PerIstream& in, VLLogAnimation& animation);

protected:
    VLLogAnimation();
    explicit VLLogAnimation(PerConstructor);

private:
    double endTime_ = 0.0;
};
