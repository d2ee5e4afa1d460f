/*
 * Builds the spell book screen and turns the notifications of its widgets into changes to the
 * banks or into an exit code. The three public constructors chain down to one private constructor
 * that builds the shared parts, and each then adds its countdown, chat or session popup. Widgets
 * report to widgetNotified, which compares pointers to find the sender; an exit is only recorded
 * by finish, and the owner has to poll isFinished. The scaffold, its command group and the helper
 * objects depend on one another, so the orders of building and teardown matter.
 */
#include "game/screens/campaign/portmanteau.hpp"

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"

#include "game/screens/campaign/alignmentslider.hpp"
#include "game/screens/campaign/ingredientshelf.hpp"
#include "game/screens/campaign/pmspellpreviewer.hpp"
#include "game/screens/campaign/portmanteauartdata.hpp"
#include "game/screens/campaign/portmanteaudropcoordinator.hpp"
#include "game/screens/campaign/talismanbank.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/togglebutton.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/countdowntimer.hpp"

#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "system/registry.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <ostream>

namespace
{
constexpr bool DRIVES_WORLD_CLOCK = true;
constexpr double DEFAULT_SHADOW_SCALE = 40.0;
// Clock kind 0: real time.
constexpr std::int32_t REAL_TIME_CLOCK = 0;
constexpr std::int32_t CANCEL_COMMAND = 1;

// Indexed by bank number and joined into item names by itemName: bank 0 gives
// "First_Talisman_Left_Bank" and "Placeholder_Left_Bank".
const char* const BANK_NAMES[3] = {"Left", "Centre", "Right"};
const char* const TOGGLE_ITEMS[3] = {"Toggle_Left_Bank_Button_Placeholder", "Toggle_Central_Bank_Button_Placeholder",
                                     "Toggle_Right_Bank_Button_Placeholder"};
// Indexed by the toggle's position, not by its bank's current alignment: the left toggle keeps the
// item "Chaos_Button_Tooltip" after its bank changes. Only the text follows the alignment, through
// toolTipStringId.
const char* const TOGGLE_TOOLTIPS[3] = {"Chaos_Button_Tooltip", "Neutral_Button_Tooltip", "Law_Button_Tooltip"};
// By alignment: LAW, CHAOS, NEUTRAL.
const char* const ALIGNMENT_MODELS[3] = {"Law_Button", "Chaos_Button", "Neutral_Button"};

string itemName(const char* pPrefix, const char* pBank, const char* pSuffix)
{
    string name(pPrefix);
    name += pBank;
    name += pSuffix;
    return name;
}
} // namespace

VLGuiPortmanteau::VLGuiPortmanteau(int maximumMana, VLLogPortmanteau& portmanteau, int options,
                                   const DevTime* pTestClock)
    : VLGuiPortmanteau(Common(), maximumMana, portmanteau, options)
{
    // The dialog's timeout serves as both the time limit and the full time, so the countdown
    // starts from its full span.
    if (options & PORTMANTEAU_COUNTDOWN)
        buildCountdown(pDialog_->timeout(), pDialog_->timeout(), pTestClock);
}

VLGuiPortmanteau::VLGuiPortmanteau(int maximumMana, VLLogPortmanteau& portmanteau, int options, double timeLimit,
                                   double fullTime, const DevTime* pTestClock)
    : VLGuiPortmanteau(Common(), maximumMana, portmanteau, options)
{
    // The countdown is built whether or not PORTMANTEAU_COUNTDOWN is among the options.
    buildCountdown(timeLimit, fullTime, pTestClock);
}

