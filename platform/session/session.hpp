#pragma once
// Peer-to-peer game sessions, in place of the multiplayer library's peer interface: one peer object per
// program, hosting or joining a session of up to 16 players, with host search, host migration and
// guaranteed or unguaranteed messages.
//
// Promises, in the words of the network code that calls it:
// - Calls and reports keep the library's shape: results are 32-bit codes (negative fails), the second
//   call of a "two-call" query fills what the first (with a null output) sized, and every report goes
//   to the handler given to initialize, on one service thread of the peer that holds no lock of the
//   layer's while the handler runs (so the handler may call the peer, getPeerInfo included).
// - Every player has one id, the same at every peer, never 0; ids count up from a random base in
//   [1, 2^31), so 0 stays free for records that the network code makes itself.
// - Full mesh over ENet: every member has its own link to every other. Guaranteed sends are reliable
//   and ordered per pair of players; the others are unreliable. The sender of a received message is
//   the player at the other end of its link, never a field of the message. A send to one's own id
//   comes back as a receive report. Messages carry at most 2,048 bytes; a longer one that arrives is
//   dropped.
// - Per player, reports keep their order: createPlayer before that player's first receive, its last
//   receive before its destroyPlayer.
// - Joining: the host's indicateConnect report may refuse (any negative answer, which the joiner gets
//   back in its connectComplete); a refused joiner is announced to no one. The joiner links to every
//   member; it gets createPlayer for itself and every member, then connectComplete {0}, once every link
//   is up, else a negative connectComplete after the link time-out. A member accepts a link only from a
//   peer the current host announced, at the address the host saw.
// - When the host goes from a session hosted with sessionMigrateHost, every survivor picks the lowest
//   remaining id and reports destroyPlayer (old host; reason 1 after a close, 2 after a lost link) and
//   then hostMigrate; the new host admits joiners and answers searches for the same instance. Without
//   the flag the survivors get terminateSession {hostTerminatedSession} or {connectionLost}.
//   destroyPeer (host only) gives the removed peer terminateSession {hostTerminatedSession} and the
//   others destroyPlayer (id, 4). Every player list changes only on the host's word, so all agree:
//   the host removes a member whose link to it closes (reason 1 after a close, else 2) and tells the
//   others; a member's link to another member that closes, whatever its leave code, is reported to
//   the host and that member stays listed until the host's word. Of a reported link the host removes
//   the member at the other end when its own link to it is gone too, the later joiner of the two when
//   both ends report it, and else, after the link time-out while the other still answers, the
//   reporter (reason 2 each). A local close reports nothing to its own handler.
// - Addresses: the provider, "hostname" (a char16_t string, its byte length counting the terminator)
//   and "port" (32-bit). A host listens on its device address (empty hostname: every interface; port
//   0: the first free port of the session port range); connect binds a free port of that range (else
//   any) whatever the device address names. Searches and their answers travel on the peer's own
//   socket, so one address serves search and connect. A search with an empty hostname asks the LAN by
//   broadcast; port 0 asks every port of the range. A host answers only searches for its application
//   GUID; connect with a zero instance GUID joins whatever session of that application the address has.
// - Loopback only: with VELMORA2_NET_LOOPBACK set (not empty, not "0"), every socket binds to
//   127.0.0.1, a LAN search is unicast to 127.0.0.1 over the port range, and any send, connect, answer
//   or link to another address (named by a caller or by a peer's member list) is refused.
// - A received buffer stays valid until returnBuffer, also after close (until the peer is destroyed).
// - initialize works again after close. close must not be called from inside the handler.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::session
{

struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    bool isZero() const;
    friend bool operator==(const Guid&, const Guid&) = default;
};

