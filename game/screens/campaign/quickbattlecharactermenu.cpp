/*
 * Lets the player spend a character's experience points on health, mana, control limit and
 * talismans while a countdown runs, in single player or in a session. The constructors gather in
 * one that builds the dialog; a data store marks the session case, which adds chat and a network
 * popup and leaves out cancelling. The spender models draw on the character's single experience
 * pot and notify this screen, which rewrites the points line. Buttons, the countdown and the popup
 * end the screen with an exit code, and the character is changed in place, never copied.
 */
#include "game/screens/campaign/quickbattlecharactermenu.hpp"

#include "game/screens/campaign/statbarspendercontrol.hpp"
#include "game/screens/campaign/statisticspendervalue.hpp"
#include "game/screens/campaign/talismanspendercontrol.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/ingame/countdowntimer.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"

#include "base/usererror.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include <cstdint>
#include <ostream>
#include <string>

namespace
{
constexpr std::uint32_t titleText = 10177;
constexpr std::uint32_t experienceLine = 10178;
constexpr std::uint32_t costLabelText = 10185;
constexpr std::uint32_t talismansInCharacterText = 10559;

constexpr std::int32_t cancelCommand = 1;
constexpr std::uint32_t inCharacter = 2;
// The set-up's countdown runs on real time.
constexpr std::int32_t realTimeCountdown = 0;

// A control whose item the dialog lacks is left out.
bool hasControlItem(const VLGuiDialogData& dialog, std::string_view tag)
{
    // A missing item is only a warning: the caller gets false and returns a null model, so code
    // that touches a model has to allow for null.
    if (dialog.hasItem(tag))
        return true;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "The dialog '" << dialog.name() << "' has no item '" << tag
                    << "' for its spender control: the control is not built" << std::endl;
    return false;
}

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

} // namespace

// Single player: the null store passed on here is what gives the screen its cancel button and
// keeps it without chat.
VLGuiQuickBattleCharacterMenu::VLGuiQuickBattleCharacterMenu(std::string_view dialogName,
                                                             VLLogCharacterData& character, double timeLeft,
                                                             double wholeTime, const VLGuiQBSPOptions& options,
                                                             const DevTime* pTestClock)
    : VLGuiQuickBattleCharacterMenu(dialogName, character, timeLeft, wholeTime,
                                    static_cast<std::uint32_t>(options.magicItemsType_), nullptr, pTestClock)
{
}

VLGuiQuickBattleCharacterMenu::VLGuiQuickBattleCharacterMenu(std::string_view dialogName,
                                                             VLLogCharacterData& character, double timeLeft,
                                                             double wholeTime, VLGuiMultiplayerDataStore& store,
                                                             const DevTime* pTestClock)
    : VLGuiQuickBattleCharacterMenu(dialogName, character, timeLeft, wholeTime, store.magicItemsType(), &store,
                                    pTestClock)
{
    // The delegated constructor has already built the dialog and scaffold that the chat needs. The
    // chat is made before the popup because the popup's second callback calls into pChat_.
    pChat_ = std::make_unique<VLGuiSessionChat>(dialog(), scaffold(), *keyGroup(), store);
    pSession_ = std::make_unique<VLGuiSessionPopup>(
        store.messageBroker(),
        [this] {
            // The popup may close after a button or the countdown has already ended the screen;
            // the check keeps the first exit code.
            if (!isFinished())
                finish(NETWORK_POPUP_CLOSED);
        },
        [this](const NetPlayerInfo& player, std::uint32_t reason, bool flag) { pChat_->playerLeft(player, reason, flag); },
        pTestClock);
}