VLGuiPortmanteau::VLGuiPortmanteau(int maximumMana, VLLogPortmanteau& portmanteau, int options, double timeLimit,
                                   double fullTime, VLGuiMultiplayerDataStore& store, const DevTime* pTestClock)
    : VLGuiPortmanteau(maximumMana, portmanteau, options, timeLimit, fullTime, pTestClock)
{
    // The delegated constructor has already made the scaffold and the command group that the chat
    // is given.
    pChat_ = std::make_unique<VLGuiSessionChat>(*pDialog_, *pScaffold_, *pCommandGroup_, store);
    if (VLGuiChatLine* pLine = pChat_->chatLine())
        pLine->addListener(this);
    // The callbacks hold this screen, and one of them uses pChat_ without a test, so the chat has
    // to exist before the popup and must outlive it.
    pSession_ = std::make_unique<VLGuiSessionPopup>(
        store.messageBroker(), [this] { finish(NETWORK_POPUP_CLOSED); },
        [this](const NetPlayerInfo& player, std::uint32_t reason, bool flag) { pChat_->playerLeft(player, reason, flag); },
        pTestClock);
}

// The empty Common argument only selects this constructor. Every form runs it first, so the code
// that follows in the others can rely on the scaffold, the command group and all the widgets made
// here.
VLGuiPortmanteau::VLGuiPortmanteau(Common, int maximumMana, VLLogPortmanteau& portmanteau, int options)
    : pDialog_(&VLGuiDialogDataRepository::instance().dialogData("Portmanteau")),
      pCommandGroup_(new VLGuiKeyListenerCommandGroup()),
      pPortmanteau_(&portmanteau),
      options_(options)
{
    const VLGuiDialogData& dialog = *pDialog_;
    pCommandGroup_->addListener(this);
    pScaffold_ = new VLGuiDialogScaffold(dialog, pCommandGroup_, DRIVES_WORLD_CLOCK);
    VLGuiScaffoldRoot& root = pScaffold_->root();

    // The coordinator, the art data and the previewer come first because the shelf and the banks
    // below are handed all three.
    pCoordinator_ = std::make_unique<VLGuiPortmanteauDropCoordinator>(dialog.itemData("Drag_Operations"));
    pArtData_ = std::make_unique<VLGuiPortmanteauArtData>(dialog, portmanteau, maximumMana);
    pPreviewer_ = std::make_unique<VLGuiPMSpellPreviewer>(*pScaffold_, *pArtData_, dialog);
    // The shelf and the banks are the command group's.
    new VLGuiIngredientShelf(portmanteau.ingredientShelf(), *pCoordinator_, pPreviewer_.get(), *pScaffold_, *pArtData_,
                             dialog);
    const bool movable = (options & PORTMANTEAU_MOVABLE_TALISMANS) != 0;
    for (int i = 0; i < 3; ++i)
        pBanks_[i] = new VLGuiTalismanBank(portmanteau.talismanBank(i), *pCoordinator_, pPreviewer_.get(), *pScaffold_,
                                           dialog.itemData(itemName("First_Talisman_", BANK_NAMES[i], "_Bank").view()),
                                           dialog.itemData(itemName("Placeholder_", BANK_NAMES[i], "_Bank").view()),
                                           *pArtData_, dialog, movable);

    // Stays null when none of the three flags is set; pReturn_ then stays null as well, and the
    // code that uses it has to test for that. With several flags the first test wins: 16 + 64
    // gives the realm map button.
    const char* pReturnItem = nullptr;
    if (options & PORTMANTEAU_REALM_MAP_BUTTON)
    {
        pReturnItem = "Realm_Map_Button";
        returnExit_ = REALM_MAP;
        returnToolTip_ = 10564;
    }
    else if (options & PORTMANTEAU_CHARACTER_BUTTON)
    {
        pReturnItem = "Character_Button";
        returnExit_ = CHARACTER;
        returnToolTip_ = 10565;
    }
    else if (options & PORTMANTEAU_CANCEL_BUTTON)
    {
        pReturnItem = "Cancel_Button";
        returnExit_ = CANCEL;
        returnToolTip_ = 10566;
    }
    if (pReturnItem)
    {
        pReturnButton_ = std::make_unique<VLGuiAnimatedPushButton>(dialog, pReturnItem, *pScaffold_);
        pReturn_ = pReturnButton_.get();
        const VLGuiDialogItemData& item = dialog.itemData(pReturnItem);
        // Remembers which texture of the button setReturnButtonTexture is to replace on its first
        // call.
        if (item.hasProperty("Preview_Texture_Override_Key"))
            previewTextureKey_ = vlGuiFirstValue(item, "Preview_Texture_Override_Key");
    }
    pProceedButton_ = std::make_unique<VLGuiAnimatedPushButton>(dialog, "Proceed_Button", *pScaffold_);
    pProceed_ = pProceedButton_.get();

    for (int i = 0; i < 3; ++i)
    {
        // This item gives only the toggle's place; its model comes from showBankAlignment below,
        // because it depends on the bank's alignment.
        const VLGuiDialogItemData& item = dialog.itemData(TOGGLE_ITEMS[i]);
        pToggleButtons_[i] =
            std::make_unique<VLGuiToggleButton>(root.itemTransform(item.position(), item.depth()), *pScaffold_);
        pToggles_[i] = pToggleButtons_[i].get();
    }
    for (int i = 0; i < 3; ++i)
        showBankAlignment(i, portmanteau.talismanBank(i).alignment());

    pProceed_->addListener(this);
    if (pReturn_)
        pReturn_->addListener(this);
    for (VLGuiToggleButton* pToggle : pToggles_)
    {
        pToggle->addListener(this);
        // A disabled toggle still shows its bank's alignment, and toolTipStringId has separate
        // texts for that case.
        if (!(options & PORTMANTEAU_BANK_TOGGLES))
            pToggle->setDisabled(true);
    }

    new VLGuiDialogArt(dialog.itemData("Front_Art"), root);
    new VLGuiDialogArt(dialog.itemData("Back_Art"), root);
    // Unlike the other art, the shadow is kept, since update moves it. setUpShadow reads its
    // transform and so must follow this line.
    pShadow_ = new VLGuiDialogArt(dialog.itemData("Shadow_Art"), root);
    setUpShadow();
    new VLGuiDialogArt(dialog.itemData("Back_Art_Clock_Background"), root);

    // Built with a plain new and owned by this screen, so the destructor has to delete it by hand.
    pSlider_ = new VLGuiAlignmentSlider(*pScaffold_, dialog, dialog.itemData("Alignment_Slider"), portmanteau,
                                        (options & PORTMANTEAU_ALIGNMENT_SLIDER) != 0);
    pSlider_->addListener(this);
    // May be null, which processKeyEvent tests for.
    pShortcuts_ = GuiTranslatorManager::instance().translator("MenuShortcuts");
}

