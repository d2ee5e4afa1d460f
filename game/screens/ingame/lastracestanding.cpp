/*
 * Weighs the races that still have lives and compares the sum with 1.
 */
#include "game/screens/ingame/lastracestanding.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

bool lastRaceStanding(const VLLogGameData& data, std::int32_t localRace)
{
    int sum = 0;
    for (int race = 1; race < VLLogGameData::nRaceSlots; ++race)
        if (data.lives(race) > 0)
            sum += race == localRace ? 2 : 1;
    // The local race alone gives 2 and so false; one other race gives 1, two others give 2.
    return sum <= 1;
}

bool lastRaceStanding()
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    return lastRaceStanding(scenario.gameData(), scenario.localRace());
}