// The shared constructor. The character is held as a plain pointer, so the caller must keep it
// alive for as long as the screen. pStore is null in single player, and the magic items type comes
// from the options or from the store.
VLGuiQuickBattleCharacterMenu::VLGuiQuickBattleCharacterMenu(std::string_view dialogName,
                                                             VLLogCharacterData& character, double timeLeft,
                                                             double wholeTime, std::uint32_t magicItemsType,
                                                             VLGuiMultiplayerDataStore* pStore,
                                                             const DevTime* pTestClock)
    : VLGuiMenuScreen(dialogName, this), pCharacter_(&character), pStore_(pStore)
{
    const VLGuiDialogData& items = dialog();
    const VLGuiScaffoldRoot& root = scaffold().root();
    addText("Menu_Title_Static_Text", text(titleText).view());

    // In a session there is no cancel button, and cancel() relies on that missing button to do
    // nothing.
    if (!pStore_)
    {
        pCancelButton_ = addButton("Cancel_Button");
        listenTo(pCancelButton_);
    }
    pPortmanteauButton_ = addButton("Portmanteau_Button");
    listenTo(pPortmanteauButton_);

    buildPortrait();

    new VLGuiBevelledFrame(items.itemData("Experience_Points_Frame_Art"), root);
    // Starts empty; refreshExperience fills it at the end of the constructor and after each
    // change.
    pExperience_ = addText("Experience_Points_Text", "");

    // timeLeft is where the countdown stands and wholeTime is its full length, so a player coming
    // back from the portmanteau sees it carry on: 45 of 120 seconds, not 45 of 45.
    pCountdown_ = std::make_unique<VLGuiCountdownTimer>(
        items.itemData("Countdown_Timer"), items.itemData("Countdown_Timer_Tooltip"), root, timeLeft, wholeTime,
        realTimeCountdown, scaffold().commandGroup(), pTestClock);
    pCountdown_->addListener(this);

    addText("Bar_Cost_Text_Label", text(costLabelText).view());

    // Each of these four may come back null when the dialog lacks the item or one of its
    // properties. The rest of the screen works without them.
    pHealth_ = makeBar("Health_Stat_Bar", MAX_HIT_POINTS);
    pMana_ = makeBar("Mana_Stat_Bar", MAX_MANA);
    pControlLimit_ = makeBar("Control_Limit_Stat_Bar", CONTROL_LIMIT);
    pTalismans_ = makeTalismanBox();

    // The talismans are fixed by the character in this mode, so the box is disabled rather than
    // left out, and a notice explains why. The box may be null, but the notice is added either
    // way.
    if (magicItemsType == inCharacter)
    {
        if (pTalismans_)
            pTalismans_->setDisabled(true);
        pTalismanNotice_ =
            addText("Talisman_As_Selected_Character_Static_Text", text(talismansInCharacterText).view());
    }

    addArt("Background_Art");
    addArt("Countdown_Timer_Background");
    addWatchfulHead("Watchful_Head");

    // Needs pExperience_, which was made above with no text.
    refreshExperience();
}

VLGuiQuickBattleCharacterMenu::~VLGuiQuickBattleCharacterMenu()
{
    // Teardown runs against the order of dependence. The popup goes first because its callbacks
    // reach this screen and the chat. The countdown and the models lose this listener before they
    // are deleted, so that they cannot notify a half-destroyed screen. All of it happens before
    // the base class, which provides the dialog and scaffold, is destroyed.
    pSession_.reset();
    pChat_.reset();
    pCountdown_->removeListener(this);
    pCountdown_.reset();
    for (std::unique_ptr<VLGuiStatisticSpenderValue>* pModel : {&pHealth_, &pMana_, &pControlLimit_, &pTalismans_})
        if (*pModel)
        {
            (*pModel)->removeListener(this);
            pModel->reset();
        }
    pPortrait_.reset();
    pRing_.reset();
}

// Uses two parts of the character's label: the class name finds the wizard's portrait and title,
// the short name finds the race for the ring.
void VLGuiQuickBattleCharacterMenu::buildPortrait()
{
    const VLGuiDialogData& items = dialog();
    const VLGuiScaffoldRoot& root = scaffold().root();
    const VLGuiDialogItemData& portraitItem = items.itemData("Portrait");
    const VLLogCharacterLabel& label = pCharacter_->label();

    pPortrait_ = makePortraitModel(root, portraitItem);
    // A class the data lack keeps the model's own texture.
    const VLPhysWizardObjectData* pWizard = VLPhysDataParser::instance().wizardObjectData(label.className.view());
    // An empty texture name is treated like an unknown class, so the model is not given a blank
    // texture.
    if (pWizard && !pWizard->portraitTexture().empty())
        pPortrait_->setTexture(pWizard->portraitTexture().view());

    // The ring is built from the same dialog item as the portrait, so the two share one placement.
    pRing_ = makeRingModel(root, portraitItem);
    const VLPhysRace race = raceFromShortName(label.name.view());
    // N_RACES is the lookup's answer for a name it does not know. It is no valid race, so the ring
    // falls back to race 0.
    pRing_->setRace(race == N_RACES ? 0 : static_cast<int>(race));

    new VLGuiBevelledFrame(items.itemData("Wizard_Name_Frame_Art"), root);
    // An unknown class leaves the name empty. The string made by text() is a temporary that lives
    // until the addText call ends, so the view into it holds for the call.
    pWizardName_ = addText("Wizard_Name_Text",
                           pWizard ? text(static_cast<std::uint32_t>(pWizard->stringId())).view() : std::string_view());
}

