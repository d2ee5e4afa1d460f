/*
 * Collects the enemy wizards a race faces and lets it react to them one after another. The list is
 * built afresh for each response, weakest wizard first, so the weaker threats get the first choice
 * of the race's free actors.
 */
#include "game/logic/orders/racethreatresponder.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/scenario.hpp"

#include <algorithm>

VLLogIRaceThreatResponder::VLLogIRaceThreatResponder(std::int32_t race) : race_(race) {}

ctl_vector<VLLogIRaceThreatEntry> VLLogIRaceThreatResponder::rankedThreats() const
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    ctl_vector<VLLogIRaceThreatEntry> entries;
    entries.reserve(8);
    for (std::int32_t i = 1; i <= 8; ++i)
    {
        // The order of the tests matters: the controller is fetched only for a race that has one,
        // and its wizard only when there is one, so an entry's pointer comes from a checked race.
        if (!scenario.raceHasController(i) || !scenario.raceController(i).hasWizard() ||
            scenario.disposition(race_, i) != Disposition::ENEMY)
            continue;
        entries.emplace_back(race_, scenario.raceController(i).wizard());
    }
    // Listed by race number, so a stable sort leaves equal wizards in that order.
    std::stable_sort(entries.begin(), entries.end(), [](const VLLogIRaceThreatEntry& a, const VLLogIRaceThreatEntry& b)
                     { return a.actor().militaryValue() < b.actor().militaryValue(); });
    return entries;
}

void VLLogIRaceThreatResponder::respond() const
{
    if (VLLogScenario::instance().isFrozen())
        return;
    for (const VLLogIRaceThreatEntry& entry : rankedThreats())
        entry.act();
}
