#pragma once
// VLLogRegionPortal: a named point of a region's battle map where the player's wizard can stand,
// with the radius within which the region screen triggers it. Owned by its region.
//
// Its block, read with a VLPhysBlockParser:
//     region_portal NAME
//     {
//         trigger_distance NUMBER     (required, above 0)
//     }
//
// Saved under "VLLogRegionPortal": the name, then the trigger distance (float).

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>
#include <memory>

class UtlLineTokeniser;

class VLLogRegionPortal
{
public:
    VLLogRegionPortal() = default;
    explicit VLLogRegionPortal(PerConstructor) {}

    // A new portal in the holder, read from the tokeniser standing on its "region_portal" line;
    // when reading fails the holder is emptied. Whether a portal was read.
    static bool create(std::unique_ptr<VLLogRegionPortal>* pHolder, UtlLineTokeniser& tokeniser);

    const string& name() const { return name_; }
    float triggerDistance() const { return triggerDistance_; }

    static const char* perClassName() { return "VLLogRegionPortal"; }
    friend void perWrite(PerOstream& out, const VLLogRegionPortal& portal);
    friend void perRead(PerIstream& in, VLLogRegionPortal& portal);

    // "VLLogRegionPortal: name NAME, trigger_distance DISTANCE" and an end of line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogRegionPortal& portal);

private:
    bool read(UtlLineTokeniser& tokeniser);

    string name_;
    float triggerDistance_ = 0.0f;
};
