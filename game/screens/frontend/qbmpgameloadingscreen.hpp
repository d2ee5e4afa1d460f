#pragma once
// VLGuiQBMPGameLoadingScreen: the loading screen of a multiplayer quick battle, on the dialog
// "Quick_Battle_Multiplayer_Game_Loading_Screen_Odd" or "_Even" by the number of human players.
// Made, it tells the session that the local player is loading, builds the battle from the store
// (one race entry per player in id order: on the host the computer players are AI with their
// wizard's class, elsewhere AI_REMOTE; the local human PC with its class, other humans
// PC_REMOTE), the local race's default victory rule added, and tells the session that the local
// player has loaded.
//
// Then it waits until every human player's status in the store (which only the host's records
// set) is loaded: one slot per human player in id order, the others cleared. The wait has no time
// limit; a player who leaves the session stops counting once the broker has removed his record.
// While it waits it shows the session's chat, with a line for each player who leaves. Exit 0
// everybody loaded; exit 1 the popup of a lost session or a migrated host closed, the network
// shut down. Command 1 of "MenuShortcuts" is taken and only clears a focused chat line.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"

#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>

class BaseProgressReporter;
class DevTime;
class GuiTranslator;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiIngame;
class VLGuiKeyListenerCommandGroup;
class VLGuiLoadingProgressIndicator;
class VLGuiLoadingScreenPlayerSlot;
class VLGuiMultiplayerDataStore;
class VLGuiSessionChat;
class VLGuiSessionPopup;

class VLGuiQBMPGameLoadingScreen : public VLGuiWidgetListener, public VLGuiKeyListener
{
public:
    enum ExitCode
    {
        ALL_LOADED = 0,
        ABANDONED = 1
    };
    static constexpr std::size_t nSlots = 8;

    // The store is not owned; the popup's timeout reads the given clock.
    explicit VLGuiQBMPGameLoadingScreen(VLGuiMultiplayerDataStore& store, const DevTime* pClock = nullptr);
    ~VLGuiQBMPGameLoadingScreen() override;
    VLGuiQBMPGameLoadingScreen(const VLGuiQBMPGameLoadingScreen&) = delete;
    VLGuiQBMPGameLoadingScreen& operator=(const VLGuiQBMPGameLoadingScreen&) = delete;

    // Checks the players first.
    bool isFinished();
    int exitCode() const { return exitCode_; }
    // The battle, handed over; null once taken.
    std::unique_ptr<VLGuiIngame> releaseIngame();

    void checkAllLoaded();
    bool allHumansLoaded() const;
    void refreshSlots();

    // The store changed, or the popup closed.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent&, bool&) override { return false; }

    const string& dialogName() const { return dialogName_; }
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }
    // Whether it waited: the slots exist only then.
    bool waited() const { return waited_; }
    VLGuiLoadingScreenPlayerSlot& slot(std::size_t i) const { return *slots_[i]; }
    const VLGuiDialogText& loadingText() const { return *pLoadingText_; }
    VLGuiSessionPopup& sessionPopup() const { return *pSession_; }
    // Null unless it waited.
    VLGuiSessionChat* chat() const { return pChat_.get(); }
    VLGuiIngame* ingame() const { return pIngame_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameLoadingScreen& screen);

private:
    void load();
    void finish(int exitCode);

    VLGuiMultiplayerDataStore* pStore_;
    string dialogName_;
    const VLGuiDialogData* pDialog_ = nullptr;
    VLGuiKeyListenerCommandGroup* pCommandGroup_ = nullptr;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
    VLGuiDialogText* pLoadingText_ = nullptr;
    std::unique_ptr<VLGuiLoadingProgressIndicator> pIndicator_;
    BaseProgressReporter* pPreviousReporter_ = nullptr;
    std::unique_ptr<VLGuiIngame> pIngame_;
    std::unique_ptr<VLGuiSessionChat> pChat_;
    std::unique_ptr<VLGuiSessionPopup> pSession_;
    std::array<std::unique_ptr<VLGuiLoadingScreenPlayerSlot>, nSlots> slots_;
    bool waited_ = false;
    bool listening_ = false;
    bool finished_ = false;
    int exitCode_ = ALL_LOADED;
    const GuiTranslator* pShortcuts_ = nullptr;
    bool shortcutsTaken_ = false;
};
