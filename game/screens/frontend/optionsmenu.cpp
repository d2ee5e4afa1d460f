/*
 * Shared base of the option tabs: it builds the tab list, the buttons and the controls, and
 * decides when the screen ends. Choice lists and number sliders start from the values in record_,
 * and storeValues is called before the screen leaves by OK or by a change of tab, but not on
 * Cancel. Input arrives as widget notifications or key events, while update watches for the end of
 * a multiplayer game. Widgets in controls_ die before the base class's destructor runs, so they
 * are tracked in heard_ and not through listenTo.
 */
#include "game/screens/frontend/optionsmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/valueslider.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/options.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr std::uint32_t TITLE = 10449;
constexpr std::uint32_t RESTART_NOTICE = 10476;
// The order is the tab numbering: a row's index in the list is passed to setTab, and tab_ selects
// the row.
constexpr std::uint32_t TAB_NAMES[VLGuiOptionsMenuNavigator::N_TABS] = {10455, 10456, 10501, 10477};
constexpr std::int32_t CANCEL_COMMAND = 1;

// Looked up on the first key event of any option screen, and kept.
const GuiTranslator* menuShortcuts()
{
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("MenuShortcuts");
    return pTranslator;
}

// strtol reads leading digits and stops at the first other character: "75" gives 75, "75x" also
// 75, and text without a number gives 0.
std::int32_t numberOf(const string& text)
{
    return std::int32_t(std::strtol(text.c_str(), nullptr, 10));
}
} // namespace

void VLGuiOptionsMenuNavigator::fillTabList(VLGuiListBox& listBox)
{
    // The current size as position appends each name, so the rows keep the order of TAB_NAMES.
    for (const std::uint32_t id : TAB_NAMES)
        listBox.addItem(listBox.size(), GuiResourceString(id).text().view());
}

// The screen passes itself as key listener, which also makes the base create the key group that
// the chat needs later.
VLGuiOptionsMenu::VLGuiOptionsMenu(int tab, VLGuiOptionsMenuNavigator::Record& record,
                                   VLGuiMultiplayerDataStore* pStore)
    : VLGuiMenuScreen("Options_Menu", this), tab_(tab), record_(record), pStore_(pStore)
{
    addText("Menu_Title_Static_Text", GuiResourceString(TITLE).text().view());
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
}

VLGuiOptionsMenu::~VLGuiOptionsMenu()
{
    // The screen is the notice's listener, so the notice goes while the screen's own members are
    // still whole.
    pNotice_.reset();
    if (pChat_ && pChat_->chatLine())
        pChat_->chatLine()->removeListener(this);
    // Saves the chat line's state for the next screen.
    pChat_.reset();
    // Deregistering must come before controls_.clear, since heard_ holds plain pointers to widgets
    // that controls_ owns.
    std::for_each(heard_.rbegin(), heard_.rend(),
                  [this](VLGuiNotifyingWidget* pWidget) { pWidget->removeListener(this); });
    // The controls leave the scaffold's command group before the buttons and the scaffold go.
    controls_.clear();
}

void VLGuiOptionsMenu::addTabList()
{
    auto pList = std::make_unique<VLGuiListBox>(dialog().itemData("Navigation_List_Box"), dialog(), scaffold());
    pTabList_ = pList.get();
    controls_.push_back(std::move(pList));
    pTabList_->frame().visible(false);
    VLGuiOptionsMenuNavigator::fillTabList(*pTabList_);
    // Selecting comes before hear, so that this first selection cannot be taken for the player's
    // change of tab, which would finish the screen.
    pTabList_->select(std::size_t(tab_));
    hear(pTabList_);
}

void VLGuiOptionsMenu::addButtons()
{
    pCancelButton_ = addButton("Cancel_Button");
    pOkButton_ = addButton("OK_Button");
    listenTo(pCancelButton_);
    listenTo(pOkButton_);
    // Without a data store there is no chat, and pChat_ stays null; the other methods check for
    // that.
    if (!pStore_)
        return;
    pChat_ = std::make_unique<VLGuiSessionChat>(dialog(), scaffold(), *keyGroup(), *pStore_);
    // The chat line belongs to neither controls_ nor heard_, so the destructor removes the screen
    // from it separately.
    if (VLGuiChatLine* pLine = pChat_->chatLine())
        pLine->addListener(this);
}

VLGuiDialogText* VLGuiOptionsMenu::addLabel(std::string_view tag, std::uint32_t stringId)
{
    return addText(tag, GuiResourceString(stringId).text().view());
}

// Adds one row per choice, in the order of the option's choices, and takes the recorded value as a
// row index. With 3 rows, a value of 2 selects the last one, while 3, -1 or a missing entry
// selects nothing here. The screen does not register with the list, so a new selection there is
// not reported to widgetNotified.
VLGuiListBox* VLGuiOptionsMenu::addChoiceList(std::string_view tag, int optionId)
{
    auto pList = std::make_unique<VLGuiListBox>(dialog().itemData(tag), dialog(), scaffold());
    VLGuiListBox* pResult = pList.get();
    controls_.push_back(std::move(pList));
    for (const auto& [choice, entry] : VLLogOptions::instance().choices(optionId))
        pResult->addItem(pResult->size(), GuiResourceString(std::uint32_t(entry.textId())).text().view());
    const auto held = record_.find(unsigned(optionId));
    if (held != record_.end() && held->second >= 0 && std::size_t(held->second) < pResult->size())
        pResult->select(std::size_t(held->second));
    return pResult;
}

