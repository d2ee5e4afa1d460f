#pragma once
// VLGuiRealmMap: the campaign's realm map between battles: the landscape of the current realm
// under dialog "Realm_Map", the party on it, the realm's regions and realm portals as locators and
// the buttons Options (exit 0), Character (exit 1) and Wizard portrait (centres the camera on the
// party's leader). Clicking a locator sends the party walking there; when the leader reaches it
// the campaign's position changes, the camera flies to the party and the screen finishes with
// exit 3 (a region) or 2 (a realm portal).
//
// States: Starting, then a camera tour (Touring) over the locators that are newly revealed, then
// Interactive, where the buttons exist and input is taken; Zooming after a locator was entered;
// Finished once the exit code is set. During the tour the title shows but the pointer is hidden
// and nothing can be pointed at.
//
// A realm portal whose destination realm or portal is missing is not applied: the leader stops,
// the locator is deselected and the map stays Interactive, with a warning.

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiRealmMapImpl;

class VLGuiRealmMap
{
public:
    enum ExitCode : int
    {
        OPTIONS = 0,
        CHARACTER = 1,
        REALM_PORTAL = 2,
        REGION = 3
    };

    // The campaign is not owned; its state names the realm shown.
    explicit VLGuiRealmMap(VLGuiCampaign& campaign);
    ~VLGuiRealmMap();
    VLGuiRealmMap(const VLGuiRealmMap&) = delete;
    VLGuiRealmMap& operator=(const VLGuiRealmMap&) = delete;

    // Once a frame.
    void update();
    bool isFinished() const;
    // Meaningful once finished.
    int exitCode() const;

    VLGuiRealmMapImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRealmMap& map);

private:
    std::unique_ptr<VLGuiRealmMapImpl> pImpl_;
};