VLGuiPortmanteau::~VLGuiPortmanteau()
{
    // The tooltip is hidden first, while the scaffold root it was built with still exists.
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
    // The popup goes before the chat because its callback for a departing player reaches into
    // pChat_.
    pSession_.reset();
    if (pChat_ && pChat_->chatLine())
        pChat_->chatLine()->removeListener(this);
    pChat_.reset();
    pProceed_->removeListener(this);
    if (pReturn_)
        pReturn_->removeListener(this);
    for (VLGuiToggleButton* pToggle : pToggles_)
        pToggle->removeListener(this);
    if (pCountdown_)
        pCountdown_->removeListener(this);
    // The screen stops listening before the slider is deleted, and both happen while the scaffold
    // it was built on is still there.
    pSlider_->removeListener(this);
    delete pSlider_;
    pCountdown_.reset();
    // The buttons leave the scaffold's command group before the scaffold goes.
    for (std::unique_ptr<VLGuiToggleButton>& pToggle : pToggleButtons_)
        pToggle.reset();
    pProceedButton_.reset();
    pReturnButton_.reset();
    // Must come before the scaffold is deleted, as the command group goes with it and
    // pCommandGroup_ is not valid afterwards.
    pCommandGroup_->removeListener(this);
    // The shelf, the banks, their talismans and ingredients go with the scaffold's command group.
    delete pScaffold_;
    // The shelf, the banks and their pieces were given these three objects, and the preview
    // helpers call the previewer from their destructors. They are therefore released only after
    // the scaffold has taken those users down.
    pPreviewer_.reset();
    pArtData_.reset();
    pCoordinator_.reset();
}

