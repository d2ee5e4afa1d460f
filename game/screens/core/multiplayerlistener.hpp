#pragma once
// VLGuiMultiplayerListener: what hears of the multiplayer session through the message broker
// (VLGuiMessageBroker::addListener): a player that left, the session lost, the host migrated and,
// on the players that do not host, the start of the game. The chat line, the in-game screen and
// the multiplayer set-up screens implement it. A listener removes itself before it is deleted; it
// may remove itself, or others, while it is told.

#include <cstdint>

class NetPlayerInfo;

class VLGuiMultiplayerListener
{
public:
    virtual ~VLGuiMultiplayerListener() = default;

    // The leaving player, with the network's reason code and flag as they came.
    virtual void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag) = 0;
    virtual void sessionLost() = 0;
    virtual void hostMigrated() = 0;
    virtual void gameStarting() = 0;
};
