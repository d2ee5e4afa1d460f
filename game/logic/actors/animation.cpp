/*
 * Times an animation order by one stored end time, which is also what gets saved. duration() is
 * asked once, at the start, so a later change in it does not move the end.
 */
#include "game/logic/actors/animation.hpp"

#include "game/logic/scenario/helpers.hpp"

VLLogAnimation::VLLogAnimation() : VLLogOperation(VLLogOperationType::ANIMATION, 1) {}

VLLogAnimation::VLLogAnimation(PerConstructor) : VLLogOperation(PerConstructor{}) {}

void VLLogAnimation::doStart()
{
    endTime_ = worldTimeNow() + duration();
}

double VLLogAnimation::doUpdate()
{
    return 0.0;
}

bool VLLogAnimation::doIsFinished()
{
    // Before the start endTime_ is still 0.0, which world time would soon pass.
    return isStarted() && worldTimeNow() > endTime_;
}

void perWrite(PerOstream& out, const VLLogAnimation& animation)
{
    out << static_cast<const VLLogOperation&>(animation) << animation.endTime_;
}

void perRead(PerIstream& in, VLLogAnimation& animation)
{
    in >> static_cast<VLLogOperation&>(animation) >> animation.endTime_;
}
