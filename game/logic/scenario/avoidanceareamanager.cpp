#include "game/logic/scenario/avoidanceareamanager.hpp"

#include "game/logic/scenario/avoidancearea.hpp"

#include <ostream>

VLLogAvoidanceAreaManagerI::VLLogAvoidanceAreaManagerI()
{
    areas_.setPendingReserve(4);
}

VLLogAvoidanceAreaManagerI::~VLLogAvoidanceAreaManagerI()
{
    for (VLLogAvoidanceAreaI* pArea : areas_)
        delete pArea;
}

void VLLogAvoidanceAreaManagerI::add(VLLogAvoidanceAreaI* pArea)
{
    areas_.push_back(pArea);
}

VLLogAvoidanceAreaI* VLLogAvoidanceAreaManagerI::findByName(std::string_view name) const
{
    for (VLLogAvoidanceAreaI* pArea : areas_)
        if (std::string_view(pArea->name()) == name)
            return pArea;
    return nullptr;
}

void VLLogAvoidanceAreaManagerI::clear()
{
    areas_.clear();
}

std::ostream& operator<<(std::ostream& out, const VLLogAvoidanceAreaManagerI& manager)
{
    const void* pAddress = &manager;
    out << "VLLogAvoidanceAreaManagerI " << pAddress << " start\n";
    for (const VLLogAvoidanceAreaI* pArea : manager.areas_)
        out << pArea->name() << "\n";
    return out << "VLLogAvoidanceAreaManagerI " << pAddress << " end\n";
}
