#pragma once
// NetMessageHandler: how the network layer reports to the game (the logic's message broker derives
// from it). Called on the game thread from NetNetwork::processMessages and the session operations.

#include <cstdint>
#include <iosfwd>

class NetPlayerInfo;

class NetMessageHandler
{
public:
    virtual ~NetMessageHandler();

    virtual void playerAdded(const NetPlayerInfo& player) = 0;
    // reason: 0 normal, 1 connection lost, 2 session terminated, 3 destroyed by the host.
    virtual void playerRemoved(const NetPlayerInfo& player, std::uint32_t reason, bool wasHost) = 0;
    virtual void hostMigrated() = 0;
    virtual void sessionLost() = 0;
    virtual void sessionsChanged() = 0;
    virtual void networkClosed() = 0;
    virtual void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) = 0;
    // A compound is about to leave with room bytes free: the handler may give bytes of its own, which
    // must stay valid until this call's caller has copied them. Answers false and gives nothing here.
    virtual bool fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room);

    friend std::ostream& operator<<(std::ostream& out, const NetMessageHandler& handler);
};
