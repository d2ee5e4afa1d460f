#pragma once
// The quick battle options record's nineteen values as a list, for the tests that compare records
// with the registry and with the demo's skirmish block.

#include "game/screens/frontend/qbspoptions.hpp"

#include <cstdint>
#include <vector>

namespace qbsptest
{
// The nineteen values in the order of the section.
inline std::vector<std::int32_t> valuesOf(const VLGuiQBSPOptions& o)
{
    return {o.magicItemsType_,    o.statisticsAndTalisman_, o.winConditions_,     o.experiencePoints_,
            o.magicItems_,        o.lives_,                 o.gameTime_,          o.selectionTime_,
            o.noOfChaosTalisman_, o.noOfNeutralTalisman_,   o.noOfLawTalisman_,   o.manaLevel_,
            o.healthLevel_,       o.controlLimit_,          o.whichScenario_,     o.placesOfPower_,
            o.food_,              o.enchantedItems_,        o.manaSprites_};
}

// The demo's skirmish block.
// (in-character magic items, broadfield the third map).
inline const std::vector<std::int32_t> demoDefaults = {2, 0, 0, 200, 3, 3, 20, 60, 2, 2, 2, 100, 100, 10, 2, 4, 4, 1, 4};
} // namespace qbsptest
