#pragma once
// VLLogHasteData: what a haste enchantment hands a mobile actor: the factor on its speed, the
// period of its trail (one fading copy of its entity per period while it moves), how long each
// copy lives, and the dust model with its animation shown at its "hip" while it moves. The
// mobile actor owns the record and keeps in it whether the dust is shown and the dust entity
// (which hangs on the actor's entity, and goes with it). Not saved: the enchantment makes it
// again after a load.

#include "containers/string.hpp"

#include <iosfwd>

class W4dEntity;

class VLLogHasteData
{
public:
    VLLogHasteData(float speedMultiplier, float copyInterval, float copyLifetime, const string& dustEffectName,
                   const string& dustAnimationName);
    VLLogHasteData(const VLLogHasteData&) = delete;
    VLLogHasteData& operator=(const VLLogHasteData&) = delete;

    float speedMultiplier_;
    // Seconds.
    float copyInterval_;
    float copyLifetime_;
    string dustEffectName_;
    string dustAnimationName_;
    bool dustShown_ = false;
    W4dEntity* pDustEffect_ = nullptr;

    friend std::ostream& operator<<(std::ostream& out, const VLLogHasteData& data);
};
