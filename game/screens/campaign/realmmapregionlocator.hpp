#pragma once
// VLGuiRealmMapRegionLocator: the locator of a region. Each composite link of its model named
// like one of the region's region portals is a marker: a trigger zone at the link's ground point
// with the region portal's trigger distance. Selected, every marker's zone is armed for the party
// leader; the first zone the leader reaches becomes the region portal last reached and enters
// the region.
//
// A region locked, or neither flagged visible nor visible by its variable, is disabled: it takes no
// click, and the pointer resting on it shows its tooltip all the same.
// Its state visual is decided once: not flagged visible "hide"; locked "show_incomplete_locked" or
// "show_complete_locked"; complete "show_complete_unlocked"; otherwise the model as built.
//
// Its tooltip, once the region is flagged visible, is string 10213 with the region's name, its
// description and string 10211 (complete) or 10212 (not complete).

#include "game/screens/campaign/realmmaplocator.hpp"

#include "game/screens/core/widgetlistener.hpp"

#include "containers/vector.hpp"

#include <memory>

class NavManager;
class VLGuiRealmMapTriggerZone;
class VLLogRegion;
class VLLogRegionPortal;

class VLGuiRealmMapRegionLocator : public VLGuiRealmMapLocator, private VLGuiWidgetListener
{
public:
    VLGuiRealmMapRegionLocator(NavManager& space, VLLogRegion& region, W4dEntity* pModel, GuiW4dCommandGroup& group,
                               const VLGuiScaffoldRoot& root, W4dScene& scene, const VLGuiDialogItemData& toolTipItem);
    ~VLGuiRealmMapRegionLocator() override;

    string name() const override { return "VLGuiRealmMapRegionLocator"; }

    bool isCurrent(const VLLogCampaignState& state) const override;
    MexPoint2d startPoint(const VLLogCampaignState& state) const override;
    bool isNewlyRevealed() const override;
    void revealAt(double startTime, double* pEndTime) override;
    bool isSelected() const override { return selected_; }
    void select(std::uint32_t leaderIdentity) override;
    void deselect() override;
    void applyToCampaignState(VLLogCampaignState& state) const override;

    VLLogRegion& region() const { return region_; }
    std::size_t markerCount() const { return markers_.size(); }
    VLGuiRealmMapTriggerZone& markerZone(std::size_t index) const;
    const VLLogRegionPortal& markerPortal(std::size_t index) const;
    // Null until a marker's zone has seen the leader.
    const VLLogRegionPortal* lastReached() const { return pLastReached_; }
    // The state animation played at construction, empty for none.
    const string& stateVisual() const { return stateVisual_; }

protected:
    string toolTipText() const override;

private:
    struct Marker;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    VLLogRegion& region_;
    bool selected_ = false;
    ctl_vector<std::unique_ptr<Marker>> markers_;
    const VLLogRegionPortal* pLastReached_ = nullptr;
    string stateVisual_;
};
