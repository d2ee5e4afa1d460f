/*
 * Fills a record of haste settings from its caller's values and prints it as one line of names and
 * values between a start and an end line.
 */
#include "game/logic/actors/hastedata.hpp"

#include <ostream>

// The dust's state is not a parameter: a new record starts with the dust not shown and no entity.
VLLogHasteData::VLLogHasteData(float speedMultiplier, float copyInterval, float copyLifetime,
                               const string& dustEffectName, const string& dustAnimationName)
    : speedMultiplier_(speedMultiplier), copyInterval_(copyInterval), copyLifetime_(copyLifetime),
      dustEffectName_(dustEffectName), dustAnimationName_(dustAnimationName)
{
}

std::ostream& operator<<(std::ostream& out, const VLLogHasteData& data)
{
    const void* pAddress = &data;
    return out << "VLLogHasteData " << pAddress << " start\n"
               << "speedMultiplier_ " << data.speedMultiplier_ << " copyInterval_ " << data.copyInterval_
               << " copyLifetime_ " << data.copyLifetime_ << " dustEffectName_ " << data.dustEffectName_
               << " dustAnimationName_ " << data.dustAnimationName_ << " dustShown_ " << data.dustShown_ << "\n"
               << "VLLogHasteData " << pAddress << " end\n";
}
