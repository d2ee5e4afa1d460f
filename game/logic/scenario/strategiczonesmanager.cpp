#include "game/logic/scenario/strategiczonesmanager.hpp"

#include <ostream>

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

std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZonesManager& manager)
{
    const void* pAddress = &manager;
    return out << "VLLogIStrategicZonesManager " << pAddress << " start\n"
               << "zones " << manager.pZones_->size() << "\n"
               << "VLLogIStrategicZonesManager " << pAddress << " end\n";
}
