/*
 * Gives the game a single network object whose calls are passed on to one implementation object.
 * Most methods forward directly or read and write a field there, so the rules for sessions,
 * messages and lobby starts are kept in the implementation. The object is built on first use with
 * whichever clock is set at that moment.
 */
#include "network/network.hpp"

#include "devices/time.hpp"
#include "network/impl/networkimpl.hpp"

#include <ostream>

namespace
{
// Null means that the constructor falls back to DevTime::instance().
const DevTime* pClock = nullptr;
} // namespace

// Has an effect only before the first call of instance(), because the constructor reads the
// pointer once. Only the address is kept, so the clock must outlive its use by the network.
void NetNetwork::useClock(const DevTime& clock) { pClock = &clock; }

NetNetwork& NetNetwork::instance()
{
    // Built on the first call and destroyed at program exit; the language makes this first
    // construction safe between threads.
    static NetNetwork network;
    return network;
}

NetNetwork::NetNetwork() : pImpl_(new NetNetworkImpl(pClock ? *pClock : DevTime::instance())) {}

NetNetwork::~NetNetwork() { delete pImpl_; }

std::vector<string> NetNetwork::connections() { return pImpl_->connections(); }
NetError NetNetwork::chooseConnection(std::uint32_t index) { return pImpl_->chooseConnection(index); }
NetError NetNetwork::initialiseConnection() { return pImpl_->initialiseConnection(); }
bool NetNetwork::isConnectionChosen() const { return pImpl_->connectionChosen_; }
bool NetNetwork::isConnectionInitialised() const { return pImpl_->connectionInitialised_; }
NetProtocol NetNetwork::protocol() const { return pImpl_->protocol_; }
// The second option is the port text that the legacy lobby check reads, so set it before the first
// isLobbiedGame call.
void NetNetwork::setConnectionOptions(const ConnectionOptions& options) { pImpl_->options_ = options; }
const NetNetwork::ConnectionOptions& NetNetwork::connectionOptions() const { return pImpl_->options_; }

NetError NetNetwork::enumerateSessions() { return pImpl_->enumerateSessions(); }
std::vector<string> NetNetwork::sessionNames() { return pImpl_->sessionNames(); }
NetError NetNetwork::createGame(const string& sessionName, const string& playerName)
{
    return pImpl_->createGame(sessionName, playerName);
}
NetError NetNetwork::joinGame(std::uint32_t sessionIndex, const string& playerName)
{
    return pImpl_->joinGame(sessionIndex, playerName);
}
void NetNetwork::closeSession() { pImpl_->closeSession(); }
NetError NetNetwork::shutdown() { return pImpl_->shutdown(); }
NetError NetNetwork::enumeratePlayers() { return pImpl_->enumeratePlayers(); }
std::vector<NetPlayerInfo> NetNetwork::players() const { return pImpl_->players(); }
string NetNetwork::playerName(PlayerId id) const { return pImpl_->playerName(id); }
double NetNetwork::maximumPing() const { return pImpl_->maximumPing(); }
bool NetNetwork::destroyPlayer(PlayerId id)
{
    // Answers false without a peer, and for any result other than exactly 0.
    return pImpl_->pPeer_ && pImpl_->pPeer_->destroyPeer(id, nullptr, 0, 0) == 0;
}
bool NetNetwork::isHost() const { return pImpl_->isHost_; }
bool NetNetwork::isSessionOpen() const { return pImpl_->sessionOpened_; }
NetNetwork::PlayerId NetNetwork::localPlayerId() const { return pImpl_->dpid_; }
NetError NetNetwork::lastError() const { return pImpl_->lastError_; }
void NetNetwork::allowNewPlayers(bool allow)
{
    pImpl_->allowNewPlayers_ = allow;
    pImpl_->diagnostic(allow ? "New players are allowed to join the session.\n"
                             : "New players are blocked from joining the session.\n");
}

// Only the pointer is stored, so the handler must stay alive until another one or null is set.
void NetNetwork::setMessageHandler(NetMessageHandler* pHandler) { pImpl_->pHandler_ = pHandler; }
bool NetNetwork::hasMessageHandler() const { return pImpl_->pHandler_ != nullptr; }
NetError NetNetwork::processMessages() { return pImpl_->processMessages(); }

NetError NetNetwork::sendMessage(PlayerId to, const std::uint8_t* pBytes, std::uint32_t length)
{
    return pImpl_->sendMessage(to, pBytes, length);
}
NetError NetNetwork::broadcastMessage(const std::uint8_t* pBytes, std::uint32_t length, int mode)
{
    return pImpl_->broadcastMessage(pBytes, length, mode);
}
void NetNetwork::flushMessages() { pImpl_->flushMessages(); }
std::uint32_t NetNetwork::maximumPacketsPerSecond() const { return pImpl_->maxPacketsPerSecond_; }
std::uint32_t NetNetwork::maximumBytesPerSecond() const { return pImpl_->maxBytesPerSecond_; }
NetError NetNetwork::sendPing() { return pImpl_->sendPing(); }
void NetNetwork::setPingsEnabled(bool enabled) { pImpl_->pingsOn_ = enabled; }
bool NetNetwork::pingsEnabled() const { return pImpl_->pingsOn_; }

// Const here, yet the first call may run the whole lobby check and start hosting or connecting.
// Call it before waitForLobbyStart, which waits only for a start already under way.
bool NetNetwork::isLobbiedGame() const { return pImpl_->isLobbiedGame(); }
NetLobbyStart NetNetwork::waitForLobbyStart() { return pImpl_->waitForLobbyStart(); }
// Null until a lobby start has created it. The network keeps ownership, so callers must not delete
// it.
NetLobby* NetNetwork::lobby() const { return pImpl_->pLobby_.get(); }

void NetNetwork::print(std::ostream& out) const { pImpl_->print(out); }
string NetNetwork::clockText() const { return pImpl_->clockText(); }

// Goes through the public print method, so the operator needs no access to pImpl_.
std::ostream& operator<<(std::ostream& out, const NetNetwork& network)
{
    network.print(out);
    return out;
}
