/*
 * Runs the realm map as a small state machine stepped once a frame. Construction builds the
 * landscape and the party with input off; the first update either starts the camera tour or turns
 * input on at once. From then on notifications from the widgets drive it: a button ends the screen
 * or calls centreOnLeader(), while a locator sends the party walking or, when entered, changes the
 * campaign state and starts the zoom. The exit code is set before the state becomes FINISHED, so
 * callers test isFinished() first.
 */
#include "game/screens/campaign/realmmap.hpp"

#include "game/screens/campaign/realmmapimpl.hpp"
#include "game/screens/campaign/realmmaplocator.hpp"
#include "game/screens/campaign/realmmapparty.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/ingame/edgescroller.hpp"

#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/worldofrealms.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "base/usererror.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacleholder.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "terrain/levelingame.hpp"
#include "utility/pooledstring.hpp"
#include "world/camera.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/simpleenvironment.hpp"
#include "world/soundmanager.hpp"

#include <ostream>

namespace
{
struct ButtonToolTip
{
    const char* item;
    std::uint32_t stringId;
};
constexpr ButtonToolTip OPTIONS_TIP{"Options_Button_Tooltip", 10567};
constexpr ButtonToolTip CHARACTER_TIP{"Character_Button_Tooltip", 10568};
constexpr ButtonToolTip PORTRAIT_TIP{"Wizard_Portrait_Button_Tooltip", 10569};

void hideCurrentToolTip()
{
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
}
} // namespace

// A current realm that the world does not know leaves pRealm null: the map is still built, but
// without placed models, so there are no locators, the party starts at the middle of the level and
// the title gets no text.
VLGuiRealmMapImpl::VLGuiRealmMapImpl(VLGuiCampaign& campaign)
    : dialog(VLGuiDialogDataRepository::instance().dialogData("Realm_Map")), campaign(campaign)
{
    VLLogCampaignState& campaignState = *campaign.campaignState();
    VLLogWorldOfRealms& world = *campaign.realms();
    if (world.hasRealm(campaignState.currentRealm()))
        pRealm = &world.realm(campaignState.currentRealm());

    pScaffold = std::make_unique<VLGuiDialogScaffold>(dialog, true);
    pScaffold->hide();
    pScaffold->commandGroup().disableCursorTracking();

    // The order matters: navigation needs the level and pGathering, the locators made by
    // placeModels() need the navigation manager and the scaffold, and partyStart() looks through
    // the locators, so the party comes after them.
    buildLandscape();
    buildNavigation();
    placeModels();
    buildCamera();
    pParty = std::make_unique<VLGuiRealmMapParty>(*pNavWorld, *pNavigation, *pLevel, campaign.castOfCharacters(),
                                                  campaign.scoreSheet(), partyStart());
    centreOnLeader();

    if (dialog.hasItem("Title_Scroll"))
    {
        pTitle = new VLGuiScroll(dialog.itemData("Title_Scroll"), pScaffold->root());
        if (pRealm)
            pTitle->setText(GuiResourceString(std::uint32_t(pRealm->displayStringId())).text().view());
    }
}

// Takes things down users first. The party and the locators were built on the navigation manager,
// the level and the scene, so they go before those; pSelected points into locators and is cleared
// with them; the scaffold goes last because the locators were given its command group and root.
VLGuiRealmMapImpl::~VLGuiRealmMapImpl()
{
    hideCurrentToolTip();
    if (active)
        deactivate();
    pParty.reset();
    destroyCamera();
    pSelected = nullptr;
    locators.clear();
    destroyNavigation();
    destroyLandscape();
    pScaffold.reset();
}

void VLGuiRealmMapImpl::update()
{
    VLLogCameraMotionControl::updateAll();
    stateStep();
    pNavigation->update();
    pParty->update();
    for (const std::unique_ptr<VLGuiRealmMapLocator>& pLocator : locators)
        pLocator->placeAnchor();
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().updateListener(*pCamera);
}

// Makes at most one transition a call. INTERACTIVE and FINISHED fall to the default, because only
// widgetNotified() leads out of INTERACTIVE. With phaseEndTime 18.0 a tour still runs at 17.99,
// and input is turned on in the first update at 18.0 or later.
void VLGuiRealmMapImpl::stateStep()
{
    switch (state)
    {
    case STARTING:
        if (planTour())
            state = TOURING;
        else
        {
            activate();
            state = INTERACTIVE;
        }
        break;
    case TOURING:
        if (worldNow() >= phaseEndTime)
        {
            activate();
            state = INTERACTIVE;
        }
        break;
    case ZOOMING:
        if (worldNow() >= phaseEndTime)
            state = FINISHED;
        break;
    default:
        break;
    }
}

