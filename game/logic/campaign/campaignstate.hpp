#pragma once
// VLLogCampaignState: where the player stands on the campaign map, and whether the campaign is
// complete and the player has a portmanteau. Its values are scenario variables of its own holder,
// registered with the simulation manager, so that the scripts of the campaign's battles read and
// change them by name:
//     campaign_complete                   non-zero once the campaign is complete
//     current_realm                       the realm the player is in
//     current_realm_portal_or_region      the region, or realm portal, of that realm where the player stands
//     current_region_portal               in a region, the region portal where the player stands
//     has_portmanteau                     non-zero when the player has a portmanteau
// Further variables of the block are kept, saved and seen by the scripts, and mean nothing here.
// Names compare with case.
//
// Its block is read by readSimVariables ("variables", "{", a line per variable, "}"). A block
// that lacks one of the five names is a user error; the variable is added with the value 0.
//
// Saved under "VLLogCampaignState" as a pointer to its VLLogCampaignStateImpl.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>

class UtlLineTokeniser;
class VLLogCampaignStateImpl;
class VLLogRealm;
class VLLogRealmPortal;
class VLLogRegion;
class VLLogWorldOfRealms;

class VLLogCampaignState
{
public:
    // Reads the block whose "variables" line is current; the tokeniser is left on its last line.
    explicit VLLogCampaignState(UtlLineTokeniser& tokeniser);
    // Leaves the implementation to reading.
    explicit VLLogCampaignState(PerConstructor);
    ~VLLogCampaignState();
    VLLogCampaignState(const VLLogCampaignState&) = delete;
    VLLogCampaignState& operator=(const VLLogCampaignState&) = delete;

    // "variables".
    static const char* variablesKeyword();

    bool isCampaignComplete() const;
    bool hasPortmanteau() const;

    const string& currentRealm() const;
    void currentRealm(const string& name);
    const string& currentRealmPortalOrRegion() const;
    void currentRealmPortalOrRegion(const string& name);
    const string& currentRegionPortal() const;
    void currentRegionPortal(const string& name);

    // The current realm exists in the world and the player stands at one of its realm portals,
    // or at a region portal of one of its regions.
    bool isValid(const VLLogWorldOfRealms& world) const;

    // These need a valid state.
    bool isInRegion(const VLLogWorldOfRealms& world) const;
    bool isAtRealmPortal(const VLLogWorldOfRealms& world) const;
    const VLLogRealm& currentRealm(const VLLogWorldOfRealms& world) const;
    VLLogRealm& currentRealm(VLLogWorldOfRealms& world) const;
    // These need the player to stand in a region, or at a realm portal, too.
    const VLLogRegion& currentRegion(const VLLogWorldOfRealms& world) const;
    VLLogRegion& currentRegion(VLLogWorldOfRealms& world) const;
    const VLLogRealmPortal& currentRealmPortal(const VLLogWorldOfRealms& world) const;
    VLLogRealmPortal& currentRealmPortal(VLLogWorldOfRealms& world) const;

    static const char* perClassName() { return "VLLogCampaignState"; }
    friend void perWrite(PerOstream& out, const VLLogCampaignState& state);
    friend void perRead(PerIstream& in, VLLogCampaignState& state);

    // "VLLogCampaignState..." and a line per variable.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCampaignState& state);

private:
    VLLogCampaignStateImpl* pImpl_;
};
