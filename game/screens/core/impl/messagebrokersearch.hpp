#pragma once
// The searches of the GUI message broker for a race or a wizard that no other player holds. Each
// ends: a race search after the 8 races, a wizard search after the number of wizard names, with
// the value it started from when nothing fits.

#include "game/screens/core/multiplayerdatastore.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vlGuiSearch
{
using Players = VLGuiMultiplayerDataStore::Players;
inline constexpr std::uint32_t nPlayerRaces = 8;

inline bool raceHeldByOther(const Players& players, std::uint32_t id, std::uint32_t race)
{
    return std::any_of(players.begin(), players.end(),
                       [&](const auto& entry) { return entry.first != id && entry.second.race == race; });
}

inline bool wizardHeldByOther(const Players& players, std::uint32_t id, std::size_t wizard)
{
    return std::any_of(players.begin(), players.end(),
                       [&](const auto& entry) { return entry.first != id && entry.second.wizardMesh == wizard; });
}

// 8 wraps to 1 upward, 1 (and 0) to 8 downward.
inline std::uint32_t stepRace(std::uint32_t race, bool upward)
{
    if (upward)
        return race >= nPlayerRaces ? 1 : race + 1;
    return race <= 1 ? nPlayerRaces : race - 1;
}

// The last index wraps to 0 upward, 0 to the last downward.
inline std::size_t stepWizard(std::size_t wizard, std::size_t count, bool upward)
{
    if (upward)
        return wizard + 1 >= count ? 0 : wizard + 1;
    return wizard == 0 || wizard > count ? count - 1 : wizard - 1;
}

// From the race on (after it when it must move at least once), the first that no player but
// the one of the id holds.
inline std::uint32_t freeRace(const Players& players, std::uint32_t id, std::uint32_t race, bool upward, bool moveOnce)
{
    std::uint32_t candidate = moveOnce ? stepRace(race, upward) : race;
    for (std::uint32_t step = 0; step < nPlayerRaces; ++step)
    {
        if (!raceHeldByOther(players, id, candidate))
            return candidate;
        candidate = stepRace(candidate, upward);
    }
    return race;
}

// The same for the wizards of count names, each also passing the test.
template <typename Test>
std::size_t freeWizard(const Players& players, std::uint32_t id, std::size_t wizard, std::size_t count, bool upward,
                       bool moveOnce, Test fits)
{
    if (count == 0)
        return wizard;
    std::size_t candidate = moveOnce ? stepWizard(wizard, count, upward) : wizard;
    for (std::size_t step = 0; step < count; ++step)
    {
        if (candidate < count && fits(candidate) && !wizardHeldByOther(players, id, candidate))
            return candidate;
        candidate = stepWizard(candidate, count, upward);
    }
    return wizard;
}
} // namespace vlGuiSearch
