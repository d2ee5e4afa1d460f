#pragma once
// Whether at most one race is left in a last-wizard-standing battle: over the races 1 to 8 of the
// game data, a race with lives left counts 1 and the local race 2; true when the sum is at most 1
// (no race has lives left, or exactly one race other than the local one has).

#include <cstdint>

class VLLogGameData;

bool lastRaceStanding(const VLLogGameData& data, std::int32_t localRace);
// Of the scenario's game data and local race.
bool lastRaceStanding();
