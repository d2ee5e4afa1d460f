/*
 * Gives a turn its length by asking the actor for it, and saves the order as its base part, the
 * actor and the angle.
 */
#include "game/logic/actors/turnanimation.hpp"

#include "game/logic/actors/mobileactor.hpp"

#include <ostream>

VLLogTurnAnimation::VLLogTurnAnimation(VLLogMobileActor* pActor, MexRadians angle) : pActor_(pActor), angle_(angle)
{
}

VLLogTurnAnimation::VLLogTurnAnimation(PerConstructor) : VLLogAnimation(PerConstructor{}), angle_(0.0) {}

void VLLogTurnAnimation::print(std::ostream& out) const
{
    out << "VLLogTurnAnimation " << static_cast<double>(angle_.asScalar());
}

double VLLogTurnAnimation::duration()
{
    // Nothing is cached, so the answer follows the actor's present state. Without an actor, as
    // before a read fills it in, the length is 0.
    return pActor_ ? pActor_->turnDuration(angle_) : 0.0;
}

void perWrite(PerOstream& out, const VLLogTurnAnimation& animation)
{
    out << static_cast<const VLLogAnimation&>(animation) << animation.pActor_ << animation.angle_;
}

void perRead(PerIstream& in, VLLogTurnAnimation& animation)
{
    in >> static_cast<VLLogAnimation&>(animation) >> animation.pActor_ >> animation.angle_;
}
