#pragma once
// VLLogRealmPortal: a way from a realm to a realm portal of another realm, standing on the realm's
// planet. Owned by its realm. Its visibility is also held by the scenario variable REALM_NAME_visible
// of the world's realm variables, so that the campaign's scripts can open it.
//
// Its block, read with a VLPhysBlockParser:
//     realm_portal NAME
//     {
//         trigger_distance NUMBER           (above 0)
//         visible BOOL
//         destination_realm REALM
//         destination_realm_portal PORTAL
//         about_to_become_visible BOOL      (optional, false)
//     }
// The destination is not looked up in the world.
//
// Saved under "VLLogRealmPortal" as a pointer to its VLLogRealmPortalImpl.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>
#include <memory>

class SimVariableHolder;
class UtlLineTokeniser;
class VLLogRealmPortalImpl;

class VLLogRealmPortal
{
public:
    VLLogRealmPortal();
    // Leaves the implementation to reading.
    explicit VLLogRealmPortal(PerConstructor);
    ~VLLogRealmPortal();
    VLLogRealmPortal(const VLLogRealmPortal&) = delete;
    VLLogRealmPortal& operator=(const VLLogRealmPortal&) = delete;

    // A new portal in the holder, read from the tokeniser standing on its "realm_portal" line; on
    // success its variable, prefix + name + "_visible", has joined the realm variables. When
    // reading fails the holder is emptied. Whether a portal was read.
    static bool create(std::unique_ptr<VLLogRealmPortal>* pHolder, UtlLineTokeniser& tokeniser,
                       SimVariableHolder* pRealmVariables, const string& prefix);

    const string& name() const;
    const string& destinationRealm() const;
    const string& destinationRealmPortal() const;
    float triggerDistance() const;

    // The portal has been shown to the player.
    bool isVisible() const;
    // Its variable is not 0.
    bool isVisibleNow() const;
    // Sets the visible flag, and the variable to 1 when it is 0.
    void becomeVisible();

    const VLLogRealmPortalImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogRealmPortal"; }
    friend void perWrite(PerOstream& out, const VLLogRealmPortal& portal);
    friend void perRead(PerIstream& in, VLLogRealmPortal& portal);

    // "VLLogRealmPortal: name NAME, destination [REALM, PORTAL], trigger_distance DISTANCE, " and
    // "visible", or "invisible" with "(wants to become visible)" or "(wants to remain invisible)"
    // by its variable; an end of line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogRealmPortal& portal);

private:
    VLLogRealmPortalImpl* pImpl_;
};
