#pragma once
// VLGuiMenuScreen: what every menu screen shares. It shows one dialog of the dialog repository on
// a scaffold with a command group of its own (on top of the scaffold stack, so that it takes the
// input), builds the widgets and decorations that its screen asks for, and turns the player's
// choice into an exit code: once finished it stays finished, and the exit code holds from then.
//
// A question to the player is a popup of "Big_Message_Popup_Yes_Or_No" with the screen as its
// listener; while it is shown only the popup takes input. Once it has closed, the screen deletes
// it and hears its result through popupAnswered.
//
// A screen with keys of its own builds its scaffold on a key listener command group: the screen's
// key listener hears every key and character that no widget takes, until the screen goes.
//
// Destroying the screen deletes the popup, removes the screen as listener from every widget it
// listens to (the last registered first), deletes its buttons and then the scaffold, whose root
// takes the decorations with it.

#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class VLGuiAnimatedPushButton;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiKeyListener;
class VLGuiKeyListenerCommandGroup;
class VLGuiMessagePopup;
class VLGuiNotifyingWidget;

class VLGuiMenuScreen : public VLGuiWidgetListener
{
public:
    ~VLGuiMenuScreen() override;
    VLGuiMenuScreen(const VLGuiMenuScreen&) = delete;
    VLGuiMenuScreen& operator=(const VLGuiMenuScreen&) = delete;

    bool isFinished() const { return finished_; }
    // Meaningful once finished.
    int exitCode() const { return exitCode_; }
    // Null while no question is shown.
    const VLGuiMessagePopup* popup() const { return pPopup_.get(); }
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }

protected:
    explicit VLGuiMenuScreen(std::string_view dialogName);
    // The scaffold on a key listener command group that the listener hears.
    VLGuiMenuScreen(std::string_view dialogName, VLGuiKeyListener* pKeyListener);

    const VLGuiDialogData& dialog() const { return *pDialog_; }

    // The button of the item, on the scaffold; the screen deletes it before the scaffold.
    VLGuiAnimatedPushButton* addButton(std::string_view tag);
    // Decorations on the scaffold's root, which owns them.
    void addArt(std::string_view tag);
    VLGuiDialogText* addText(std::string_view tag, std::string_view text);
    void addWatchfulHead(std::string_view tag);

    // Registers the screen with the widget; the destructor removes it again.
    void listenTo(VLGuiNotifyingWidget* pWidget);

    void finish(int exitCode);

    // Shows the localised question.
    void askQuestion(std::uint32_t stringId);
    // Deletes the question on show, unanswered.
    void dropQuestion();
    // The command group of a screen made with a key listener; null otherwise.
    VLGuiKeyListenerCommandGroup* keyGroup() const { return pKeyGroup_; }
    // Shows the localised message in a "Big_Message_Popup" that deletes itself once its button
    // closed it; while it is up it has the input.
    static void tellPlayer(std::uint32_t stringId);
    // For widgetNotified: true when the notifier is the popup. Once the popup has closed it is
    // deleted and its result handed to popupAnswered.
    bool checkPopup(VLGuiNotifyingWidget* pWidget);
    // The button code that closed the question; the screen waits on unless it acts.
    virtual void popupAnswered(int /*result*/) {}

private:
    const VLGuiDialogData* pDialog_;
    // The scaffold owns the group; the listener leaves it before the scaffold goes.
    VLGuiKeyListener* pKeyListener_ = nullptr;
    VLGuiKeyListenerCommandGroup* pKeyGroup_ = nullptr;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
    std::vector<std::unique_ptr<VLGuiAnimatedPushButton>> buttons_;
    std::vector<VLGuiNotifyingWidget*> listenedTo_;
    bool finished_ = false;
    int exitCode_ = 0;
    std::unique_ptr<VLGuiMessagePopup> pPopup_;
};