// Turns input on once the tour has ended or been skipped. The three buttons exist only from here
// until deactivate(), which is why widgetNotified() and createToolTip() test them for null.
void VLGuiRealmMapImpl::activate()
{
    pScaffold->unhide();
    GuiW4dCommandGroup& group = pScaffold->commandGroup();
    group.enableCursorTracking();
    group.addScene(pScene.get());
    // The tour is over: its flights leave the camera to the player.
    pCamera->clearAnimation(0);
    // Lifts the suspension set in buildCamera(), which kept the control off the camera during the
    // tour.
    pMotionControl->resume();
    pMotionControl->activate();
    group.addCursorListener(
        new VLGuiEdgeScroller(pMotionControl.get(), VLGuiManager::instance().renderDevice(), nullptr));

    pOptionsButton = std::make_unique<VLGuiAnimatedPushButton>(dialog, "Options_Button", *pScaffold);
    pCharacterButton = std::make_unique<VLGuiAnimatedPushButton>(dialog, "Character_Button", *pScaffold);
    pPortraitButton = std::make_unique<VLGuiAnimatedPushButton>(dialog, "Wizard_Portrait_Button", *pScaffold);
    dressPortraits();

    pOptionsButton->addListener(this);
    pCharacterButton->addListener(this);
    pPortraitButton->addListener(this);
    for (const std::unique_ptr<VLGuiRealmMapLocator>& pLocator : locators)
        pLocator->addListener(this);
    active = true;
}

// Looks up the portrait by the class name of the player's character. Without wizard data or a
// portrait texture the buttons keep the textures they were built with.
void VLGuiRealmMapImpl::dressPortraits()
{
    const VLPhysWizardObjectData* pWizard =
        VLPhysDataParser::instance().wizardObjectData(campaign.castOfCharacters().pcCharacter().label().className.view());
    if (!pWizard || pWizard->portraitTexture().empty())
        return;
    // Kept while the screen lives: the buttons' materials draw it.
    pPortrait = std::make_unique<RenTexture>(RenTexManager::instance().createTexture(pWizard->portraitTexture().view()));
    // The property's first value names the texture to replace; a button whose item lacks the
    // property is left alone.
    const auto dress = [this](VLGuiAnimatedPushButton& button, const char* tag, const char* key) {
        const VLGuiDialogItemData& item = dialog.itemData(tag);
        if (item.hasProperty(key))
            button.replaceTexture(vlGuiFirstValue(item, key).view(), *pPortrait);
    };
    dress(*pCharacterButton, "Character_Button", "Preview_Texture_Override_Key");
    dress(*pPortraitButton, "Wizard_Portrait_Button", "Portrait_Texture_Override_Key");
}

// Undoes activate() for the buttons, listeners and camera control. The guard matters because a
// second call would reach through button pointers that are already null.
void VLGuiRealmMapImpl::deactivate()
{
    if (!active)
        return;
    hideCurrentToolTip();
    for (const std::unique_ptr<VLGuiRealmMapLocator>& pLocator : locators)
        pLocator->removeListener(this);
    pOptionsButton->removeListener(this);
    pCharacterButton->removeListener(this);
    pPortraitButton->removeListener(this);
    pOptionsButton.reset();
    pCharacterButton.reset();
    pPortraitButton.reset();
    pMotionControl->deactivate();
    pMotionControl->suspend();
    pScaffold->hide();
    pScaffold->commandGroup().disableCursorTracking();
    active = false;
}

// Identifies the sender by address. Options and Character only set the exit code and the state, so
// the button is not destroyed inside its own notification; it lives on until the destructor calls
// deactivate().
void VLGuiRealmMapImpl::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pOptionsButton && pWidget == pOptionsButton.get())
    {
        exitCode = VLGuiRealmMap::OPTIONS;
        state = FINISHED;
        return;
    }
    if (pCharacterButton && pWidget == pCharacterButton.get())
    {
        exitCode = VLGuiRealmMap::CHARACTER;
        state = FINISHED;
        return;
    }
    if (pPortraitButton && pWidget == pPortraitButton.get())
    {
        centreOnLeader();
        return;
    }
    for (const std::unique_ptr<VLGuiRealmMapLocator>& pLocator : locators)
    {
        if (pLocator.get() != pWidget)
            continue;
        if (pLocator->clickKind() == VLGuiRealmMapLocator::SELECT)
            selectLocator(*pLocator);
        else if (pLocator->clickKind() == VLGuiRealmMapLocator::ENTER)
            enterLocator(*pLocator);
        return;
    }
}

