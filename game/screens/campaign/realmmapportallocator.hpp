#pragma once
// VLGuiRealmMapPortalLocator: the locator of a realm portal, with one trigger zone round its
// model's ground point of the portal's trigger distance, armed while the locator is selected.
// Entered, it moves the party to the destination realm's destination portal. A portal neither
// flagged visible nor visible by its variable cannot be pointed at, and one not flagged visible
// plays "hide". Its tooltip, once flagged visible, is string 10210 with the destination realm's
// name (the name of string 0, empty, when the world of realms has no such realm).

#include "game/screens/campaign/realmmaplocator.hpp"
#include "game/screens/campaign/realmmaptriggerzone.hpp"

#include "game/screens/core/widgetlistener.hpp"

class VLLogRealmPortal;
class VLLogWorldOfRealms;

class VLGuiRealmMapPortalLocator : public VLGuiRealmMapLocator, private VLGuiWidgetListener
{
public:
    VLGuiRealmMapPortalLocator(NavManager& space, VLLogRealmPortal& portal, W4dEntity* pModel,
                               GuiW4dCommandGroup& group, const VLGuiScaffoldRoot& root, W4dScene& scene,
                               const VLGuiDialogItemData& toolTipItem, const VLLogWorldOfRealms& world);
    ~VLGuiRealmMapPortalLocator() override;

    string name() const override { return "VLGuiRealmMapPortalLocator"; }

    bool isCurrent(const VLLogCampaignState& state) const override;
    MexPoint2d startPoint(const VLLogCampaignState& state) const override;
    bool isNewlyRevealed() const override;
    void revealAt(double startTime, double* pEndTime) override;
    bool isSelected() const override { return zone_.isArmed(); }
    void select(std::uint32_t leaderIdentity) override;
    void deselect() override;
    void applyToCampaignState(VLLogCampaignState& state) const override;

    VLLogRealmPortal& portal() const { return portal_; }
    VLGuiRealmMapTriggerZone& zone() { return zone_; }

protected:
    string toolTipText() const override;

private:
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    std::int32_t destinationStringId_ = 0;
    VLGuiRealmMapTriggerZone zone_;
    VLLogRealmPortal& portal_;
};
