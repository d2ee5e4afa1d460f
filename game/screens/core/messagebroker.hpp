#pragma once
// VLGuiMessageBroker: the message broker of a network game. The network hands it every player
// event and every message; a logic message (first byte 0) goes to the logic's broker, kept while
// no battle runs (setGameRunning), and a GUI message (first byte 1, guimessages.hpp) keeps the
// multiplayer data stores of all peers in step, with the session host as the authority: the host
// assigns races, wizards and slots, answers requests and sends the whole data; the others ask for
// changes and apply what the host sends. The multiplayer data store makes it with itself and
// deletes it.
//
// The host is the network's (NetNetwork::isHost here, its player list for a sender) at the moment
// of each decision; nothing in a message names it. A received GUI message is checked, else
// dropped and counted (countDropped):
// - its exact length: 27 bytes for codes 0, 3, 7, 8; 5 for 1, 4, 9, 10; 426 for 2; 6 to 2,048
//   with a zero byte after the header for the texts 5 and 6;
// - its sender: 2, 4, 9, 10 only from the host; PLAYER_DATA from the host, or from a player for
//   its own record, of which only a lower livesRemaining is taken; the requests 3, 7, 8 on the host
//   only for the sender's own record, of which the host keeps isAI, lives and slot (elsewhere the
//   requests, and 1, are ignored; the host ignores START_GAME);
// - its fields: a record's race 0 to 8, wizardMesh below the general data's number of wizard
//   names, slot 0 to 8, preplayStatus 0 to 5, isAI 0 or 1, livesRemaining 0 to the lives setting's
//   maximum; the settings block within the ranges the store takes from the registry.
// Codes above 10 and first bytes other than 0 and 1 are ignored.
//
// The logic's broker is told which races each player drives (setRacesOfPlayer) at every change of
// the records and at the start of the game: a human player its record's race, the host also the
// races of the computer players. Chat texts and player names lose their control characters; the
// chat history keeps what was typed otherwise, to be shown as plain text. Searches for a free race
// stop after 8 steps and for a free wizard after the number of wizard names, keeping the value
// they started from. Listeners are told in the order they were added, from a copy of the set.
// Main thread only.

#include "game/logic/services/messagebroker.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string_view>

class VLGuiIngame;
class VLGuiMessageBrokerImpl;
class VLGuiMultiplayerDataStore;
class VLGuiMultiplayerListener;
class VLGuiMultiplayerPlayerData;

class VLGuiMessageBroker : public VLLogMessageBroker
{
public:
    using PlayerIds = ctl_vector<std::uint32_t>;

    // Registers with the network as its message handler and switches buffering on. The store is
    // not owned.
    explicit VLGuiMessageBroker(VLGuiMultiplayerDataStore* pDataStore);
    // Unregisters from the network.
    ~VLGuiMessageBroker() override;