// The service providers the network code knows by GUID.
inline constexpr Guid providerTcpip{0xEBFE7BA0, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
inline constexpr Guid providerIpx{0x53934290, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
inline constexpr Guid providerModem{0x6D4A3650, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
inline constexpr Guid providerSerial{0x743B5D60, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};

using Result = std::int32_t;
using PlayerId = std::uint32_t;
using AsyncHandle = std::uint32_t; // 0 is never a handle
using BufferHandle = std::uintptr_t;

inline constexpr Result toResult(std::uint32_t code) { return static_cast<Result>(code); }

// Result codes the network code names, with the library's values.
namespace result
{
inline constexpr Result ok = 0;
inline constexpr Result successPending = toResult(0x0015800E);
inline constexpr Result pending = toResult(0x8000000A);
inline constexpr Result bufferTooSmall = toResult(0x80158100);
inline constexpr Result cantCreatePlayer = toResult(0x80158130);
inline constexpr Result connectionLost = toResult(0x80158160);
inline constexpr Result hostTerminatedSession = toResult(0x80158270);
inline constexpr Result hostRejectedEnum = toResult(0x80158610); // a handler's answer to a search: stay silent
inline constexpr Result generic = toResult(0x80004005);
inline constexpr Result invalidParam = toResult(0x80070057);
// This layer's own failures.
inline constexpr Result invalidPlayer = toResult(0x80159001);
inline constexpr Result notHost = toResult(0x80159002);
inline constexpr Result uninitialized = toResult(0x80159003);
inline constexpr Result alreadyInitialized = toResult(0x80159004);
inline constexpr Result notReady = toResult(0x80159005);  // no session, or one already open
inline constexpr Result sessionFull = toResult(0x80159006);
inline constexpr Result timedOut = toResult(0x80159007);
inline constexpr Result noConnection = toResult(0x80159008);
inline constexpr Result hostRejected = toResult(0x80159009);
inline constexpr Result userCancel = toResult(0x8015900A);
inline constexpr Result invalidHandle = toResult(0x8015900B);
inline constexpr Result unsupported = toResult(0x8015900C);  // a provider other than TCP/IP
inline constexpr Result notAllowed = toResult(0x8015900D);   // an address other than 127.0.0.1 while loopback only
inline constexpr Result invalidAddress = toResult(0x8015900E);
inline constexpr Result messageTooLarge = toResult(0x8015900F);
} // namespace result

// Flags with the library's values.
inline constexpr std::uint32_t sendGuaranteed = 0x8;
inline constexpr std::uint32_t sendNoComplete = 0x2;
inline constexpr std::uint32_t sendSync = 0x80000000;
inline constexpr std::uint32_t playerLocal = 0x2;
inline constexpr std::uint32_t playerHost = 0x4;
inline constexpr std::uint32_t sessionMigrateHost = 0x4;
inline constexpr std::uint32_t infoName = 0x1;
inline constexpr std::uint32_t setPeerInfoSync = 0x80000000;
inline constexpr std::uint32_t enumPlayers = 0x1;
inline constexpr std::uint32_t connectOkToQueryForAddressing = 0x1;

// destroyPlayer reasons.
inline constexpr std::uint32_t reasonNormal = 1;
inline constexpr std::uint32_t reasonConnectionLost = 2;
inline constexpr std::uint32_t reasonSessionTerminated = 3;
inline constexpr std::uint32_t reasonDestroyedByHost = 4;

inline constexpr std::uint32_t maximumMessageSize = 2048;
inline constexpr std::uint32_t maximumPlayers = 16;
inline constexpr std::size_t maximumNameLength = 259; // characters, without the terminator
inline constexpr std::uint16_t firstSessionPort = 29100;
inline constexpr std::uint16_t sessionPortCount = 32;

struct ApplicationDesc
{
    std::uint32_t flags = 0;
    Guid instance;
    Guid application;
    std::uint32_t maxPlayers = 0; // 0 or above 16 means 16
    std::uint32_t currentPlayers = 0;
    std::u16string sessionName;
};

struct PlayerInfo
{
    std::u16string name;
    std::uint32_t flags = 0; // playerLocal, playerHost
};

struct ServiceProviderInfo
{
    Guid guid;
    std::u16string name;
};

struct Caps
{
    std::uint32_t flags = 0;
    std::uint32_t connectTimeoutMs = 0;
    std::uint32_t connectRetries = 0;
    std::uint32_t keepAliveMs = 0;
};

enum class ComponentType : std::uint32_t
{
    binary = 1,
    wideString = 2,
    dword = 3
};

// A provider and named components, as the library's address object holds them.
class Address
{
public:
    Result setSP(const Guid& provider);
    const Guid& sp() const { return provider_; }
    Result addComponent(std::string_view name, const void* pData, std::uint32_t size, ComponentType type);
    // A null pData (or a too small *pSize) asks for the size: bufferTooSmall with *pSize set.
    Result getComponent(std::string_view name, void* pData, std::uint32_t* pSize, ComponentType* pType) const;
    std::shared_ptr<Address> duplicate() const;

    // The "hostname" component without its terminator (empty when absent) and the "port" (0 when absent).
    std::u16string hostname() const;
    std::uint32_t port() const;

private:
    struct Component
    {
        std::string name;
        ComponentType type = ComponentType::binary;
        std::vector<std::uint8_t> data;
    };
    Guid provider_;
    std::vector<Component> components_;
};

// Builds a TCP/IP address naming a host and a port (hostname and port left out when empty or 0).
std::shared_ptr<Address> tcpipAddress(std::u16string_view hostname, std::uint32_t port);

enum class MessageId : std::uint32_t
{
    asyncOpComplete = 1,
    connectComplete,
    createPlayer,
    destroyPlayer,
    enumHostsQuery,
    enumHostsResponse,
    hostMigrate,
    indicateConnect,
    receive,
    sendComplete,
    terminateSession
};

struct AsyncOpCompleteMessage
{
    AsyncHandle handle = 0;
    Result result = 0;
};
struct ConnectCompleteMessage
{
    AsyncHandle handle = 0;
    Result result = 0;
};
struct CreatePlayerMessage
{
    PlayerId id = 0;
};
struct DestroyPlayerMessage
{
    PlayerId id = 0;
    std::uint32_t reason = 0;
};
struct EnumHostsQueryMessage
{
    const Address* pSender = nullptr;
};
struct EnumHostsResponseMessage
{
    const ApplicationDesc* pDesc = nullptr;
    const Address* pSender = nullptr; // the host's address: connect to it
    const Address* pDevice = nullptr; // the local side the answer came in on
    std::uint32_t roundTripMs = 0;
};
struct HostMigrateMessage
{
    PlayerId newHost = 0;
};
struct IndicateConnectMessage
{
    const Address* pSender = nullptr;
    const PlayerInfo* pPlayer = nullptr; // the joiner's name
};
struct ReceiveMessage
{
    PlayerId sender = 0;
    const std::uint8_t* pData = nullptr;
    std::uint32_t size = 0;
    BufferHandle buffer = 0; // kept when the handler answers successPending, until returnBuffer
};
struct SendCompleteMessage
{
    AsyncHandle handle = 0;
    Result result = 0;
};
struct TerminateSessionMessage
{
    Result result = 0;
};

// The report handler: pMessage points at the struct of the id; the answer matters for indicateConnect
// and enumHostsQuery (0 accepts, negative refuses) and receive (successPending keeps the buffer).
using MessageHandler = Result (*)(void* pContext, MessageId id, void* pMessage);

class PeerImpl;

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    Result initialize(void* pContext, MessageHandler handler, std::uint32_t flags);
    Result close(std::uint32_t flags);
    Result getCaps(Caps* pCaps, std::uint32_t flags) const;
    // *pCount in: room of pInfo; out: the providers offered.
    Result enumServiceProviders(ServiceProviderInfo* pInfo, std::uint32_t* pCount, std::uint32_t flags) const;

    Result setPeerInfo(const PlayerInfo& info, std::uint32_t infoFlags, std::uint32_t flags);
    Result getPeerInfo(PlayerId id, PlayerInfo* pInfo, std::uint32_t flags) const;

    Result enumHosts(const ApplicationDesc& desc, const Address* pHost, const Address* pDevice, std::uint32_t count,
                     std::uint32_t retryMs, std::uint32_t timeoutMs, AsyncHandle* pHandle, std::uint32_t flags);
    Result cancelAsyncOperation(AsyncHandle handle, std::uint32_t flags);

    Result host(const ApplicationDesc& desc, const Address* const* ppDevices, std::uint32_t deviceCount,
                std::uint32_t flags);
    Result getApplicationDesc(ApplicationDesc* pDesc, std::uint32_t flags) const;
    Result connect(const ApplicationDesc& desc, const Address* pHost, const Address* pDevice, AsyncHandle* pHandle,
                   std::uint32_t flags);

    Result sendTo(PlayerId to, const std::uint8_t* pData, std::uint32_t size, std::uint32_t timeoutMs,
                  AsyncHandle* pHandle, std::uint32_t flags);
    Result returnBuffer(BufferHandle buffer, std::uint32_t flags);
    Result destroyPeer(PlayerId id, const void* pData, std::uint32_t size, std::uint32_t flags);
    // *pCount in: room of pIds; out: the players, the local one included.
    Result enumPlayersAndGroups(PlayerId* pIds, std::uint32_t* pCount, std::uint32_t flags) const;

    // The port the peer's socket is bound to, 0 when it has none.
    std::uint16_t localPort() const;

private:
    std::unique_ptr<PeerImpl> pImpl_;
};

// Process-wide settings (read when a peer starts an operation).
void setServiceProviders(std::vector<ServiceProviderInfo> providers); // default: TCP/IP alone
std::vector<ServiceProviderInfo> serviceProviders();
void setLinkTimeout(std::chrono::milliseconds timeout); // default 10 s: a link silent this long is lost
std::chrono::milliseconds linkTimeout();
bool loopbackOnly();
// The first port of the session port range: VELMORA2_NET_PORT_BASE when it names one (1024 to 65503),
// else firstSessionPort. Test programs each take a range of their own, so that runs side by side on
// one machine never meet.
std::uint16_t sessionPortBase();

} // namespace platform::session
