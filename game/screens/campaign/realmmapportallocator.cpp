/*
 * Ties one realm portal of the campaign to a model on the realm map and to a trigger zone round
 * it. select() arms the zone with the leader's number; when that figure enters, the zone calls
 * widgetNotified(), which tells this locator's own listeners ENTER. applyToCampaignState() then
 * gives the state the far end of the portal. The portal is held by reference and must outlive the
 * locator.
 */
#include "game/screens/campaign/realmmapportallocator.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/realmportal.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "gui/resourcestring.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

namespace
{
// The height is dropped, as the zone is a flat circle: a model at (10, 20, 5) with radius 3 gives
// the circle round (10, 20).
MexCircle2d groundCircle(const W4dEntity& model, float radius)
{
    const MexPoint3d at = model.globalTransform().position();
    return MexCircle2d(MexPoint2d(at.x(), at.y()), radius);
}
} // namespace

// The zone is built from the model in the initialiser list, so pModel must not be null.
VLGuiRealmMapPortalLocator::VLGuiRealmMapPortalLocator(NavManager& space, VLLogRealmPortal& portal, W4dEntity* pModel,
                                                       GuiW4dCommandGroup& group, const VLGuiScaffoldRoot& root,
                                                       W4dScene& scene, const VLGuiDialogItemData& toolTipItem,
                                                       const VLLogWorldOfRealms& world)
    : VLGuiRealmMapLocator(group, pModel, root, scene, toolTipItem),
      zone_(groundCircle(*pModel, portal.triggerDistance()), space), portal_(portal)
{
    // Asking first keeps realm() from being called for a realm the world lacks; the id then stays
    // 0.
    if (world.hasRealm(portal.destinationRealm()))
        destinationStringId_ = world.realm(portal.destinationRealm()).displayStringId();
    zone_.addListener(this);
    if (!portal.isVisible() && !portal.isVisibleNow())
        setDisabled(true);
    // A portal visible by its variable but not yet flagged is enabled and still plays "hide" until
    // revealAt() is called.
    if (!portal.isVisible())
        vlGuiPlayLocatorAnimation(model(), STATE, "hide", 0xFFFFFFFFu);
    placeAnchor();
    refreshCursorVisual();
}

VLGuiRealmMapPortalLocator::~VLGuiRealmMapPortalLocator()
{
    zone_.removeListener(this);
}

bool VLGuiRealmMapPortalLocator::isCurrent(const VLLogCampaignState& state) const
{
    return portal_.name() == state.currentRealmPortalOrRegion();
}

MexPoint2d VLGuiRealmMapPortalLocator::startPoint(const VLLogCampaignState&) const
{
    const MexPoint3d at = position();
    return MexPoint2d(at.x(), at.y());
}

// True just between the variable turning the portal visible and revealAt() flagging it.
bool VLGuiRealmMapPortalLocator::isNewlyRevealed() const
{
    return !portal_.isVisible() && portal_.isVisibleNow();
}

void VLGuiRealmMapPortalLocator::revealAt(double startTime, double* pEndTime)
{
    // The reveal takes the place of the endless "hide", which would shrink the model again.
    model().clearAnimation(STATE);
    *pEndTime = vlGuiPlayLocatorAnimation(model(), STATE, "reveal", startTime, 1);
    // The flag ends isNewlyRevealed(), so the reveal is not due a second time, and lets the
    // tooltip appear.
    portal_.becomeVisible();
}

void VLGuiRealmMapPortalLocator::select(std::uint32_t leaderIdentity)
{
    // isSelected() answers from the zone, so the zone is armed before the cursor visual is
    // refreshed.
    zone_.arm(leaderIdentity);
    refreshCursorVisual();
    vlGuiPlayLocatorAnimation(model(), SOUND, "selection_sound", 1);
}

void VLGuiRealmMapPortalLocator::deselect()
{
    zone_.disarm();
    refreshCursorVisual();
}

// Writes the destination's names, not this portal's own, so that afterwards isCurrent() holds for
// the locator of the portal at the other end.
void VLGuiRealmMapPortalLocator::applyToCampaignState(VLLogCampaignState& state) const
{
    state.currentRealm(portal_.destinationRealm());
    state.currentRealmPortalOrRegion(portal_.destinationRealmPortal());
}

string VLGuiRealmMapPortalLocator::toolTipText() const
{
    if (!portal_.isVisible())
        return string();
    return GuiResourceString(10210, GuiResourceString(std::uint32_t(destinationStringId_)).text()).text();
}

void VLGuiRealmMapPortalLocator::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // The listener interface hands over a bare widget pointer, so the sender is recognised by its
    // address.
    if (pWidget == &zone_)
        notify(ENTER);
}
