#pragma once
// VLGuiIngame: a running battle as the screens see it. It builds the scenario's logical world and
// its scene on the in-game screen (VLGuiIngameScaffold), advances the simulation once a frame,
// pauses and resumes it, takes the requests that keys, icons and scripts raise (the battle
// contexts read and lower them; the battle never changes the screen itself), re-creates the
// computer wizards that the rules bring back, and tears everything down when it goes.
//
// The build runs as seven steps for a new battle (scaffold, planet, environment, an empty step,
// scenario, actions and conditions, overlay) and five for a restored one (the first four and the
// scenario's finishing step), as the current progress tracker's tasks when there is one and
// otherwise as ranges of the current progress reporter. A scenario that does not load stops the
// build there: a recoverable user error is reported and the main-menu request raised, and no
// rules, overlay or music are made.
//
// The frame, in order: the GUI manager's diagnostics (and the battle's read-out while they are
// shown); the cameras; while the application is active, unless paused ("in game options" /
// "override pause", read once a run, not 0 keeps it running): the kernel's clock, the scenario,
// the kernel's cycle and the queued wizards; the logic's network bookkeeping, paused or not; then
// the current camera under the domain of the tile below it; the battle cursor; the listener and
// the level sounds; the timed deletions. Pausing works in single-player and skirmish battles only.
//
// A multiplayer battle listens to the store's broker: a player who left is told in the overlay's
// messages, a lost session raises sessionLost, and a migrated host takes every gooey blob of races
// 1 to 8 away. Its overlay shows the store's chat history and the league of the store's records.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiConversationDescriptorI;
class VLGuiIngameImpl;
class VLGuiIngameOverlay;
class VLGuiIngameScaffold;
class VLGuiMultiplayerDataStore;
class VLLogCastOfCharacters;
class VLLogEntryExitPortal;
class VLLogGameData;
class VLLogScoreSheet;
class VLLogWizard;

class VLGuiIngame
{
public:
    // Copies the game data; builds a new battle, or rebuilds a saved one when restoring.
    VLGuiIngame(const VLLogGameData& gameData, VLLogCastOfCharacters& cast, VLLogScoreSheet& sheet, bool restoring);
    // A multiplayer battle: the store's cast and score sheet; the battle listens to the store's
    // broker and tells it that a game runs once built (and that none runs at teardown). The
    // store outlives the battle.
    VLGuiIngame(const VLLogGameData& gameData, VLGuiMultiplayerDataStore& store, bool restoring);
    ~VLGuiIngame();
    VLGuiIngame(const VLGuiIngame&) = delete;
    VLGuiIngame& operator=(const VLGuiIngame&) = delete;

    // Once a frame.
    void update();

    // The copy that fed the load, with the level, environment and battle scene recorded.
    const VLLogGameData& gameData() const;
    VLGuiIngameScaffold& ingameScaffold() const;
    // Null after the local wizard's death until rebuilt.
    VLGuiIngameOverlay* overlay() const;
    void createOverlay();
    // Lowers the local-wizard-dead flag and rebuilds the overlay.
    void restoreOverlay();
    // The battle scene drawn or not, the overlay told the same.
    void setOverlayVisible(bool visible);

    bool isScaffoldActive() const;
    // Also makes the logic's network bookkeeping due at once.
    void activateScaffold();
    // The background that the battle's environment set, in force again: the scene manager's
    // background is shared by every screen, and one without an environment of its own clears to
    // white. The battle contexts call it whenever the battle is shown again. The fog and the light
    // are the battle scene's own and stay as they are.
    void reinstateBackground();

    void togglePause();
    bool isPaused() const;
    void suspendResources();
    void resumeResources();

    // Requests: raised by one operation, lowered by whoever serves them.
    void requestMainMenu();
    bool mainMenuRequested() const;
    // Raising the next three also stores the countdown.
    void requestQuickSave(bool request);
    bool quickSaveRequested() const;
    void requestEscapeMenu(bool request);
    bool escapeMenuRequested() const;
    void requestPortmanteau(bool request);
    bool portmanteauRequested() const;
    void requestQuickLoad(bool request = true);
    bool quickLoadRequested() const;
    void requestDiplomacy(bool request);
    bool diplomacyRequested() const;
    // Chat modes 1, 2 and 3.
    void requestChat(std::int32_t mode);
    bool chatRequested() const;
    bool chatModeIs1() const;
    bool chatModeIs2() const;
    bool chatModeIs3() const;
    void clearChatRequest();
    // The chat request raised again in mode 2, as a screen that goes back to the chat asks.
    void reopenChat();
    void setScrollToDisplay(const SysPathName& path);
    bool scrollPending() const;
    SysPathName takeScrollToDisplay();

    // Conversations, from the scripts and the conversation icons. Setting deletes the one
    // pending and keeps the new one; taking lowers the request and hands it to the caller.
    void setPendingConversation(VLGuiConversationDescriptorI* pConversation);
    bool conversationPending() const;
    VLGuiConversationDescriptorI* takePendingConversation();
    // Forwarded to the overlay's conversation icons; without an overlay the conversation (taken
    // over) is deleted and nothing is removed.
    void addConversationIcon(VLGuiConversationDescriptorI* pConversation);
    void removeConversationIcon(std::string_view name);

    // Wizard deaths, as the actors' cursor targets report them. In a multiplayer battle the
    // local player's life goes through the broker to every player; a computer wizard's, on the
    // host only, likewise, and it comes back while its race has lives left.
    bool localWizardDead() const;
    void localWizardDied(VLLogWizard& wizard);
    void raceWizardDied(VLLogWizard& wizard);
    // Races whose wizard the next simulation step makes again.
    std::size_t respawnsPending() const;

    // Whether, and through which portal, the local wizard left the level.
    bool hasEnded() const;
    VLLogEntryExitPortal* exitPortal() const;
    void setLeftViaPortal(bool left);
    bool leftViaPortal() const;
    bool sessionLost() const;
    // Switched off when the battle is left for the game over menu of a decided network game.
    void setModeFlag(bool on);
    bool modeFlag() const;

    // The overlay's countdown into the scenario's game data (0 and 0 without a timer).
    void storeCountdown(const VLGuiIngameOverlay& overlay);
    void addLevelMusicChannels();
    void restartLevelSounds();
    // An edge scroller of the current camera's motion control on the in-game command group.
    void createEdgeScroller();
    bool lightingEnabled() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngame& battle);

private:
    std::unique_ptr<VLGuiIngameImpl> pImpl_;
};