// The option's first choice supplies the limits: values "0" and "100" give a slider from 0 to 100.
VLGuiValueSlider* VLGuiOptionsMenu::addNumberSlider(std::string_view tag, int optionId)
{
    return addSlider(tag, rangeValue(optionId, 0), rangeValue(optionId, 1), record_[unsigned(optionId)]);
}

VLGuiValueSlider* VLGuiOptionsMenu::addSlider(std::string_view tag, int minimum, int maximum, std::int32_t value)
{
    auto pSlider = std::make_unique<VLGuiValueSlider>(dialog().itemData(tag), dialog(), scaffold(), minimum, maximum);
    VLGuiValueSlider* pResult = pSlider.get();
    controls_.push_back(std::move(pSlider));
    // Registered before setValue, so a notification that setValue might send would already reach
    // the screen.
    hear(pResult);
    pResult->setShowValue(false);
    pResult->setValue(value);
    return pResult;
}

void VLGuiOptionsMenu::hear(VLGuiNotifyingWidget* pWidget)
{
    pWidget->addListener(this);
    heard_.push_back(pWidget);
}

// Turns a row index into the number behind it, read from the column that the options name for this
// option. If choice 1 holds "5", "40" and the column is 1, the result is 40. A row or column out
// of range gives 0, which the caller cannot tell from a stored 0.
std::int32_t VLGuiOptionsMenu::choiceValue(int optionId, std::size_t choice)
{
    const VLLogOptions::Choices& choices = VLLogOptions::instance().choices(optionId);
    if (choice >= choices.size())
        return 0;
    const ctl_vector<string>& values = std::next(choices.begin(), std::ptrdiff_t(choice))->second.values();
    const std::size_t column = VLLogOptions::valueColumn(optionId);
    return column < values.size() ? numberOf(values[column]) : 0;
}

// Reads only the first choice, whose values serve as a list of limits: index 0 is the minimum and
// 1 the maximum. No choices, or too few values, gives 0.
std::int32_t VLGuiOptionsMenu::rangeValue(int optionId, std::size_t index)
{
    const VLLogOptions::Choices& choices = VLLogOptions::instance().choices(optionId);
    if (choices.empty())
        return 0;
    const ctl_vector<string>& values = choices.begin()->second.values();
    return index < values.size() ? numberOf(values[index]) : 0;
}

void VLGuiOptionsMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pCancelButton_)
        finish(CANCEL);
    else if (pWidget == pOkButton_)
    {
        // The notice is already waiting to be closed, so a second OK must not store the values
        // again or replace it.
        if (pNotice_)
            return;
        // Storing precedes the test for changes. If an option changed, the screen finishes only
        // when the notice is closed; otherwise it finishes at once.
        storeValues();
        if (VLGuiOptionsMenuNavigator::instance().anyOptionChanged())
            pNotice_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup",
                                                           GuiResourceString(RESTART_NOTICE).text().view(), this);
        else
            finish(OK);
    }
    else if (pNotice_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pNotice_.get()))
    {
        // The notice is kept in pNotice_ and not in the base's pPopup_, so checkPopup and
        // popupAnswered play no part here.
        if (!pNotice_->isClosed())
            return;
        // The popup may be deleted while it tells its listeners.
        pNotice_.reset();
        finish(OK);
    }
    else if (pWidget == pTabList_)
    {
        // finish would ignore a second call, but storeValues and setTab would still take effect,
        // so a finished screen stops here.
        if (isFinished() || !pTabList_->hasSelection())
            return;
        storeValues();
        finish(OTHER_TAB);
        // finish only sets the exit code and a flag, so the list still exists and its selection
        // can be read.
        VLGuiOptionsMenuNavigator::instance().setTab(int(pTabList_->selectedIndex()));
    }
    else if (VLGuiChatLine* pLine = pChat_ ? pChat_->chatLine() : nullptr;
             pLine && pWidget == static_cast<VLGuiNotifyingWidget*>(pLine))
    {
        // Only a closed line hands the focus back: an empty line just opened keeps it.
        if (!pLine->hasText() && !pLine->isOpen())
            pOkButton_->gainFocus();
    }
}

// Claims just the key events that translate to the cancel command and returns false for others, or
// when there is no translator.
bool VLGuiOptionsMenu::processKeyEvent(const DevKeyEvent& event, bool& /*playSound*/)
{
    const GuiTranslator* pTranslator = menuShortcuts();
    std::int32_t command = 0;
    if (!pTranslator || !pTranslator->translate(event, &command) || command != CANCEL_COMMAND)
        return false;
    // The chat line has first claim on the command: if clearFocusedLine returns true, the menu
    // stays open. Without a chat, or when it returns false, the menu is cancelled.
    if (!pChat_ || !pChat_->clearFocusedLine())
        finish(CANCEL);
    return true;
}

// Ends the screen when the multiplayer game behind it is decided. The level is checked first,
// before the game data is read, and a missing score sheet counts as not decided. Repeated calls do
// no harm, as finish keeps the first exit code: a screen that already finished with OK does not
// become GAME_ENDED.
void VLGuiOptionsMenu::update()
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasLevel() || scenario.gameData().gameType() != VLLogGameType::MULTIPLAYER_GAME)
        return;
    const VLLogScoreSheet* pSheet = scenario.scoreSheet();
    if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        finish(GAME_ENDED);
}

// Characters are never claimed here; the screen acts on key events alone.
bool VLGuiOptionsMenu::processCharEvent(const DevCharEvent& /*event*/, bool& /*playSound*/)
{
    return false;
}
