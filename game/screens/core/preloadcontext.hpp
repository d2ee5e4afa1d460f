#pragma once
// VLGuiPreloadContext: the second context of every run. Building it reads "Data/Preload_Dialog.dat",
// shows its dialog "Preload_Screen" with the loading bar at 0 at once, and runs the global preload
// behind the bar; the screen goes when the constructor ends, unless a popup shows over it.
//
// What follows, once the preload is done, for a game no lobby launched: the studio's ident, the
// first of the films that lead to the main menu. A game that a lobby launched gets a multiplayer
// data store and completes its lobby start: when that failed, a popup of the dialog
// "Big_Message_Popup" says so (string 10495) over the preload screen, and when it closes the
// screen goes and the context finishes, for shutdown (the store deleted); otherwise the
// multiplayer options menu follows with the store, as host or client as the network says.
//
// A dialog file that was read but lacks a dialog its screens build (dialogcheck.hpp), checked once
// the file is read, ends the run instead: the message, the context finished for shutdown at once
// (nothing more shown, the films not played) and the application's exit code 1.

#include "game/screens/core/widgetlistener.hpp"

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiMessagePopup;
class VLGuiMultiplayerDataStore;
class VLGuiProgressDisplay;
class VLGuiScaffoldRoot;

class VLGuiPreloadContext : public GuiContext, public VLGuiWidgetListener
{
public:
    enum Result
    {
        PLAY_FILMS = 0,
        MULTIPLAYER_OPTIONS = 1,
        SHUT_DOWN = 2
    };

    VLGuiPreloadContext();
    ~VLGuiPreloadContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiPreloadContext"; }

    // Takes the bar.
    void runPreload(VLGuiProgressDisplay* pBar);
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    // Once the lobby failure popup has closed: it goes, and the context finishes for shutdown.
    void checkPopup();

    Result result() const { return result_; }
    // Null unless a failed lobby start shows it.
    const VLGuiMessagePopup* lobbyFailurePopup() const { return pLobbyFailurePopup_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPreloadContext& context);

private:
    // The preload screen, kept behind the lobby failure popup.
    std::unique_ptr<VLGuiScaffoldRoot> pScreen_;
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    bool finished_ = false;
    Result result_ = PLAY_FILMS;
    std::unique_ptr<VLGuiMessagePopup> pLobbyFailurePopup_;
};
