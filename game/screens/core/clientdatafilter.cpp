/*
 * Decides by one integer comparison whether a line test accepts an entity, and can print the value
 * compared against.
 */
#include "game/screens/core/clientdatafilter.hpp"

#include "base/debugprint.hpp"
#include "world/entity.hpp"

#include <ostream>

// The zero is stored before the comparison, so rejected entities have their children searched too.
bool VLGuiClientDataFilter::accept(const W4dEntity& entity, int* pSkipChildren)
{
    *pSkipChildren = 0;
    return entity.clientData() == clientData_;
}

std::ostream& operator<<(std::ostream& out, const VLGuiClientDataFilter& filter)
{
    baseWriteDebugStart(out, "VLGuiClientDataFilter", &filter);
    out << "client data " << filter.clientData_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiClientDataFilter", &filter);
    return out;
}
