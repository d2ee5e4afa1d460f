#pragma once
// VLLogIStrategicZonesManager: the strategic zones of the running scenario, in the order they were
// added. It does not own them: a zone is a simulation actor of the world's process, and the manager
// only forgets it. Main thread only.

#include "containers/vector.hpp"

#include <iosfwd>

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

    // "VLLogIStrategicZonesManager <address> start", the zone count, and the end line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZonesManager& manager);

private:
    // Owned.
    Zones* pZones_;
};
