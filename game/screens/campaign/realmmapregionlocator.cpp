/*
 * Ties a region of the campaign to a model whose named links become markers, each a trigger zone
 * paired with a region portal. select() arms all the zones at once, and the one the leader enters
 * comes back through widgetNotified(), which notes its portal and passes ENTER on.
 * applyToCampaignState() later writes the region and that noted portal into the state, and
 * startPoint() uses the same names to find the place again. The region and its portals are held by
 * reference and must outlive the locator.
 */
#include "game/screens/campaign/realmmapregionlocator.hpp"

#include "game/screens/campaign/realmmaptriggerzone.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/regionportal.hpp"

#include "gui/resourcestring.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/linkiterator.hpp"

// Held through a pointer in the vector, so that the zone keeps its address as markers are added;
// widgetNotified() and the zone's users rely on that address.
struct VLGuiRealmMapRegionLocator::Marker
{
    Marker(const VLLogRegionPortal& portal, const MexPoint2d& centre, NavManager& space)
        : portal(portal), zone(MexCircle2d(centre, portal.triggerDistance()), space)
    {
    }
    const VLLogRegionPortal& portal;
    VLGuiRealmMapTriggerZone zone;
};

VLGuiRealmMapRegionLocator::VLGuiRealmMapRegionLocator(NavManager& space, VLLogRegion& region, W4dEntity* pModel,
                                                       GuiW4dCommandGroup& group, const VLGuiScaffoldRoot& root,
                                                       W4dScene& scene, const VLGuiDialogItemData& toolTipItem)
    : VLGuiRealmMapLocator(group, pModel, root, scene, toolTipItem), region_(region)
{
    for (W4dLinkIterator it(*pModel); !it.isFinished(); ++it)
    {
        // The link's name is the key to the region's portals; links with other names are passed
        // over, so a model may yield no marker at all.
        const string& linkName = it.current()->name().text();
        if (!region.hasRegionPortal(linkName))
            continue;
        const MexPoint3d at = it.current()->globalTransform().position();
        markers_.push_back(std::make_unique<Marker>(region.regionPortal(linkName), MexPoint2d(at.x(), at.y()), space));
        markers_.back()->zone.addListener(this);
    }
    // A lock disables the region even when it is visible, while one visible by its variable and
    // unlocked can be clicked before its reveal.
    if (region.isLocked() || (!region.isVisible() && !region.isVisibleNow()))
        setDisabled(true);

    // The order of the tests matters: an unflagged region hides whatever else holds, and a
    // complete, locked one takes "show_complete_locked" before the unlocked case is looked at.
    // Incomplete and unlocked leaves the string empty, and nothing is played.
    if (!region.isVisible())
        stateVisual_ = "hide";
    else if (region.isLocked())
        stateVisual_ = region.isComplete() ? "show_complete_locked" : "show_incomplete_locked";
    else if (region.isComplete())
        stateVisual_ = "show_complete_unlocked";
    if (!stateVisual_.empty())
        vlGuiPlayLocatorAnimation(model(), STATE, stateVisual_.view(), 0xFFFFFFFFu);
    placeAnchor();
    refreshCursorVisual();
}

VLGuiRealmMapRegionLocator::~VLGuiRealmMapRegionLocator()
{
    for (const std::unique_ptr<Marker>& pMarker : markers_)
        pMarker->zone.removeListener(this);
    markers_.clear();
}

VLGuiRealmMapTriggerZone& VLGuiRealmMapRegionLocator::markerZone(std::size_t index) const
{
    return markers_[index]->zone;
}

const VLLogRegionPortal& VLGuiRealmMapRegionLocator::markerPortal(std::size_t index) const
{
    return markers_[index]->portal;
}

bool VLGuiRealmMapRegionLocator::isCurrent(const VLLogCampaignState& state) const
{
    return region_.name() == state.currentRealmPortalOrRegion();
}

// The centre of the marker whose portal the state names, or the model's own ground point when no
// marker has that name, as when the state's region portal is empty.
MexPoint2d VLGuiRealmMapRegionLocator::startPoint(const VLLogCampaignState& state) const
{
    for (const std::unique_ptr<Marker>& pMarker : markers_)
        if (pMarker->portal.name() == state.currentRegionPortal())
            return pMarker->zone.circle().centre();
    const MexPoint3d at = position();
    return MexPoint2d(at.x(), at.y());
}

bool VLGuiRealmMapRegionLocator::isNewlyRevealed() const
{
    return !region_.isVisible() && region_.isVisibleNow();
}

void VLGuiRealmMapRegionLocator::revealAt(double startTime, double* pEndTime)
{
    // The reveal takes the place of the endless "hide", which would shrink the model again.
    model().clearAnimation(STATE);
    *pEndTime = vlGuiPlayLocatorAnimation(model(), STATE, "reveal", startTime, 1);
    // From here isNewlyRevealed() is false and the tooltip has text.
    region_.becomeVisible();
}

void VLGuiRealmMapRegionLocator::select(std::uint32_t leaderIdentity)
{
    for (const std::unique_ptr<Marker>& pMarker : markers_)
        pMarker->zone.arm(leaderIdentity);
    // Kept apart from the zones, since a region without markers can be selected too.
    selected_ = true;
    refreshCursorVisual();
    vlGuiPlayLocatorAnimation(model(), SOUND, "selection_sound", 1);
}

void VLGuiRealmMapRegionLocator::deselect()
{
    for (const std::unique_ptr<Marker>& pMarker : markers_)
        pMarker->zone.disarm();
    selected_ = false;
    refreshCursorVisual();
}

void VLGuiRealmMapRegionLocator::applyToCampaignState(VLLogCampaignState& state) const
{
    state.currentRealmPortalOrRegion(region_.name());
    // deselect() leaves pLastReached_ as it was; it is null until a first zone is entered, and
    // then the state gets an empty portal name.
    state.currentRegionPortal(pLastReached_ ? pLastReached_->name() : string());
}

string VLGuiRealmMapRegionLocator::toolTipText() const
{
    if (!region_.isVisible())
        return string();
    ctl_vector<string> arguments;
    arguments.push_back(GuiResourceString(std::uint32_t(region_.displayStringId())).text());
    arguments.push_back(GuiResourceString(std::uint32_t(region_.descriptionStringId())).text());
    arguments.push_back(GuiResourceString(region_.isComplete() ? 10211u : 10212u).text());
    return GuiResourceString(10213, arguments).text();
}

void VLGuiRealmMapRegionLocator::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    for (const std::unique_ptr<Marker>& pMarker : markers_)
    {
        if (&pMarker->zone != pWidget)
            continue;
        // Noted before the notification, so that a listener that calls applyToCampaignState() in
        // answer to ENTER already finds the portal just reached.
        pLastReached_ = &pMarker->portal;
        notify(ENTER);
        return;
    }
}
