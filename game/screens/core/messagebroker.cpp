#include "game/screens/core/messagebroker.hpp"

#include "network/network.hpp"

VLGuiMessageBroker::VLGuiMessageBroker(VLGuiMultiplayerDataStore* pDataStore) : pDataStore_(pDataStore)
{
    NetNetwork::instance().setMessageHandler(this);
    setBuffering(true);
}

VLGuiMessageBroker::~VLGuiMessageBroker()
{
    NetNetwork::instance().setMessageHandler(nullptr);
}

void VLGuiMessageBroker::playerAdded(const NetPlayerInfo&) {}
void VLGuiMessageBroker::playerRemoved(const NetPlayerInfo&, std::uint32_t, bool) {}
void VLGuiMessageBroker::hostMigrated() {}
void VLGuiMessageBroker::sessionLost() {}
void VLGuiMessageBroker::sessionsChanged() {}
void VLGuiMessageBroker::networkClosed() {}

void VLGuiMessageBroker::messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length)
{
    if (pBytes && length > 0 && pBytes[0] == 0)
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
}

bool VLGuiMessageBroker::fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room)
{
    return gameRunning_ && VLLogMessageBroker::fillBandwidth(ppBytes, pLength, room);
}

void VLGuiMessageBroker::setGameRunning(bool running, VLGuiIngame* pIngame)
{
    gameRunning_ = running;
    pIngame_ = pIngame;
    setBuffering(!running);
}
