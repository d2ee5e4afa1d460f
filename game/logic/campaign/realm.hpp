#pragma once
// VLLogRealm: one planet of the realm map, with its regions (battles) and realm portals (ways to
// other realms). Owned by the world of realms. Within a realm the names of its realm portals and
// regions are unique together.
//
// Its block, read with a VLPhysBlockParser:
//     realm NAME
//     {
//         display_string_id IDS_NAME       (required)
//         models_bin_file PATH             (required: a models path)
//         planet_psf_file PATH             (required: the planet description)
//         realm_portal NAME { ... }        (any number; the keyword in lower case only)
//         region NAME { ... }              (any number; the keyword in lower case only)
//     }
// A nested block whose keyword is written otherwise, or whose header line is refused, is read
// as lines of the realm's block. The realm is read when its model-set file and its planet file
// exist, or when the packed archive is in use.
//
// Saved under "VLLogRealm" as a pointer to its VLLogRealmImpl.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class SimVariableHolder;
class SysPathName;
class UtlLineTokeniser;
class VLLogRealmImpl;
class VLLogRealmPortal;
class VLLogRegion;

class VLLogRealm
{
public:
    VLLogRealm();
    // Leaves the implementation to reading.
    explicit VLLogRealm(PerConstructor);
    ~VLLogRealm();
    VLLogRealm(const VLLogRealm&) = delete;
    VLLogRealm& operator=(const VLLogRealm&) = delete;

    // A new realm in the holder, read from the tokeniser standing on its "realm" line, its
    // regions' and portals' variables added to the realm variables; when reading fails the holder
    // is emptied (the variables made stay). Whether a realm was read.
    static bool create(std::unique_ptr<VLLogRealm>* pHolder, UtlLineTokeniser& tokeniser,
                       SimVariableHolder* pRealmVariables);

    const string& name() const;
    std::int32_t displayStringId() const;
    const SysPathName& modelsFile() const;
    const SysPathName& planetFile() const;

    bool hasRegion(const string& name) const;
    bool hasRealmPortal(const string& name) const;
    bool hasRealmPortalOrRegion(const string& name) const;
    // The name must be one of the realm's regions, or portals.
    VLLogRegion& region(const string& name);
    const VLLogRegion& region(const string& name) const;
    VLLogRealmPortal& realmPortal(const string& name);
    const VLLogRealmPortal& realmPortal(const string& name) const;

    const VLLogRealmImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogRealm"; }
    friend void perWrite(PerOstream& out, const VLLogRealm& realm);
    friend void perRead(PerIstream& in, VLLogRealm& realm);

    // "VLLogRealm: " and a line of the name, the display text, the models and planet paths; then
    // each realm portal's print and each region's print after two blanks.
    friend std::ostream& operator<<(std::ostream& out, const VLLogRealm& realm);

private:
    VLLogRealmImpl* pImpl_;
};