// Keeps at most one locator selected. Choosing the selected one again deselects it, selects it
// anew and sends the party off again.
void VLGuiRealmMapImpl::selectLocator(VLGuiRealmMapLocator& locator)
{
    if (pSelected)
        pSelected->deselect();
    pSelected = &locator;
    locator.select(pParty->leaderIdentity());
    pParty->moveTo(locator.position());
}

// Applies the locator to the campaign state first and checks the result afterwards, because the
// destination is read from the changed state. If the check fails, the saved realm, position and
// region portal are put back.
void VLGuiRealmMapImpl::enterLocator(VLGuiRealmMapLocator& locator)
{
    pParty->stop();
    VLLogCampaignState& campaignState = *campaign.campaignState();
    VLLogWorldOfRealms& world = *campaign.realms();

    // A realm portal that leads nowhere known leaves the party where it is.
    const string realm = campaignState.currentRealm();
    const string position = campaignState.currentRealmPortalOrRegion();
    const string regionPortal = campaignState.currentRegionPortal();
    locator.applyToCampaignState(campaignState);
    const string& destination = campaignState.currentRealmPortalOrRegion();
    const VLLogRealm* pDestination =
        world.hasRealm(campaignState.currentRealm()) ? &world.realm(campaignState.currentRealm()) : nullptr;
    if (!pDestination || !pDestination->hasRealmPortalOrRegion(destination))
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        // Written before the old values are restored, since it reads the failed destination's
        // realm from the campaign state.
        errors.stream() << "The realm map's \"" << locator.model().name().text() << "\" leads to \"" << destination
                        << "\" of the realm \"" << campaignState.currentRealm()
                        << "\", which the campaign does not have: the party stays" << std::endl;
        campaignState.currentRealm(realm);
        campaignState.currentRealmPortalOrRegion(position);
        campaignState.currentRegionPortal(regionPortal);
        locator.deselect();
        if (pSelected == &locator)
            pSelected = nullptr;
        return;
    }
    // A destination that names a region gives REGION, otherwise REALM_PORTAL. The screen is not
    // finished yet: stateStep() sets FINISHED when the zoom's end time has passed.
    exitCode = pDestination->hasRegion(destination) ? VLGuiRealmMap::REGION : VLGuiRealmMap::REALM_PORTAL;
    startZoom();
}

// Serves the three buttons only. Null means no tooltip: for another widget, a missing entity or a
// dialog without the tooltip's item. Before activate() no button exists, so nothing matches.
VLGuiToolTip* VLGuiRealmMapImpl::createToolTip(GuiCursorTarget* pWidget, W4dEntity* pEntity)
{
    const ButtonToolTip* pTip = nullptr;
    if (pOptionsButton && pWidget == pOptionsButton.get())
        pTip = &OPTIONS_TIP;
    else if (pCharacterButton && pWidget == pCharacterButton.get())
        pTip = &CHARACTER_TIP;
    else if (pPortraitButton && pWidget == pPortraitButton.get())
        pTip = &PORTRAIT_TIP;
    if (!pTip || !pEntity || !dialog.hasItem(pTip->item))
        return nullptr;
    auto* pToolTip = new VLGuiToolTip(pEntity, pScaffold->root(), dialog.itemData(pTip->item));
    pToolTip->setText(GuiResourceString(pTip->stringId).text().view());
    return pToolTip;
}

VLGuiRealmMap::VLGuiRealmMap(VLGuiCampaign& campaign) : pImpl_(std::make_unique<VLGuiRealmMapImpl>(campaign)) {}

VLGuiRealmMap::~VLGuiRealmMap() = default;

void VLGuiRealmMap::update()
{
    pImpl_->update();
}

bool VLGuiRealmMap::isFinished() const
{
    return pImpl_->state == VLGuiRealmMapImpl::FINISHED;
}

// Stays -1 until a button or an accepted locator sets it.
int VLGuiRealmMap::exitCode() const
{
    return pImpl_->exitCode;
}

std::ostream& operator<<(std::ostream& out, const VLGuiRealmMap& map)
{
    out << "VLGuiRealmMap state " << map.impl().state << " exit " << map.impl().exitCode;
    return out;
}