// Builds the bar control, wraps it in a spender model that owns it, and listens to the model. A
// missing item is reported by hasControlItem; a missing property gives null here with no message
// from this method.
std::unique_ptr<VLGuiStatisticSpenderValue> VLGuiQuickBattleCharacterMenu::makeBar(std::string_view tag, int statistic)
{
    const VLGuiDialogData& items = dialog();
    if (!hasControlItem(items, tag))
        return nullptr;
    const VLGuiDialogItemData& item = items.itemData(tag);
    if (!VLGuiStatBarCostSpenderControl::missingProperty(items, item).empty())
        return nullptr;
    const auto which = static_cast<VLLogCharacterStatistic>(statistic);
    // Every model is given the same pot, so points spent through one are gone for the others, and
    // refreshExperience has a single total to show. The rule for the statistic comes from
    // vlGuiStatisticRule.
    auto pModel = std::make_unique<VLGuiStatisticSpenderValue>(
        std::make_unique<VLGuiStatBarCostSpenderControl>(items, item, scaffold(), *pCharacter_, which), *pCharacter_,
        which, pCharacter_->experiencePot(), vlGuiStatisticRule(which));
    pModel->addListener(this);
    return pModel;
}

// Follows makeBar, with the talisman control and its own property check in place of the bar's. The
// statistic is fixed, so it takes no arguments.
std::unique_ptr<VLGuiStatisticSpenderValue> VLGuiQuickBattleCharacterMenu::makeTalismanBox()
{
    const VLGuiDialogData& items = dialog();
    constexpr std::string_view tag = "Talisman_Box";
    if (!hasControlItem(items, tag))
        return nullptr;
    const VLGuiDialogItemData& item = items.itemData(tag);
    if (!VLGuiTalismanCostSpenderControl::missingProperty(items, item).empty())
        return nullptr;
    auto pModel = std::make_unique<VLGuiStatisticSpenderValue>(
        std::make_unique<VLGuiTalismanCostSpenderControl>(items, item, scaffold(), *pCharacter_), *pCharacter_,
        TALISMANS, pCharacter_->experiencePot(), vlGuiStatisticRule(TALISMANS));
    pModel->addListener(this);
    return pModel;
}

void VLGuiQuickBattleCharacterMenu::refreshExperience()
{
    // The total is put into the resource string as text: a pot holding 12 points passes "12" as
    // the argument.
    pExperience_->setText(
        GuiResourceString(experienceLine, string(std::to_string(pCharacter_->experiencePot().points()))).text().view());
}

const string& VLGuiQuickBattleCharacterMenu::experienceText() const
{
    return pExperience_->text();
}

const string& VLGuiQuickBattleCharacterMenu::wizardNameText() const
{
    return pWizardName_->text();
}

// Read by the owning context before it deletes the screen, so that the next screen's countdown can
// go on from here.
double VLGuiQuickBattleCharacterMenu::timeRemaining() const
{
    return pCountdown_->remainingTime();
}

void VLGuiQuickBattleCharacterMenu::cancel()
{
    // Guards against a second cancel, from the key or the button, once the screen has ended, and
    // makes the call do nothing in a session, where there is no cancel button.
    if (isFinished() || !pCancelButton_)
        return;
    finish(CANCEL);
    // Gives the points spent on upgrades back to the pot they came from. The other exits skip
    // this, so the upgrades stay on the character.
    pCharacter_->refundAllUpgrades(pCharacter_->experiencePot());
}

bool VLGuiQuickBattleCharacterMenu::isModel(const VLGuiNotifyingWidget* pWidget) const
{
    // Null models are skipped, so a control that was not built can never match the widget asked
    // about.
    for (const VLGuiStatisticSpenderValue* pModel : {pHealth_.get(), pMana_.get(), pControlLimit_.get(), pTalismans_.get()})
        if (pModel && pWidget == static_cast<const VLGuiNotifyingWidget*>(pModel))
            return true;
    return false;
}

void VLGuiQuickBattleCharacterMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Widgets are told apart by address. In a session the cancel pointer is null and matches no
    // real sender. The models come last, and they are the only senders here that leave the screen
    // open.
    if (pWidget == pCancelButton_)
        cancel();
    else if (pWidget == pPortmanteauButton_)
        finish(PORTMANTEAU);
    else if (pWidget == static_cast<VLGuiNotifyingWidget*>(pCountdown_.get()))
        finish(TIME_OUT);
    else if (isModel(pWidget))
        refreshExperience();
}

bool VLGuiQuickBattleCharacterMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    // The translator is looked up on the first key event. The flag, not the pointer, records that,
    // so a lookup that found nothing is not repeated for each key.
    if (!shortcutsTaken_)
    {
        pShortcuts_ = GuiTranslatorManager::instance().translator("MenuShortcuts");
        shortcutsTaken_ = true;
    }
    std::int32_t command = 0;
    // Keys that do not translate to the cancel command return false, as does every key when there
    // is no translator.
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != cancelCommand)
        return false;
    // In a session the cancel key clears the focused chat line instead of leaving, and true is
    // returned even though the screen stays open.
    if (pChat_)
    {
        pChat_->clearFocusedLine();
        return true;
    }
    cancel();
    return true;
}

bool VLGuiQuickBattleCharacterMenu::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQuickBattleCharacterMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQuickBattleCharacterMenu");
    return out;
}