    // A joining player gets a record with the lives setting; the host gives it a race, a wizard
    // and a slot and sends it and the whole data; a joining local player asks the host for it.
    void playerAdded(const NetPlayerInfo& player) override;
    // Listeners hear of it; while a battle runs the player's wizard dies on this computer; its
    // race loses every life; its record goes.
    void playerRemoved(const NetPlayerInfo& player, std::uint32_t reason, bool wasHost) override;
    void hostMigrated() override;
    void sessionLost() override;
    void sessionsChanged() override;
    // Every record and the chat history go.
    void networkClosed() override;
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override;
    // False while no battle runs; otherwise the logic broker's navigation-space packet.
    bool fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room) override;
    // While a battle runs, the in-game screen's overlay is built again for the local wizard that a
    // received message made or gave its spells.
    void playerWizardChanged() override;

    void addListener(VLGuiMultiplayerListener* pListener);
    void removeListener(VLGuiMultiplayerListener* pListener);

    // While a battle runs nothing is kept: messages are applied as they arrive.
    void setGameRunning(bool running, VLGuiIngame* pIngame);
    bool isGameRunning() const;
    // The in-game screen of the running battle, or null.
    VLGuiIngame* ingame() const;
    // The store whose players and settings the messages read and change.
    VLGuiMultiplayerDataStore* dataStore() const;
    // The session host's player id as the network names it; 0 when none.
    std::uint32_t hostId() const;

    // Sending, to every other player in the network's current compound; results are not looked at.
    // A player id that has no record sends nothing.
    void sendPlayerData(std::uint32_t playerId);
    void sendRequestAllMultiplayerData();
    // The records in ascending id order (at most 16) and the settings, with a new seed written
    // into the store's settings first.
    void sendAllMultiplayerData();
    void sendRequestChangePlayerData(const VLGuiMultiplayerPlayerData& record);
    // The host: closes the session to newcomers, sends START_GAME between two flushes and
    // restarts the simulation clock. The host's own listeners are not told.
    void sendStartGame();
    void sendRequestPreviousWizard(const VLGuiMultiplayerPlayerData& record);
    void sendRequestNextWizard(const VLGuiMultiplayerPlayerData& record);

    // The local player's record: on the host set, sent and notified; elsewhere asked of the host.
    void changeLocalPlayer(const VLGuiMultiplayerPlayerData& record);
    // preplayStatus 0 becomes 1 and 1 becomes 0; applied whatever the value.
    void toggleReady();
    // preplayStatus 2, 3, 4 and 5, each applied only when it changes.
    void markLocalPlayerInCharacterMenu();
    void markLocalPlayerInPortmanteau();
    void markLocalPlayerLoading();
    void markLocalPlayerLoaded();
    // Steps the player's wizard down or up, wrapping, to one that is available and that no other
    // player holds; remembers the direction.
    void selectPreviousWizard(std::uint32_t playerId);
    void selectNextWizard(std::uint32_t playerId);
    // Steps the player's race down or up (1 and 8 wrap), at least once, to one no other player holds.
    void selectPreviousRace(std::uint32_t playerId);
    void selectNextRace(std::uint32_t playerId);
    // A wizard's death, unless the game is timed: one life less for the local player's record (or
    // the first record of the race) and its race in the game data, sent as PLAYER_DATA at once.
    void localPlayerLostLife();
    void raceLostLife(std::uint32_t race);
    // Whether the wizard of the index is available: its name + "_available" among the global
    // variables holds 1.
    static bool isWizardAvailable(std::size_t wizardIndex);
    // Moves the local player's wizard on, the way last used, when it is not available.
    void checkLocalWizardAvailable();

    // The host's set-up screens. Slots are 0 to 7; others change nothing.
    void addAIPlayer(std::size_t slot);
    void openSlotWithAIPlayer(std::size_t slot);
    void openSlot(std::size_t slot);
    void closeSlot(std::size_t slot);
    // Closes the player's slot; a computer player's record goes, a human player is dropped from
    // the session (its record goes when the network reports it gone).
    void removePlayer(std::uint32_t playerId);
    // Unless a battle runs, newcomers are let in while the open slots outnumber the records.
    void updateAllowNewPlayers();

    // Chat. Each send needs canChat and is true when the network took the message for at least
    // one addressee; then the text, cut to what a message carries, joins the local chat history
    // once, under the local player (sendSystemChatToPlayer: as a system line, and only when show).
    bool canChat() const;
    bool sendChatToAll(const string& text);
    bool sendChatToPlayer(std::uint32_t playerId, const string& text);
    bool sendChatToPlayers(const PlayerIds& playerIds, const string& text);
    bool sendSystemChatToPlayer(std::uint32_t playerId, const string& text, bool show);
    // A local system line only.
    void showSystemChat(const string& text);

    // The host's end of a timed game: every player paused, every named race's score sent, then
    // END_TIMED_GAME, which ends the game by the scores everywhere, here too.
    void endTimedGame();
    void broadcastPauseGame();
    void sendAllRaceScores();
    void broadcastEndTimedGame();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMessageBroker& broker);

private:
    void receivePlayerData(std::uint32_t sender, const VLGuiMultiplayerPlayerData& record, bool fromHost);
    void receiveAllMultiplayerData(const std::uint8_t* pBytes, std::uint32_t length);
    void receiveRequestChangePlayerData(std::uint32_t sender, const VLGuiMultiplayerPlayerData& record);
    void receiveRequestWizard(std::uint32_t sender, const VLGuiMultiplayerPlayerData& record, bool upward);
    void receiveStartGame();
    void endGameByScores();
    // The record that a request of the sender may change on the host, with its isAI, lives and
    // slot kept; false when the request is not the sender's own.
    bool requestedRecord(std::uint32_t sender, const VLGuiMultiplayerPlayerData& request,
                         VLGuiMultiplayerPlayerData* pRecord) const;
    void applyOnHost(const VLGuiMultiplayerPlayerData& record);
    void chooseRaceAndWizard(VLGuiMultiplayerPlayerData& record) const;
    void chooseSlot(VLGuiMultiplayerPlayerData& record) const;
    void selectWizard(std::uint32_t playerId, bool upward);
    void selectRace(std::uint32_t playerId, bool upward);
    void setLocalPreplayStatus(std::uint32_t status);
    void loseLife(VLGuiMultiplayerPlayerData record);
    bool sendChat(const PlayerIds* pPlayerIds, std::uint32_t code, const string& text, bool addLocally);
    void addChatLine(std::uint32_t sender, std::string_view text);
    // The races each player drives, told to the logic's broker.
    void tellRacesOfPlayers();
    void refreshHostId();
    void broadcast(const std::uint8_t* pBytes, std::size_t length);
    // A message of the header alone; flushed: sent at once, after what was queued before it.
    void broadcastHeader(std::uint32_t code, bool flushed);
    void notifyStore();
    // Each listener of a copy of the set taken first.
    void tellListeners(const std::function<void(VLGuiMultiplayerListener*)>& call);

    VLGuiMessageBrokerImpl* pImpl_;
};
