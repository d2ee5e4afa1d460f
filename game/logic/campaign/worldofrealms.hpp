#pragma once
// VLLogWorldOfRealms: the map of a campaign, its realms by name (byte order). It owns the realm
// variables, registered with the simulation manager while the world exists: four for each region
// (REALM_REGION_scenario, _visible, _locked, _complete) and one for each realm portal
// (REALM_PORTAL_visible), which the campaign's scripts change by name. A realm dropped while
// reading leaves the variables its regions and portals made.
//
// Its block, read with a VLPhysBlockParser:
//     realms
//     {
//         realm NAME { ... }       (any number; the keyword in any case)
//     }
//
// Saved under "VLLogWorldOfRealms" as a pointer to its VLLogWorldOfRealmsImpl.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>

class UtlLineTokeniser;
class VLLogRealm;
class VLLogWorldOfRealmsImpl;

class VLLogWorldOfRealms
{
public:
    // Reads the block whose "realms" line is current; the tokeniser is left on its last line.
    explicit VLLogWorldOfRealms(UtlLineTokeniser& tokeniser);
    // Leaves the implementation to reading.
    explicit VLLogWorldOfRealms(PerConstructor);
    ~VLLogWorldOfRealms();
    VLLogWorldOfRealms(const VLLogWorldOfRealms&) = delete;
    VLLogWorldOfRealms& operator=(const VLLogWorldOfRealms&) = delete;

    // "realms".
    static const char* campaignKeyword();

    bool hasRealm(const string& name) const;
    // The name must be one of the world's realms.
    VLLogRealm& realm(const string& name);
    const VLLogRealm& realm(const string& name) const;

    const VLLogWorldOfRealmsImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogWorldOfRealms"; }
    friend void perWrite(PerOstream& out, const VLLogWorldOfRealms& world);
    // A damaged world fails the stream and keeps no realm.
    friend void perRead(PerIstream& in, VLLogWorldOfRealms& world);

    // "VLLogWorldOfRealms...", an empty line, "Realm Variables..." with every variable, then
    // "Realms..." with each realm.
    friend std::ostream& operator<<(std::ostream& out, const VLLogWorldOfRealms& world);

private:
    VLLogWorldOfRealmsImpl* pImpl_;
};
