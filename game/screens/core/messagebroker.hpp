#pragma once
// VLGuiMessageBroker: the concrete message broker of a network game. It registers itself as the
// network's message handler and keeps logic messages while no battle runs; the in-game screen
// switches that off when the battle starts (setGameRunning). Logic messages (first byte 0) go to
// the logic's broker; navigation-space packets are offered only while a battle runs.
//
// The multiplayer data store makes it with itself and deletes it. The player and session callbacks
// and the game screens' own messages (first byte 1, guimessages.hpp) are not answered yet: here
// they change nothing.

#include "game/logic/services/messagebroker.hpp"

class VLGuiIngame;
class VLGuiMultiplayerDataStore;

class VLGuiMessageBroker : public VLLogMessageBroker
{
public:
    // Registers with NetNetwork and switches buffering on. The store is not owned.
    explicit VLGuiMessageBroker(VLGuiMultiplayerDataStore* pDataStore);
    // Unregisters from NetNetwork.
    ~VLGuiMessageBroker() override;

    void playerAdded(const NetPlayerInfo& player) override;
    void playerRemoved(const NetPlayerInfo& player, std::uint32_t reason, bool wasHost) override;
    void hostMigrated() override;
    void sessionLost() override;
    void sessionsChanged() override;
    void networkClosed() override;
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override;
    // False while no battle runs; otherwise the logic broker's navigation-space packet.
    bool fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room) override;

    // While a battle runs nothing is kept: messages are applied as they arrive.
    void setGameRunning(bool running, VLGuiIngame* pIngame);
    bool isGameRunning() const { return gameRunning_; }
    // The in-game screen of the running battle, or null.
    VLGuiIngame* ingame() const { return pIngame_; }
    // The store whose players and settings the messages read and change.
    VLGuiMultiplayerDataStore* dataStore() const { return pDataStore_; }

private:
    VLGuiMultiplayerDataStore* pDataStore_;
    VLGuiIngame* pIngame_ = nullptr;
    bool gameRunning_ = false;
};
