#pragma once
// VLLogRegion: one battle of a realm, with the region portals where the player's wizard can stand.
// Owned by its realm. How far the player has come lives in four scenario variables of the world's
// realm variables, REALM_REGION_scenario, _visible, _locked and _complete, which the region reads
// on every query, so that the campaign's scripts can change them.
//
// Its block, read with a VLPhysBlockParser:
//     region NAME
//     {
//         scenario SCENARIO                    (mandatory: a scenario of "data/db.dat")
//         visible BOOL                         (mandatory)
//         locked BOOL                          (mandatory)
//         display_string_id IDS_NAME           (mandatory)
//         description_string_id IDS_NAME       (mandatory)
//         complete BOOL                        (false)
//         about_to_become_visible BOOL         (false)
//         region_portal NAME { ... }           (any number; the keyword in any case)
//     }
//
// Saved under "VLLogRegion" as a pointer to its VLLogRegionImpl.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class SimVariableHolder;
class UtlLineTokeniser;
class VLLogRegionImpl;
class VLLogRegionPortal;

class VLLogRegion
{
public:
    VLLogRegion();
    // Leaves the implementation to reading.
    explicit VLLogRegion(PerConstructor);
    ~VLLogRegion();
    VLLogRegion(const VLLogRegion&) = delete;
    VLLogRegion& operator=(const VLLogRegion&) = delete;

    // A new region in the holder, read from the tokeniser standing on its "region" line, its
    // variables named by the prefix (the realm's name and "_"); when reading fails the holder is
    // emptied and no variable is made. Whether a region was read.
    static bool create(std::unique_ptr<VLLogRegion>* pHolder, UtlLineTokeniser& tokeniser,
                       SimVariableHolder* pRealmVariables, const string& prefix);

    const string& name() const;
    std::int32_t displayStringId() const;
    std::int32_t descriptionStringId() const;
    // The text of the "_scenario" variable.
    const string& scenario() const;

    // The region has been shown on the realm map.
    bool isVisible() const;
    // Its "_visible" variable is not 0.
    bool isVisibleNow() const;
    bool isLocked() const;
    bool isComplete() const;
    // Sets the visible flag, and the "_visible" variable to 1 when it is 0.
    void becomeVisible();

    bool hasRegionPortal(const string& name) const;
    // The name must be one of the region's portals.
    VLLogRegionPortal& regionPortal(const string& name);
    const VLLogRegionPortal& regionPortal(const string& name) const;

    const VLLogRegionImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogRegion"; }
    friend void perWrite(PerOstream& out, const VLLogRegion& region);
    friend void perRead(PerIstream& in, VLLogRegion& region);

    // "VLLogRegion: " and a line of the name, the scenario, the display and description texts,
    // visible or invisible (with why), locked or unlocked, complete or uncompleted; then each
    // region portal's print after four blanks.
    friend std::ostream& operator<<(std::ostream& out, const VLLogRegion& region);

private:
    VLLogRegionImpl* pImpl_;
};