void VLGuiPortmanteau::buildCountdown(double timeLimit, double fullTime, const DevTime* pTestClock)
{
    const VLGuiDialogData& dialog = *pDialog_;
    // A null test clock leaves the timer on the real-time clock. The timer needs the scaffold root
    // and the command group, so the shared constructor must have finished.
    pCountdown_ = std::make_unique<VLGuiCountdownTimer>(dialog.itemData("Countdown_Timer"),
                                                        dialog.itemData("Countdown_Timer_Tooltip"), pScaffold_->root(),
                                                        timeLimit, fullTime, REAL_TIME_CLOCK, *pCommandGroup_,
                                                        pTestClock);
    // Lets the timer's notification reach widgetNotified, which ends the screen with
    // COUNTDOWN_OVER.
    pCountdown_->addListener(this);
}

void VLGuiPortmanteau::setUpShadow()
{
    // The resting place is saved once, and update offsets from it each time; offsetting from the
    // current place would make the shadow drift.
    shadowTransform_ = pShadow_->localTransform();
    const MexAlignedBox2d& viewport = pDialog_->viewportRect();
    // Half the viewport's width and height: one of 800 by 600 gives a centre of 400 and 300.
    shadowCentreX_ = (viewport.maxCorner().x() - viewport.minCorner().x()) * 0.5f;
    shadowCentreY_ = (viewport.maxCorner().y() - viewport.minCorner().y()) * 0.5f;
    shadowScale_ = SysRegistry::instance().queryIntegerValue("portmanteau", "shadowScale", SysRegistry::CURRENT_USER);
    // update divides by the scale, so a value of zero must not get through. The test is on the
    // magnitude: a negative scale is kept and reverses the direction of the shift.
    if (std::fabs(shadowScale_) < 0.0001)
        shadowScale_ = DEFAULT_SHADOW_SCALE;
}

double VLGuiPortmanteau::timeRemaining() const
{
    return pCountdown_ ? pCountdown_->remainingTime() : 0.0;
}

void VLGuiPortmanteau::setReturnButtonTexture(std::string_view textureName)
{
    if (!pReturn_)
        return;
    const RenTexture texture = RenTexManager::instance().createTexture(textureName);
    // The replacement needs the old key, so the key changes only afterwards. It then names the new
    // texture, which lets a later call replace that one in turn.
    pReturn_->replaceTexture(previewTextureKey_.view(), texture);
    // "map.new.tga" gives the key "map". Without a dot find returns npos, and substr then keeps
    // the whole name.
    const std::size_t dot = textureName.find('.');
    previewTextureKey_ = string(textureName.substr(0, dot));
}

void VLGuiPortmanteau::showBankAlignment(int toggle, int alignment)
{
    // An alignment outside 0 to 2 has no entry in ALIGNMENT_MODELS, so the toggle keeps the model
    // it has.
    if (alignment < 0 || alignment > 2)
        return;
    VLGuiToggleButton* pToggle = pToggles_[toggle];
    // The screen does not listen while the model is swapped, so a notification sent during the
    // swap could not reach widgetNotified and toggle the bank a second time.
    pToggle->removeListener(this);
    pToggle->setModel(pDialog_->itemData(ALIGNMENT_MODELS[alignment]));
    pToggle->addListener(this);
}

void VLGuiPortmanteau::finish(int exitCode)
{
    // The first exit wins: if the player proceeds and the countdown then runs out before the owner
    // has polled, the code stays 5.
    if (finished_)
        return;
    finished_ = true;
    exitCode_ = exitCode;
}

void VLGuiPortmanteau::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pProceed_)
    {
        finish(PROCEED);
        return;
    }
    if (pReturn_ && pWidget == pReturn_)
    {
        finish(returnExit_);
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (pWidget == pToggles_[i])
        {
            // toggleAlignment changes the bank and returns the alignment that the button must now
            // show, so the two stay in step.
            showBankAlignment(i, pBanks_[i]->toggleAlignment());
            return;
        }
    // The null test is needed because the campaign form may have no countdown.
    if (pCountdown_ && pWidget == pCountdown_.get())
    {
        finish(COUNTDOWN_OVER);
        return;
    }
    if (pWidget == pSlider_)
    {
        // The spell costs follow the split.
        for (VLGuiTalismanBank* pBank : pBanks_)
            pBank->notifyTalismans();
        return;
    }
    // The chat exists only in the multiplayer form, and even there the line may be null. The cast
    // brings the line to the type of pWidget, so that the two pointers compare as the same base
    // object.
    if (VLGuiChatLine* pLine = pChat_ ? pChat_->chatLine() : nullptr;
        pLine && pWidget == static_cast<VLGuiNotifyingWidget*>(pLine))
    {
        // Only a closed line hands the focus back: an empty line just opened keeps it.
        if (!pLine->hasText() && !pLine->isOpen())
            pProceed_->gainFocus();
    }
}

