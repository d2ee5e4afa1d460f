#pragma once
// VLGuiOptionsMenu: the frame that the four option tabs share on the dialog "Options_Menu": the
// title (string 10449), the watchful head, the background, the tab list, Cancel and OK, the notice
// (string 10476 in "Big_Message_Popup") shown on OK when an option that takes effect at the next
// start has changed, and the cancel key (command 1 of the keyboard translator "MenuShortcuts").
//
// Exit codes: 0 Cancel (also the cancel key), 1 OK, 2 another tab chosen (the navigator already
// knows which), 3 the running network game was decided while the screen was shown. OK and
// choosing a tab store the controls' values into the navigator's record first; nothing reaches
// the options before the context writes it.
//
// Over a network game (made with the session's store) the frame also shows the session's chat
// ("Messages") in the state the screen before left it; a closed chat line hands the focus to OK,
// and the cancel key only closes a focused chat line.
//
// A tab builds, in its constructor: its labels, addTabList, its controls, then addButtons. Its
// lists and sliders are made through addChoiceList and addNumberSlider, which read the option's
// allowed values and the record; the frame owns them and deletes them before the buttons and
// the scaffold.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/frontend/menuscreen.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"

#include "gui/updateresponder.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class GuiTranslator;
class VLGuiListBox;
class VLGuiMessagePopup;
class VLGuiSessionChat;
class VLGuiMultiplayerDataStore;
class VLGuiValueSlider;

class VLGuiOptionsMenu : public VLGuiMenuScreen, public VLGuiKeyListener, public GuiUpdateResponder
{
public:
    enum ExitCode
    {
        CANCEL = 0,
        OK = 1,
        OTHER_TAB = 2,
        GAME_ENDED = 3
    };

    ~VLGuiOptionsMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;
    // Finishes with GAME_ENDED once a network game in progress is decided.
    void update() override;

    // Writes each control's value into the record.
    virtual void storeValues() = 0;

    VLGuiAnimatedPushButton& okButton() const { return *pOkButton_; }
    VLGuiAnimatedPushButton& cancelButton() const { return *pCancelButton_; }
    VLGuiListBox& tabList() const { return *pTabList_; }
    // Null while no notice is shown.
    const VLGuiMessagePopup* notice() const { return pNotice_.get(); }
    // Null outside a network game.
    VLGuiSessionChat* chat() const { return pChat_.get(); }

protected:
    // With the store of a network game in progress, or null.
    VLGuiOptionsMenu(int tab, VLGuiOptionsMenuNavigator::Record& record, VLGuiMultiplayerDataStore* pStore);

    VLGuiOptionsMenuNavigator::Record& record() const { return record_; }

    // The tab list with the screen's tab selected.
    void addTabList();
    // Cancel, then OK; then, over a network game, the chat.
    void addButtons();
    VLGuiDialogText* addLabel(std::string_view tag, std::uint32_t stringId);

    // The option's choices in choice order, by their texts, the record's choice selected.
    VLGuiListBox* addChoiceList(std::string_view tag, int optionId);
    // Within the option's minimum and maximum, set to the record's value, without its value label.
    VLGuiValueSlider* addNumberSlider(std::string_view tag, int optionId);
    // A slider with other limits (the lights, lowered to the device's).
    VLGuiValueSlider* addSlider(std::string_view tag, int minimum, int maximum, std::int32_t value);
    // The screen hears the control.
    void hear(VLGuiNotifyingWidget* pWidget);

    // The value of the option's selected entry (the text of its value column as a number).
    static std::int32_t choiceValue(int optionId, std::size_t choice);
    // The minimum, maximum and default of a number option; 0 for those its entry lacks.
    static std::int32_t rangeValue(int optionId, std::size_t index);
    static std::int32_t defaultValue(int optionId) { return rangeValue(optionId, 2); }

private:
    int tab_;
    VLGuiOptionsMenuNavigator::Record& record_;
    VLGuiAnimatedPushButton* pOkButton_ = nullptr;
    VLGuiAnimatedPushButton* pCancelButton_ = nullptr;
    VLGuiListBox* pTabList_ = nullptr;
    std::vector<std::unique_ptr<VLGuiNotifyingWidget>> controls_;
    std::vector<VLGuiNotifyingWidget*> heard_;
    std::unique_ptr<VLGuiMessagePopup> pNotice_;
    VLGuiMultiplayerDataStore* pStore_;
    std::unique_ptr<VLGuiSessionChat> pChat_;
};
