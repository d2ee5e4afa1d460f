#pragma once
// VLLogIStrategicZonesManager: the strategic zones of the running scenario, in the order they were
// added. It does not own them: a zone is a simulation actor of the world's process, and the manager
// only forgets it. Its queries for a race pass over the zones inactive for the race, and those the
// race does not know unless any knowledge is asked. The zone scan stamp runs 1 to 9999 and back
// to 1. Main thread only.

#include "containers/vector.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint2d;

class VLLogIStrategicZone;

class VLLogIStrategicZonesManager
{
public:
    using Zones = ctl_vector<VLLogIStrategicZone*>;

    VLLogIStrategicZonesManager();
    ~VLLogIStrategicZonesManager();
    VLLogIStrategicZonesManager(const VLLogIStrategicZonesManager&) = delete;
    VLLogIStrategicZonesManager& operator=(const VLLogIStrategicZonesManager&) = delete;

    void addZone(VLLogIStrategicZone* pZone);
    const Zones& zones() const { return *pZones_; }
    bool hasZones() const { return !pZones_->empty(); }
    // Forgets every zone without deleting it.
    void clear();

    // Appends the zones active for the race (known to it unless any knowledge) holding the point,
    // in their circles widened by 7.0 with margin.
    void findZones(const MexPoint2d& point, Zones& out, std::int32_t race, bool anyKnowledge, bool withMargin) const;
    void zonesAt(const MexPoint2d& point, Zones& out) const { findZones(point, out, 0, true, false); }
    void knownZonesAt(const MexPoint2d& point, Zones& out, std::int32_t race) const
    {
        findZones(point, out, race, false, false);
    }
    void zonesAtWithMargin(const MexPoint2d& point, Zones& out) const { findZones(point, out, 0, true, true); }
    void zonesContaining(const MexPoint2d& point, Zones& out, std::int32_t race) const
    {
        findZones(point, out, race, false, true);
    }
    std::int32_t countZones(const MexPoint2d& point, std::int32_t race, bool anyKnowledge, bool withMargin) const;
    std::int32_t countZonesAt(const MexPoint2d& point) const { return countZones(point, 0, true, false); }
    std::int32_t countKnownZonesAt(const MexPoint2d& point, std::int32_t race) const
    {
        return countZones(point, race, false, false);
    }
    std::int32_t countZonesAtWithMargin(const MexPoint2d& point) const { return countZones(point, 0, true, true); }
    std::int32_t countKnownZonesWithMargin(const MexPoint2d& point, std::int32_t race) const
    {
        return countZones(point, race, false, true);
    }
    // The zones active and known for the race whose centres lie strictly within the radius.
    void zonesNear(float radius, const MexPoint2d& point, Zones& out, std::int32_t race) const;
    // The zones active and known for the race with recent intelligence and not immediately
    // outnumbered.
    void safeKnownZones(Zones& out, std::int32_t race) const;
    void clearCommitted(std::int32_t race) const;
    void replanRaceActors(std::int32_t race) const;

    static const char* perClassName() { return "VLLogIStrategicZonesManager"; }
    friend void perWrite(PerOstream& out, const VLLogIStrategicZonesManager& manager);
    // A missing list or a null zone fails the read.
    friend void perRead(PerIstream& in, VLLogIStrategicZonesManager& manager);

    static std::uint32_t scanStamp();
    static std::uint32_t nextScanStamp();

    // "VLLogIStrategicZonesManager <address> start", the zone count, and the end line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZonesManager& manager);

private:
    // Owned.
    Zones* pZones_;
};
