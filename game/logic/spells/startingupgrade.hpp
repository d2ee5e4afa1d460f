#pragma once
// StartingUpgrade: one statistic's share of a skirmish character's experience, spent at the start
// of a game. The budget is experience x percentage / 100, computed in 64 bits.

#include "game/logic/actors/characterdataimpl.hpp"

#include <cstdint>

class VLLogCharacterData;

struct StartingUpgrade
{
    // The pot's points when the set-up began.
    std::uint32_t experience = 0;
    std::uint32_t percentage = 0;
    // 2 to 5.
    VLLogCharacterStatistic statistic = MAX_HIT_POINTS;

    // Buys steps from the character's pot while the budget covers the next step's cost and the
    // character can buy it, then commits the character's statistics.
    void apply(VLLogCharacterData& character) const;
    // Buys one step when the character can; true when it did.
    bool applyOnce(VLLogCharacterData& character) const;
};

bool startingUpgradeLess(const StartingUpgrade& a, const StartingUpgrade& b);
