/*
 * Builds the plain record behind a hand-held object type and gives it a debug form that writes a
 * start and an end mark for the type name and object, with no fields between them.
 */
#include "game/data/handheldobjectdata.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLPhysHandHeldObjectData::VLPhysHandHeldObjectData(const string& name, std::int32_t weight,
                                                   std::int32_t displayStringId)
    : name_(name), weight_(weight), displayStringId_(displayStringId)
{
}

std::ostream& operator<<(std::ostream& out, const VLPhysHandHeldObjectData& data)
{
    baseWriteDebugStart(out, "VLPhysHandHeldObjectData", &data);
    baseWriteDebugEnd(out, "VLPhysHandHeldObjectData", &data);
    return out;
}
