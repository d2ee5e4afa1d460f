/*
 * Adds an actor pointer to the animation order and carries it through saving and loading; timing
 * stays with the base class.
 */
#include "game/logic/actors/bedestroyedanimation.hpp"

#include "game/logic/actors/actor.hpp"

#include <ostream>

VLLogBeDestroyedAnimation::VLLogBeDestroyedAnimation(VLLogActor* pActor) : pActor_(pActor) {}

// For loading: the actor stays null until perRead fills it in.
VLLogBeDestroyedAnimation::VLLogBeDestroyedAnimation(PerConstructor) : VLLogAnimation(PerConstructor{}) {}

void VLLogBeDestroyedAnimation::print(std::ostream& out) const
{
    out << "VLLogBeDestroyedAnimation ";
}

void perWrite(PerOstream& out, const VLLogBeDestroyedAnimation& animation)
{
    out << static_cast<const VLLogAnimation&>(animation) << animation.pActor_;
}

void perRead(PerIstream& in, VLLogBeDestroyedAnimation& animation)
{
    in >> static_cast<VLLogAnimation&>(animation) >> animation.pActor_;
}
