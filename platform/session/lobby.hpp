#pragma once
// The lobby half of the session layer, in place of the two lobby interfaces of the multiplayer
// library: the older lobby (LegacyLobby) and the current one (LobbiedApplication).
//
// No lobby program exists here. A lobby that launches the game writes a launch descriptor and names
// it in the environment variable VELMORA2_LOBBY_LAUNCH; with the variable unset (or empty) no lobby
// launched the process. The descriptor is a text file of "key=value" lines ("#" starts a comment
// line); it is outside input: a missing or malformed field makes the settings read fail.
//   lobby=legacy | current      which lobby launched the game
//   role=host | join
//   session=<name>              the session's name (required to host)
//   player=<name>               the local player's name
//   provider=tcpip | ipx | <GUID>   the older lobby's service provider (legacy only, required there)
//   address=<host>              the host's address (required to join)
//   port=<number or empty>      the port of the current lobby's addresses (none when empty)
//   guid=<GUID>                 the application GUID
//   instance=<GUID>             the session instance to join (current lobby; zero joins any)
//   log=<path>                  where the calls that tell the lobby something are recorded
// Names hold at most 259 characters; GUIDs are 36 characters without braces; the file at most 64 KiB.
//
// Registering writes the entry of the application into "lobby_registrations.ini" in the settings
// folder (VELMORA2_CONFIG_DIR, as the registry's); SetConnectionSettings and SendLobbyMessage append
// a line to the descriptor's log.

#include "platform/session/session.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::session
{
namespace result
{
inline constexpr Result legacyBufferTooSmall = toResult(0x8877001E);
inline constexpr Result legacyNotLobbied = toResult(0x8877042E);
inline constexpr Result lobbyNotLobbied = toResult(0x80159010); // no launch for this lobby
inline constexpr Result lobbyInvalidDescriptor = toResult(0x80159011);
} // namespace result

// The older lobby's TCP/IP and IPX providers.
inline constexpr Guid legacyProviderTcpip{0x36E95EE0, 0x8577, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82}};
inline constexpr Guid legacyProviderIpx{0x685BC400, 0x9D2C, 0x11CF, {0xA9, 0xCD, 0x00, 0xAA, 0x00, 0x68, 0x86, 0xE3}};

inline constexpr std::uint32_t legacyConnectionCreateSession = 0x2;
inline constexpr std::uint32_t connectSettingsHost = 0x1;
inline constexpr std::uint32_t lobbyMessageConnectFailed = 2;
inline constexpr std::uint32_t lobbyMessageConnectSucceeded = 3;

// The 36-character GUID text (hexadecimal digits of either case, "-" at 8, 13, 18 and 23, no braces);
// false, leaving *pGuid, for any other text.
bool parseGuid(std::string_view text, Guid* pGuid);

// A launch descriptor as read.
struct LaunchDescriptor
{
    bool legacy = false;
    bool host = false;
    std::string session;
    std::string player;
    Guid provider;
    std::string address;
    std::string port; // as written; may be empty
    Guid application;
    Guid instance;
    std::string log;
};

// Reads the descriptor text; nullopt (with *pError naming the line) when a field is missing or malformed.
std::optional<LaunchDescriptor> parseLaunchDescriptor(std::string_view text, std::string* pError = nullptr);
// The descriptor named by VELMORA2_LOBBY_LAUNCH: nullopt with *pNamed false when the variable is unset.
std::optional<LaunchDescriptor> launchDescriptor(bool* pNamed, std::string* pError = nullptr);
std::filesystem::path registrationFile();

// The older lobby's address of a host: a provider chunk and a host-name chunk (tag, 32-bit size, bytes).
std::vector<std::uint8_t> legacyAddress(const Guid& provider, std::string_view hostname);
// Fills an address from an older lobby's address; invalidParam when the bytes do not add up.
Result buildFromDpAddress(Address& address, const std::uint8_t* pData, std::uint32_t size);

// What the older lobby registers for an application.
struct LegacyApplicationDesc
{
    std::string applicationName;
    Guid application;
    std::string fileName;
    std::string commandLine;
    std::string path;
    std::string currentDirectory;
    std::string description;
};

// The older lobby's connection: who creates the session, its name and GUID, the player and address.
struct LegacyConnection
{
    std::uint32_t flags = 0; // legacyConnectionCreateSession to host
    Guid provider;
    Guid application;
    std::u16string sessionName;
    std::string playerShortName;
    std::vector<std::uint8_t> address;
};

class LegacyLobby
{
public:
    Result registerApplication(std::uint32_t flags, const LegacyApplicationDesc& desc);
    // Two-call: a null pConnection asks for the size (legacyBufferTooSmall when a launch is there).
    Result getConnectionSettings(std::uint32_t applicationId, LegacyConnection* pConnection, std::uint32_t* pSize);
    Result sendLobbyMessage(std::uint32_t flags, std::uint32_t applicationId, std::uint32_t value);

private:
    std::optional<LaunchDescriptor> descriptor_;
};

struct ProgramDesc
{
    Guid application;
    std::u16string applicationName;
    std::u16string commandLine;
    std::u16string currentDirectory;
    std::u16string description;
    std::u16string executableFileName;
    std::u16string executablePath;
    std::u16string launcherFileName;
    std::u16string launcherPath;
};

struct ConnectionSettings
{
    std::uint32_t flags = 0; // connectSettingsHost
    ApplicationDesc desc;
    std::shared_ptr<Address> pHostAddress;
    std::vector<std::shared_ptr<Address>> deviceAddresses;
    std::u16string playerName;
};

using LobbyConnection = std::uint32_t; // 0: none
using LobbyMessageHandler = Result (*)(void* pContext, std::uint32_t id, void* pMessage);

class LobbiedApplication
{
public:
    // *pConnection becomes the connection of the lobby that launched the process, else 0.
    Result initialize(void* pContext, LobbyMessageHandler handler, LobbyConnection* pConnection, std::uint32_t flags);
    Result registerProgram(const ProgramDesc& desc, std::uint32_t flags);
    // Two-call: a null pSettings asks for the size (bufferTooSmall).
    Result getConnectionSettings(LobbyConnection connection, ConnectionSettings* pSettings, std::uint32_t* pSize,
                                 std::uint32_t flags);
    Result setConnectionSettings(LobbyConnection connection, const ConnectionSettings& settings, std::uint32_t flags);

private:
    std::optional<LaunchDescriptor> descriptor_;
};

} // namespace platform::session
