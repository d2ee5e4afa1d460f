#pragma once
// NetNetwork: the game's one entry to multiplayer play, over the session layer's peer: connections,
// session search, hosting and joining, the player list, receiving (processMessages, once per frame),
// sending at once or in compounds at a limited rate, pings, and the state dump. Every operation
// answers or records a NetError. Game thread only; the peer's reports arrive on its service thread
// and are queued.

#include "containers/string.hpp"
#include "network/error.hpp"
#include "network/playerinfo.hpp"

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

// How a start by a lobby went: none tried, host or connect call accepted, complete, failed.
enum class NetLobbyStart : std::int32_t
{
    NONE = 0,
    CONNECTING = 1,
    STARTED = 2,
    FAILED = 3
};

class DevTime;
class NetLobby;
class NetMessageHandler;
class NetNetworkImpl;

class NetNetwork
{
public:
    using PlayerId = std::uint32_t;
    using ConnectionOptions = std::pair<string, string>; // host name, port text

    static NetNetwork& instance();
    // The clock the network counts its seconds on; set before the first instance (tests).
    static void useClock(const DevTime& clock);

    std::vector<string> connections();
    NetError chooseConnection(std::uint32_t index);
    NetError initialiseConnection();
    bool isConnectionChosen() const;
    bool isConnectionInitialised() const;
    NetProtocol protocol() const;
    void setConnectionOptions(const ConnectionOptions& options);
    const ConnectionOptions& connectionOptions() const;

    NetError enumerateSessions();
    std::vector<string> sessionNames();
    NetError createGame(const string& sessionName, const string& playerName);
    NetError joinGame(std::uint32_t sessionIndex, const string& playerName);
    void closeSession();
    NetError shutdown();
    NetError enumeratePlayers();
    std::vector<NetPlayerInfo> players() const;
    string playerName(PlayerId id) const;
    double maximumPing() const;
    bool destroyPlayer(PlayerId id);
    bool isHost() const;
    bool isSessionOpen() const;
    PlayerId localPlayerId() const;
    NetError lastError() const;
    void allowNewPlayers(bool allow);

    void setMessageHandler(NetMessageHandler* pHandler);
    bool hasMessageHandler() const;
    NetError processMessages();

    NetError sendMessage(PlayerId to, const std::uint8_t* pBytes, std::uint32_t length);
    // mode 1: at once to every other player; otherwise into the current compound.
    NetError broadcastMessage(const std::uint8_t* pBytes, std::uint32_t length, int mode);
    void flushMessages();
    std::uint32_t maximumPacketsPerSecond() const;
    std::uint32_t maximumBytesPerSecond() const;
    NetError sendPing();
    void setPingsEnabled(bool enabled);
    bool pingsEnabled() const;

    // The first call checks whether a lobby launched the process and, if so, hosts or connects.
    bool isLobbiedGame() const;
    // Completes a lobby start (waits for the connection, records the session, gives the player's name).
    NetLobbyStart waitForLobbyStart();
    NetLobby* lobby() const;

    void print(std::ostream& out) const;
    string clockText() const;

    NetNetworkImpl& impl() { return *pImpl_; }

private:
    NetNetwork();
    ~NetNetwork();
    NetNetwork(const NetNetwork&) = delete;
    NetNetwork& operator=(const NetNetwork&) = delete;

    NetNetworkImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const NetNetwork& network);
