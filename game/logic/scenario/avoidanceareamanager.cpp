/*
 * Owns the scenario's avoidance areas through raw pointers and passes scenario-wide steps on to
 * them. After a load, restoreAll must run before the areas have navigation areas again. Before the
 * navigation space goes, releaseNavigationAreas must run, or both the space and the area would
 * delete the same object.
 */
#include "game/logic/scenario/avoidanceareamanager.hpp"

#include "game/logic/scenario/avoidancearea.hpp"

#include "persistence/pvector.hpp"

#include <algorithm>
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

// The caller must hold the pointers elsewhere, or the areas leak.
void VLLogAvoidanceAreaManagerI::clear()
{
    areas_.clear();
}

void VLLogAvoidanceAreaManagerI::deleteAreas()
{
    // Each pointer leaves the list right after its area is deleted, so the destructor finds
    // nothing to delete twice.
    while (!areas_.empty())
    {
        delete areas_.back();
        areas_.pop_back();
    }
}

void VLLogAvoidanceAreaManagerI::restoreAll()
{
    for (VLLogAvoidanceAreaI* pArea : areas_)
        pArea->restore();
}

void VLLogAvoidanceAreaManagerI::releaseNavigationAreas()
{
    for (VLLogAvoidanceAreaI* pArea : areas_)
        pArea->releaseNavigationArea();
}

void perWrite(PerOstream& out, const VLLogAvoidanceAreaManagerI& manager)
{
    out << manager.areas_;
}

void perRead(PerIstream& in, VLLogAvoidanceAreaManagerI& manager)
{
    // The areas held before the load are deleted first, so that the read does not overwrite or mix
    // with owned pointers.
    manager.deleteAreas();
    in >> manager.areas_;
    if (in.failed())
        return;
    // The loops over the areas call methods on each entry without a null check.
    if (std::find(manager.areas_.begin(), manager.areas_.end(), nullptr) != manager.areas_.end())
        in.fail("a saved avoidance area manager holds a null area");
}

std::ostream& operator<<(std::ostream& out, const VLLogAvoidanceAreaManagerI& manager)
{
    const void* pAddress = &manager;
    out << "VLLogAvoidanceAreaManagerI " << pAddress << " start\n";
    for (const VLLogAvoidanceAreaI* pArea : manager.areas_)
        out << pArea->name() << "\n";
    return out << "VLLogAvoidanceAreaManagerI " << pAddress << " end\n";
}
