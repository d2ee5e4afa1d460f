#pragma once
// Greenvale's skirmish as the quick-battle screen sets it up: law the player, chaos the computer
// with two lives each, the last wizard standing wins; and the model files its battle reads.

#include "game/logic/scenario/gamedata.hpp"

namespace ingametest
{
inline constexpr const char* skirmishScenario = "data/scenarios/greenvale/skirmish.scn";

void readModels();
VLLogGameData skirmishData(const char* pScenario = skirmishScenario);
} // namespace ingametest