bool VLGuiPortmanteau::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    // The cancel key is taken, and the screen has no key that leaves it.
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != CANCEL_COMMAND)
        return false;
    if (pChat_)
        pChat_->clearFocusedLine();
    // Taken even when there is no chat to clear.
    return true;
}

void VLGuiPortmanteau::update()
{
    const VLGuiScaffoldRoot& root = pScaffold_->root();
    // Nothing moves while the scaffold's root entity is hidden.
    if (!root.rootEntity()->visible())
        return;
    const MexPoint2d cursor = pScaffold_->cursorPosition();
    // Cursor x shifts the shadow along its y axis and cursor y along its z axis, while its own x
    // is kept. With the centre at 400, 300, a scale of 40 and the cursor at 600, 300, the y shift
    // is (400 - 600) / 40 = -5 and the z shift is 0.
    const double k = 1.0 / shadowScale_;
    MexTransform3d moved = shadowTransform_;
    const MexPoint3d at = moved.position();
    moved.setPosition(MexPoint3d(at.x(), at.y() + float((shadowCentreX_ - cursor.x()) * k),
                              at.z() + float((shadowCentreY_ - cursor.y()) * k)));
    pShadow_->localTransform(moved);
}

std::uint32_t VLGuiPortmanteau::toolTipStringId(const GuiCursorTarget* pWidget) const
{
    if (pWidget == pProceed_)
        return 10563;
    // The null test keeps a null widget from matching a return button that was not built.
    if (pReturn_ && pWidget == pReturn_)
        return returnToolTip_;
    // Two texts, one for a slider that works and one for a slider that the options have switched
    // off.
    if (pWidget == pSlider_)
        return (options_ & PORTMANTEAU_ALIGNMENT_SLIDER) ? 10574 : 10575;
    // Each base starts a run of three ids in alignment order. With the toggles disabled and a bank
    // of alignment 2 the result is 10579 + 2 = 10581.
    const std::uint32_t base = (options_ & PORTMANTEAU_BANK_TOGGLES) ? 10576 : 10579;
    for (int i = 0; i < 3; ++i)
        if (pWidget == pToggles_[i])
            return base + std::uint32_t(pBanks_[i]->logicBank().alignment());
    return 0;
}

VLGuiToolTip* VLGuiPortmanteau::createToolTip(GuiCursorTarget* pWidget, W4dEntity* pEntity)
{
    const std::uint32_t id = toolTipStringId(pWidget);
    // Stops widgets that have no text. Those that pass are the ones matched below, so pItem is set
    // by the time it is used; a widget added to toolTipStringId needs a branch here too.
    if (id == 0)
        return nullptr;
    const char* pItem = nullptr;
    if (pWidget == pProceed_)
        pItem = "Proceed_Button_Tooltip";
    else if (pWidget == pReturn_)
        pItem = "Return_Button_Tooltip";
    else if (pWidget == pSlider_)
        pItem = "Alignment_Slider_Tooltip";
    else
        for (int i = 0; i < 3; ++i)
            if (pWidget == pToggles_[i])
                pItem = TOGGLE_TOOLTIPS[i];
    auto* pToolTip = new VLGuiToolTip(pEntity, pScaffold_->root(), pDialog_->itemData(pItem));
    pToolTip->setText(GuiResourceString(id).text().view());
    return pToolTip;
}

std::ostream& operator<<(std::ostream& out, const VLGuiPortmanteau& screen)
{
    vlGuiWriteBareDebug(out, screen.name().view());
    return out;
}
