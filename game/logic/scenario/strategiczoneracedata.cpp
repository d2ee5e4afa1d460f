/*
 * Keeps one race's record of a zone and the list of actors standing in its watch circle.
 * startWatch builds the tracker and the circle, and the circle is given this record as its client,
 * so arrivals and departures come in through actorEntered and actorLeft. Each listed actor is also
 * observed, and beNotified drops one that goes away or changes race. Saving covers the beliefs and
 * counts but not the watch, so a restored record needs startWatch again.
 */
#include "game/logic/scenario/strategiczoneracedata.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "maths/basicrandom.hpp"
#include "maths/circle2d.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/racefilter.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace
{
constexpr std::int32_t nRaces = 9;
constexpr float trackerRadius = 9999.0f;
} // namespace

VLLogIStrategicZoneRaceData::VLLogIStrategicZoneRaceData(std::int32_t raceNumber) : race(raceNumber)
{
    watched_.reserve(8);
}

VLLogIStrategicZoneRaceData::VLLogIStrategicZoneRaceData(PerConstructor) : race(0)
{
}

VLLogIStrategicZoneRaceData::~VLLogIStrategicZoneRaceData()
{
    for (VLLogActor* pActor : watched_)
        pActor->detach(this);
    delete pWatch_;
    delete pTracker_;
    delete pAvoidanceArea;
}

void VLLogIStrategicZoneRaceData::startWatch(const MexPoint2d& centre, MexBasicRandom& random)
{
    // Deleting first lets startWatch be called again without leaking the earlier tracker or
    // circle; before the first call both pointers are null and the delete does nothing.
    delete pTracker_;
    pTracker_ = new VLLogILocalActorsTracker(race, centre, trackerRadius, 1);
    delete pWatch_;
    pWatch_ = new VLLogTrapTriggerCircle(MexCircle2d(centre, watchRadius), VLLogScenario::instance().navigation(), this);
    // Uniform in 0.5 to 1.5 seconds, as centre 1.0 and spread 0.5 draw it.
    const double draw = static_cast<double>(random.next()) / static_cast<double>(MexBasicRandom::range());
    pWatch_->setInterval(0.5 + draw);
    pWatch_->setFilter(
        NavRegionWatcher::Filter(new NavRaceMaskFilter(VLLogAIHelper::otherRacesMask(race))));
    pWatch_->setMaxAltitude(watchHeight);
}

void VLLogIStrategicZoneRaceData::actorEntered(VLLogActor* pActor)
{
    // An actor reported twice stays listed and attached once, so the single detach in actorLeft or
    // the destructor balances it.
    if (std::find(watched_.begin(), watched_.end(), pActor) != watched_.end())
        return;
    pActor->attach(this);
    watched_.push_back(pActor);
}

void VLLogIStrategicZoneRaceData::actorLeft(VLLogActor* pActor)
{
    const auto at = std::find(watched_.begin(), watched_.end(), pActor);
    if (at == watched_.end())
        return;
    watched_.erase(at);
    pActor->detach(this);
}

// Drops the entry without detaching, unlike actorLeft; an actor that is not listed is ignored.
void VLLogIStrategicZoneRaceData::forget(VLLogActor* pActor)
{
    const auto at = std::find(watched_.begin(), watched_.end(), pActor);
    if (at != watched_.end())
        watched_.erase(at);
}

bool VLLogIStrategicZoneRaceData::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    if (event == 0 || (event == 1 && data == VLLogActor::RACE_CHANGED))
    {
        // Compares addresses as W4dSubject rather than casting the subject down to an actor, which
        // would be unsound for one already being destroyed.
        for (VLLogActor* pActor : watched_)
            if (static_cast<W4dSubject*>(pActor) == pSubject)
            {
                forget(pActor);
                // The loop must end here, because forget has erased from the list it is walking.
                break;
            }
        return false;
    }
    return true;
}

void perWrite(PerOstream& out, const VLLogIStrategicZoneRaceData& data)
{
    perWriteRaw(out, data.race);
    out << data.active << data.known << data.friendlyPotentialStrength << data.friendlyImmediateStrength
        << data.friendlyCount << data.friendlyInsideCount << data.believedEnemyStrength << data.enemySeenTime;
}

void perRead(PerIstream& in, VLLogIStrategicZoneRaceData& data)
{
    // Read into a local so that data.race changes only once the value has passed the checks; the
    // other fields are overwritten directly, in the order perWrite put them out.
    std::int32_t race = 0;
    perReadRaw(in, race);
    in >> data.active >> data.known >> data.friendlyPotentialStrength >> data.friendlyImmediateStrength >>
        data.friendlyCount >> data.friendlyInsideCount >> data.believedEnemyStrength >> data.enemySeenTime;
    if (in.failed())
        return;
    // Race 8 is accepted and race 9 fails, since nRaces is 9 and numbering starts at 0.
    if (race < 0 || race >= nRaces)
        in.fail("a saved zone record's race " + std::to_string(race) + " is not 0 to 8");
    else if (data.friendlyCount < 0 || data.friendlyInsideCount < 0)
        in.fail("a saved zone record's counts are below 0");
    else
        data.race = race;
}

std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZoneRaceData& data)
{
    return out << "Known? " << (data.known ? "yes" : "no") << "\n"
               << "Friendly potential strength: " << static_cast<double>(data.friendlyPotentialStrength) << "\n"
               << "Friendly immediate strength: " << static_cast<double>(data.friendlyImmediateStrength) << "\n"
               << "Believed enemy strength: " << static_cast<double>(data.believedEnemyStrength) << "\n";
}
