#pragma once
// The state of NetNetwork and its operations (connections, receiving, sending, sessions).

#include "network/connectiondata.hpp"
#include "network/error.hpp"
#include "network/icompoundmessage.hpp"
#include "network/isession.hpp"
#include "network/lobby.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "platform/session/lobby.hpp"
#include "platform/session/session.hpp"
#include "simulation/timesources.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// An auto-reset event: each wait consumes one signal.
class NetEvent
{
public:
    void set();
    void clear();
    bool wait(std::chrono::milliseconds limit); // false after the limit

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};

// One received message or record of the layer's own. Records of the layer's own have sender 0 and
// the handle ownRecord, and their bytes are owned by the record.
struct NetReceiveRecord
{
    static constexpr platform::session::BufferHandle ownRecord = ~platform::session::BufferHandle(0);
    std::uint32_t sender = 0;
    const std::uint8_t* pData = nullptr;
    std::uint32_t length = 0;
    platform::session::BufferHandle handle = 0;
    std::vector<std::uint8_t> own;
};

// What the program registers with the lobbies, from "appguid.ini" of the current directory (or the
// packed archive), with the current directory as path and current directory.
struct NetRegistration
{
    string applicationName;
    string fileName;
    string commandLine;
    string path;
    string currentDirectory;
    string description;
    NetGuid guid;
};

// Reads "appguid.ini"; its "maxbytespersecond" replaces *pMaxBytesPerSecond.
NetRegistration netReadRegistration(std::uint32_t* pMaxBytesPerSecond);

// The send-flags word from the registry values "send async", "send guaranteed", "send complete"
// of section "network" (local machine); written messages go to the diagnostics.
std::uint32_t netReadSendFlags();

class NetNetworkImpl
{
public:
    using PlayerId = std::uint32_t;
    explicit NetNetworkImpl(const DevTime& clock);
    ~NetNetworkImpl();

    // Connections (session interface).
    std::vector<string> connections();
    NetError chooseConnection(std::uint32_t index);
    NetError initialiseConnection();
    NetError createDirectPlay();

    // Receiving.
    NetError processMessages();
    void dispatch(PlayerId sender, const std::uint8_t* pBytes, std::uint32_t length);
    platform::session::Result onMessage(platform::session::MessageId id, void* pMessage);

    // Sending.
    NetError sendMessage(PlayerId to, const std::uint8_t* pBytes, std::uint32_t length);
    NetError broadcastMessage(const std::uint8_t* pBytes, std::uint32_t length, int mode);
    void flushMessages();
    void flushCompounds();
    NetError sendPing();
    void readSendLimits();

    // Sessions.
    NetError enumerateSessions();
    std::vector<string> sessionNames();
    NetError createGame(const string& sessionName, const string& playerName);
    NetError joinGame(std::uint32_t index, const string& playerName);
    void closeSession();
    NetError shutdown();
    void shutdownDirectPlay();
    NetError enumeratePlayers();
    void cancelSearch();

    // Lobbies.
    void createLobbyInterfaces();
    void registerWithLobbies();
    bool lobbiedSessionFlags();
    bool isLobbiedGame();
    NetLobbyStart waitForLobbyStart();

    double now() const { return clock_.time(); }
    void diagnostic(const char* pText) const;
    void print(std::ostream& out) const;
    string clockText() const;
    std::vector<NetPlayerInfo> players() const;
    double maximumPing() const;
    string playerName(PlayerId id) const;

