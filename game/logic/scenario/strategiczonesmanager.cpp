/*
 * Holds the list of strategic zones and answers queries over it for one race, by position, by
 * distance or by how well the zone is held. The queries share one test of whether a zone counts
 * for the race, then add their own condition. It also passes race-wide requests on to each zone,
 * saves and restores the list, and keeps the scan stamp, which is one counter for the whole
 * program and is not saved.
 */
#include "game/logic/scenario/strategiczonesmanager.hpp"

#include "game/logic/scenario/strategiczone.hpp"

#include "maths/point2d.hpp"
#include "persistence/vector.hpp"

#include <algorithm>

#include <ostream>

namespace
{
constexpr std::uint32_t lastScanStamp = 9999;
std::uint32_t currentScanStamp = 1;

// An inactive zone never counts; anyKnowledge lifts the demand that the race knows the zone, but
// not the demand that it is active.
bool qualifies(const VLLogIStrategicZone& zone, std::int32_t race, bool anyKnowledge)
{
    return zone.isActiveFor(race) && (anyKnowledge || zone.isKnownTo(race));
}
} // namespace

VLLogIStrategicZonesManager::VLLogIStrategicZonesManager() : pZones_(new Zones)
{
    pZones_->setPendingReserve(8);
}

VLLogIStrategicZonesManager::~VLLogIStrategicZonesManager()
{
    delete pZones_;
}

void VLLogIStrategicZonesManager::addZone(VLLogIStrategicZone* pZone)
{
    pZones_->push_back(pZone);
}

void VLLogIStrategicZonesManager::clear()
{
    pZones_->clear();
}

void VLLogIStrategicZonesManager::findZones(const MexPoint2d& point, Zones& out, std::int32_t race, bool anyKnowledge,
                                            bool withMargin) const
{
    out.setPendingReserve(pZones_->size());
    for (VLLogIStrategicZone* pZone : *pZones_)
        if (qualifies(*pZone, race, anyKnowledge) &&
            (withMargin ? pZone->containsWithMargin(point) : pZone->contains(point)))
            out.push_back(pZone);
}

// Applies the same conditions as findZones, so a change to one belongs in both or the count and
// the list will disagree.
std::int32_t VLLogIStrategicZonesManager::countZones(const MexPoint2d& point, std::int32_t race, bool anyKnowledge,
                                                     bool withMargin) const
{
    std::int32_t count = 0;
    for (const VLLogIStrategicZone* pZone : *pZones_)
        if (qualifies(*pZone, race, anyKnowledge) &&
            (withMargin ? pZone->containsWithMargin(point) : pZone->contains(point)))
            ++count;
    return count;
}

void VLLogIStrategicZonesManager::zonesNear(float radius, const MexPoint2d& point, Zones& out, std::int32_t race) const
{
    out.setPendingReserve(pZones_->size());
    for (VLLogIStrategicZone* pZone : *pZones_)
    {
        if (!qualifies(*pZone, race, false))
            continue;
        MexPoint2d centre;
        pZone->centre(centre);
        const float dx = centre.x() - point.x();
        const float dy = centre.y() - point.y();
        // Compares squares, which avoids a root. The bound is exclusive: offsets of 3 and 4 give
        // 25, so a zone centre exactly 5 away is left out for a radius of 5. The zone's own size
        // plays no part.
        if (dx * dx + dy * dy < radius * radius)
            out.push_back(pZone);
    }
}

void VLLogIStrategicZonesManager::safeKnownZones(Zones& out, std::int32_t race) const
{
    out.setPendingReserve(pZones_->size());
    // Recent intelligence is asked for before the strengths are compared, so a zone with outdated
    // figures is left out rather than judged by them.
    for (VLLogIStrategicZone* pZone : *pZones_)
        if (qualifies(*pZone, race, false) && pZone->hasRecentIntelligence(race) &&
            !pZone->isImmediatelyOutnumberedWith(race, 0.0f))
            out.push_back(pZone);
}

void VLLogIStrategicZonesManager::clearCommitted(std::int32_t race) const
{
    for (VLLogIStrategicZone* pZone : *pZones_)
        pZone->clearCommitted(race);
}

void VLLogIStrategicZonesManager::replanRaceActors(std::int32_t race) const
{
    for (VLLogIStrategicZone* pZone : *pZones_)
        pZone->replanRaceActors(race);
}

void perWrite(PerOstream& out, const VLLogIStrategicZonesManager& manager)
{
    out << manager.pZones_;
}

void perRead(PerIstream& in, VLLogIStrategicZonesManager& manager)
{
    delete manager.pZones_;
    // Cleared before the read so that the pointer cannot be left on the deleted list if nothing is
    // read.
    manager.pZones_ = nullptr;
    perReadOwnedPointer(in, manager.pZones_);
    if (!manager.pZones_)
    {
        // The other methods use the list without a null test, so even a failed read must leave an
        // empty one behind.
        manager.pZones_ = new VLLogIStrategicZonesManager::Zones;
        // Reports the missing list only when the stream has not failed already, which keeps the
        // earlier failure as the one reported.
        if (!in.failed())
            in.fail("a saved zones manager lacks its list");
        return;
    }
    // Every query dereferences its entries unchecked, so a null zone has to be refused here.
    if (!in.failed() && std::find(manager.pZones_->begin(), manager.pZones_->end(), nullptr) != manager.pZones_->end())
        in.fail("a saved zones manager holds a null zone");
}

std::uint32_t VLLogIStrategicZonesManager::scanStamp()
{
    return currentScanStamp;
}

std::uint32_t VLLogIStrategicZonesManager::nextScanStamp()
{
    // Runs from 1 to 9999 and starts again: after 9999 the increment gives 10000, which becomes 1.
    // The stamp is therefore never 0.
    if (++currentScanStamp > lastScanStamp)
        currentScanStamp = 1;
    return currentScanStamp;
}

std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZonesManager& manager)
{
    const void* pAddress = &manager;
    return out << "VLLogIStrategicZonesManager " << pAddress << " start\n"
               << "zones " << manager.pZones_->size() << "\n"
               << "VLLogIStrategicZonesManager " << pAddress << " end\n";
}