    // State, in the order of the dump's groups.
    bool asynchronousSearch_ = true;
    NetNetwork::ConnectionOptions options_;
    std::unique_ptr<platform::session::Peer> pPeer_;
    bool connectionsEnumerated_ = false;
    std::vector<string> connectionNames_;
    std::vector<std::unique_ptr<NetConnectionData>> connectionRecords_;
    bool connectionInitialised_ = false;
    NetError lastError_ = NetError::OK;
    NetProtocol protocol_ = NetProtocol::OTHER;
    std::uint32_t chosenIndex_ = 0;
    std::shared_ptr<platform::session::Address> pDeviceAddress_;
    std::shared_ptr<platform::session::Address> pHostAddress_;
    NetGuid applicationGuid_;
    std::atomic<platform::session::AsyncHandle> searchHandle_{0};
    NetRegistration registration_;
    std::unique_ptr<platform::session::LegacyLobby> pLegacyLobby_;
    std::unique_ptr<platform::session::LobbiedApplication> pLobbiedApplication_;
    platform::session::LobbyConnection hLobbyLaunchedConnection_ = 0;
    std::unique_ptr<platform::session::ConnectionSettings> pLobbySettings_;
    NetLobbyStart lobbyStart_ = NetLobbyStart::NONE;
    bool lobbyChecked_ = false;
    std::unique_ptr<NetLobby> pLobby_;
    bool lobbyAware_ = false;
    bool lobbiedGame_ = false;
    bool sessionOpened_ = false;
    bool playerCreated_ = false;
    std::atomic<bool> isHost_{false};
    bool migrateHost_ = true;
    bool connectionChosen_ = false;
    std::vector<std::unique_ptr<NetISession>> sessions_;
    std::atomic<PlayerId> dpid_{0};
    platform::session::Caps caps_;
    std::atomic<bool> allowNewPlayers_{true};
    std::vector<NetPlayerInfo> players_;
    NetMessageHandler* pHandler_ = nullptr;
    std::uint32_t sentBytes_ = 0;
    std::uint32_t sentPackets_ = 0;
    std::uint32_t receivedBytes_ = 0;
    std::uint32_t receivedPackets_ = 0;
    std::uint32_t clientBytes_ = 0;
    std::uint32_t clientPackets_ = 0;
    PhysOffsetTimeSource clock_;
    std::uint32_t maxPacketsPerSecond_ = 10;
    std::uint32_t maxBytesPerSecond_ = 1024;
    double lastSendTime_ = 0.0;
    double sendInterval_ = 0.05;
    bool pingsOn_ = true;
    double lastPingTime_ = -200.0;
    std::deque<std::unique_ptr<NetICompoundMessage>> outstanding_;
    std::unique_ptr<NetICompoundMessage> pCurrent_;
    std::atomic<bool> searching_{false};
    double sessionsClearedTime_ = 0.0;

    mutable std::recursive_mutex queueLock_;
    mutable std::recursive_mutex sessionLock_;
    mutable std::recursive_mutex playerLock_;
    NetEvent connectComplete_;
    std::atomic<platform::session::Result> connectResult_{0};
    NetEvent playerCreatedEvent_;

    std::deque<NetReceiveRecord> queue_; // grows past 200 records rather than losing any
    // This computer's pings that each player has not answered yet (their times, the last 8), and the
    // answers dropped: a second answer to one ping, or one to a ping never sent to that player.
    std::map<PlayerId, std::deque<double>> unansweredPings_;
    std::uint32_t droppedPingAnswers_ = 0;

private:
    void queueRecord(std::vector<std::uint8_t> bytes);
    void queueRecord(std::uint8_t kind, std::uint32_t value);
    void queueRecord(std::uint8_t kind, std::uint32_t id, std::uint32_t reason);
    void handleOwnPacket(PlayerId sender, const std::uint8_t* pBytes, std::uint32_t length);
    bool readPlayer(PlayerId id, NetPlayerInfo* pInfo);
    void fillCompound(NetICompoundMessage& compound);
    NetError sendCompound(NetICompoundMessage& compound);
    NetError setPlayerName(const string& name);
    void checkForLobbyStart();
    bool checkLegacyLobby();
    void failLobbyStart(NetError error);
    void tellLegacyLobby(std::uint32_t value);
    NetError giveLobbyPlayerName(const string& name);
    bool sessionFlags();
    std::chrono::milliseconds waitLimit() const;
    void restartPeer();
};
