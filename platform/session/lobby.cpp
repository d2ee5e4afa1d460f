/*
 * Reads the launch descriptor that a lobby leaves for this process and serves it through one class
 * for the older lobby and one for the current lobby. The size query of the older class, or
 * initialize of the current one, loads the descriptor into descriptor_; later calls work from that
 * copy, so the loading call must come first. Registering needs no launch: it rewrites one section
 * of a shared ini file under a lock. Calls that tell the lobby something end as lines in the
 * descriptor's log. Two further functions turn a host name into the older lobby's address bytes
 * and such bytes back into an Address.
 */
#include "platform/session/lobby.hpp"

#include "platform/registry/registry.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace platform::session
{
namespace
{
// In bytes. launchDescriptor reads up to one byte more than this, which is how
// parseLaunchDescriptor can tell a file that is too large from one that just fits.
constexpr std::size_t largestDescriptor = 64 * 1024;
constexpr std::uint32_t chunkProvider = 1;
constexpr std::uint32_t chunkHostname = 2;

// Gives 0 to 15, or -1 for any other character, so a caller must test the sign before shifting the
// result into a byte.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Collects the 16 bytes in a local array and assigns *pGuid only after the last digit has passed,
// which is what leaves the target untouched on failure.
bool parseGuid(std::string_view text, Guid* pGuid)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    std::uint8_t bytes[16];
    std::size_t n = 0;
    // The extra ++i in the body steps over the second digit of a pair. Pairs start at 0, 2, 4, 6,
    // 9, 11, 14, 16, 19, 21 and then 24 to 34, so i + 1 reaches 35 at most and no pair spans a
    // dash.
    for (std::size_t i = 0; i < 36; ++i)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[n++] = static_cast<std::uint8_t>(high << 4 | low);
        ++i;
    }
    Guid g;
    // The first three fields are read as numbers, highest byte first: "36E95EE0" gives the bytes
    // 36 E9 5E E0 and data1 0x36E95EE0. The last eight bytes are copied in text order.
    g.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    g.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    g.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.data4, bytes + 8, 8);
    *pGuid = g;
    return true;
}

namespace
{

// Writes 36 characters plus the terminator, with lower-case digits. The spelling has to stay the
// same between runs, since writeRegistration finds an old section by comparing its header line
// exactly.
std::string guidText(const Guid& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

// Widens byte by byte, without decoding UTF-8. The step through unsigned char matters where char
// is signed: byte 0xE9 becomes 0x00E9 and not 0xFFE9.
std::u16string wide(std::string_view text)
{
    std::u16string out;
    for (const char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

// Undoes wide() for units below 0x100 and puts '?' for the rest, so the result has as many bytes
// as the input has units.
std::string narrow(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text)
        out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

// One line of a written file: control characters become blanks, so a value never starts a line.
std::string oneLine(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

// Logging is best effort: an empty path turns it off, and a file that cannot be opened or written
// does not change the caller's result. The line goes out in one write on an O_APPEND descriptor,
// so it lands at the end of the file even when another process writes there too.
void appendLog(const std::string& path, const std::string& line)
{
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = oneLine(line) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// Replaces the section of one lobby and GUID in the registration file, keeping the others.
Result writeRegistration(const std::string& header, const std::vector<std::pair<std::string, std::string>>& values)
{
    // Reads the old file, drops the section to be replaced, appends the new one and swaps the
    // result in, all under an exclusive lock. Without the lock two programs registering at once
    // could each write back a copy that lacks the other's section.
    const std::filesystem::path file = registrationFile();
    std::error_code error;
    // The error is not looked at here, because a folder that could not be made shows up as a
    // failed open of the lock file below.
    std::filesystem::create_directories(file.parent_path(), error);
    // The lock sits on a file of its own because the rename below replaces the registration file.
    // A lock on that file would stay with the replaced one, while the next process locks the new
    // one.
    const std::filesystem::path lockPath = file.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return result::generic;
    ::flock(lock, LOCK_EX);
    std::string kept;
    {
        std::ifstream in(file);
        bool skipping = false;
        // A line starting with '[' decides again whether to skip. With sections A, B, A and a
        // header equal to A, both A sections go and B stays; lines ahead of the first section are
        // kept.
        for (std::string line; std::getline(in, line);)
        {
            if (!line.empty() && line[0] == '[')
                skipping = line == header;
            if (!skipping)
                kept += line + "\n";
        }
    }
    std::ostringstream out;
    // The new section goes to the end, so registering again moves an entry behind the others. Kept
    // lines already end in a newline, even if the old file's last line had none.
    out << kept << header << "\n";
    for (const auto& [name, value] : values)
        out << name << "=" << oneLine(value) << "\n";
    // Written beside the target so the rename stays within one folder and replaces the file in a
    // single step. A reader sees either the whole old file or the whole new one.
    const std::filesystem::path temporary = file.string() + ".new";
    Result answer = result::ok;
    {
        std::ofstream write(temporary, std::ios::trunc);
        write << out.str();
        // The flush brings a write error, such as a full disk, to light before the rename, so the
        // old registrations survive it. The stream is closed at the end of this block, also before
        // the rename.
        if (!write.flush())
            answer = result::generic;
    }
    if (answer == result::ok)
    {
        std::filesystem::rename(temporary, file, error);
        if (error)
            answer = result::generic;
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return answer;
}

// Builds a TCP/IP address, leaving out the component of an empty argument. *pOk is only ever
// cleared here, so the caller sets it to true first and may pass the same flag to several calls.
std::shared_ptr<Address> tcpip(std::string_view hostname, std::string_view port, bool* pOk)
{
    auto pAddress = std::make_shared<Address>();
    pAddress->setSP(providerTcpip);
    if (!hostname.empty())
    {
        std::u16string name = wide(hostname);
        // The terminator is part of the component and of its size: "abc" becomes 4 units, 8 bytes.
        name.push_back(0);
        pAddress->addComponent("hostname", name.data(), static_cast<std::uint32_t>(2 * name.size()),
                               ComponentType::wideString);
    }
    if (!port.empty())
    {
        std::uint32_t value = 0;
        for (const char c : port)
        {
            // Testing the value before it is multiplied keeps it from overflowing: at most 65535
            // is carried into the next step. "70000" passes through 7, 70, 700 and 7000 to 70000
            // and is refused after the loop, as is "0".
            if (c < '0' || c > '9' || value > 65535)
            {
                *pOk = false;
                return pAddress;
            }
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (value == 0 || value > 65535)
            *pOk = false;
        pAddress->addComponent("port", &value, 4, ComponentType::dword);
    }
    return pAddress;
}
} // namespace

// Stops at the first fault. The has... flags record which fields came, and what a field requires
// of another is checked after the loop, since the lines may come in any order. Unknown keys are
// ignored, but their lines still need a '=', a clean value and a key not seen before.
std::optional<LaunchDescriptor> parseLaunchDescriptor(std::string_view text, std::string* pError)
{
    const auto fail = [pError](std::string message) -> std::optional<LaunchDescriptor> {
        if (pError)
            *pError = std::move(message);
        return std::nullopt;
    };
    if (text.size() > largestDescriptor)
        return fail("the descriptor is larger than 64 KiB");
    LaunchDescriptor d;
    std::vector<std::string> seen;
    bool hasLobby = false, hasRole = false, hasPlayer = false, hasProvider = false, hasGuid = false;
    bool hasSession = false, hasAddress = false;
    std::size_t lineNumber = 0;
    while (!text.empty())
    {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        // Without a final newline, find gives npos: substr then takes the rest, and the emptied
        // text ends the loop. A trailing '\r' is cut below, so files with CRLF line ends read the
        // same.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // The first '=' splits the line, so a value may contain more of them: "session=a=b" gives
        // the value "a=b". Blanks are not trimmed on either side.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail(where + "no '='");
        const std::string key(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        for (const char c : value)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return fail(where + "a control character in the value");
        for (const std::string& s : seen)
            if (s == key)
                return fail(where + "\"" + key + "\" given twice");
        seen.push_back(key);
        // Accepts 1 to maximumNameLength bytes. An empty value is therefore malformed for session,
        // player, address and log, while an empty port is allowed.
        const auto name = [&](std::string* pTarget) {
            if (value.empty() || value.size() > maximumNameLength)
                return false;
            pTarget->assign(value);
            return true;
        };
        bool ok = true;
        if (key == "lobby")
        {
            ok = value == "legacy" || value == "current";
            d.legacy = value == "legacy";
            hasLobby = true;
        }
        else if (key == "role")
        {
            ok = value == "host" || value == "join";
            d.host = value == "host";
            hasRole = true;
        }
        else if (key == "session")
            ok = hasSession = name(&d.session);
        else if (key == "player")
            ok = hasPlayer = name(&d.player);
        else if (key == "address")
            ok = hasAddress = name(&d.address);
        else if (key == "log")
            ok = name(&d.log);
        else if (key == "port")
        {
            // Only the form is checked here: up to five digits, or none. "70000" gets through and
            // is refused by tcpip() when the current lobby's settings are read.
            ok = value.size() <= 5 && value.find_first_not_of("0123456789") == std::string_view::npos;
            d.port.assign(value);
        }
        else if (key == "provider")
        {
            // The two words set the provider without touching ok, which is still true; anything
            // else must be a GUID.
            if (value == "tcpip")
                d.provider = legacyProviderTcpip;
            else if (value == "ipx")
                d.provider = legacyProviderIpx;
            else
                ok = parseGuid(value, &d.provider);
            hasProvider = true;
        }
        else if (key == "guid")
            ok = hasGuid = parseGuid(value, &d.application);
        else if (key == "instance")
            ok = parseGuid(value, &d.instance);
        // Other keys are left for other versions.
        if (!ok)
            return fail(where + "a malformed \"" + key + "\"");
    }
    if (!hasLobby || !hasRole || !hasPlayer || !hasGuid)
        return fail("\"lobby\", \"role\", \"player\" and \"guid\" are needed");
    if (d.host && !hasSession)
        return fail("a host needs a \"session\"");
    if (!d.host && !hasAddress)
        return fail("a joiner needs an \"address\"");
    if (d.legacy && !hasProvider)
        return fail("the older lobby needs a \"provider\"");
    return d;
}

// Has three outcomes: *pNamed false when no lobby launched the process, *pNamed true with nullopt
// when the file cannot be read or parsed, and *pNamed true with a descriptor. Callers rely on
// telling the first two apart.
std::optional<LaunchDescriptor> launchDescriptor(bool* pNamed, std::string* pError)
{
    const char* path = std::getenv("VELMORA2_LOBBY_LAUNCH");
    *pNamed = path && *path;
    if (!*pNamed)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        if (pError)
            *pError = std::string("cannot read ") + path;
        return std::nullopt;
    }
    // Asks for one byte above the limit: a file of 65536 bytes is parsed, while a larger one
    // yields 65537 bytes and is refused for its size. gcount then cuts the buffer to what was
    // really read.
    std::string text(largestDescriptor + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parseLaunchDescriptor(text, pError);
}

std::filesystem::path registrationFile() { return registry::configFolder() / "lobby_registrations.ini"; }

// Numbers are stored lowest byte first, whatever the machine's own order. For the host name "host"
// the result is 8 + 16 bytes of provider chunk and 8 + 5 bytes of name chunk, 37 in all.
std::vector<std::uint8_t> legacyAddress(const Guid& provider, std::string_view hostname)
{
    std::vector<std::uint8_t> bytes;
    const auto put32 = [&bytes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(chunkProvider);
    put32(16);
    put32(provider.data1);
    bytes.push_back(static_cast<std::uint8_t>(provider.data2));
    bytes.push_back(static_cast<std::uint8_t>(provider.data2 >> 8));
    bytes.push_back(static_cast<std::uint8_t>(provider.data3));
    bytes.push_back(static_cast<std::uint8_t>(provider.data3 >> 8));
    bytes.insert(bytes.end(), provider.data4, provider.data4 + 8);
    put32(chunkHostname);
    // The size counts the terminating zero, which buildFromDpAddress insists on when it reads the
    // chunk back.
    put32(static_cast<std::uint32_t>(hostname.size() + 1));
    bytes.insert(bytes.end(), hostname.begin(), hostname.end());
    bytes.push_back(0);
    return bytes;
}

// Walks the chunks and touches the address only after all of them have passed. Chunks with other
// tags are stepped over by their length, and a repeated chunk replaces the earlier one.
Result buildFromDpAddress(Address& address, const std::uint8_t* pData, std::uint32_t size)
{
    if (!pData && size > 0)
        return result::invalidParam;
    const auto get32 = [pData](std::uint32_t at) {
        return std::uint32_t(pData[at]) | std::uint32_t(pData[at + 1]) << 8 | std::uint32_t(pData[at + 2]) << 16 |
               std::uint32_t(pData[at + 3]) << 24;
    };
    std::uint32_t at = 0;
    bool hasProvider = false;
    Guid provider;
    std::string hostname;
    while (at < size)
    {
        if (size - at < 8)
            return result::invalidParam;
        const std::uint32_t tag = get32(at);
        const std::uint32_t length = get32(at + 4);
        at += 8;
        // Compared by subtraction because at never exceeds size here. A length of 0xFFFFFFF0 with
        // 4 bytes left is refused, whereas at + length could wrap round and pass.
        if (length > size - at)
            return result::invalidParam;
        if (tag == chunkProvider)
        {
            if (length != 16)
                return result::invalidParam;
            provider.data1 = get32(at);
            provider.data2 = static_cast<std::uint16_t>(pData[at + 4] | pData[at + 5] << 8);
            provider.data3 = static_cast<std::uint16_t>(pData[at + 6] | pData[at + 7] << 8);
            std::memcpy(provider.data4, pData + at + 8, 8);
            hasProvider = true;
        }
        else if (tag == chunkHostname)
        {
            // The order of the tests matters: a zero length is ruled out first, so that length - 1
            // neither wraps nor points before the chunk.
            if (length == 0 || length - 1 > maximumNameLength || pData[at + length - 1] != 0)
                return result::invalidParam;
            hostname.assign(reinterpret_cast<const char*>(pData + at), length - 1);
            // The terminator must be the only zero; otherwise the name's stored length and the end
            // of the string would disagree.
            if (hostname.find('\0') != std::string::npos)
                return result::invalidParam;
        }
        at += length;
    }
    if (!hasProvider || hostname.empty())
        return result::invalidParam;
    // The older lobby's TCP/IP is the current TCP/IP.
    address.setSP(provider == legacyProviderTcpip ? providerTcpip : provider);
    std::u16string name = wide(hostname);
    name.push_back(0);
    return address.addComponent("hostname", name.data(), static_cast<std::uint32_t>(2 * name.size()),
                                ComponentType::wideString);
}

// --- the older lobby ----------------------------------------------------------------------------

Result LegacyLobby::registerApplication(std::uint32_t, const LegacyApplicationDesc& desc)
{
    // The word in front of the GUID keeps the two lobbies apart, so one application can have a
    // "legacy" and a "current" section side by side.
    return writeRegistration("[legacy " + guidText(desc.application) + "]",
                             {{"application", desc.applicationName},
                              {"filename", desc.fileName},
                              {"commandline", desc.commandLine},
                              {"path", desc.path},
                              {"currentdirectory", desc.currentDirectory},
                              {"description", desc.description}});
}

Result LegacyLobby::getConnectionSettings(std::uint32_t, LegacyConnection* pConnection, std::uint32_t* pSize)
{
    if (!pSize)
        return result::invalidParam;
    if (!pConnection)
    {
        // Whether this lobby launched the process: the full read comes with the second call.
        bool named = false;
        std::string error;
        descriptor_ = launchDescriptor(&named, &error);
        if (!named)
            return result::legacyNotLobbied;
        // An empty descriptor_ at this point means a launch whose file could not be read. It is
        // still answered with legacyBufferTooSmall, and the failure follows from the second call,
        // which finds no descriptor.
        if (descriptor_ && !descriptor_->legacy)
        {
            descriptor_.reset();
            return result::legacyNotLobbied;
        }
        *pSize = static_cast<std::uint32_t>(sizeof(LegacyConnection));
        return result::legacyBufferTooSmall;
    }
    // Without an earlier size query descriptor_ is empty and this call fails, even if a lobby did
    // launch the process.
    if (!descriptor_ || *pSize < sizeof(LegacyConnection))
        return result::lobbyInvalidDescriptor;
    const LaunchDescriptor& d = *descriptor_;
    LegacyConnection c;
    c.flags = d.host ? legacyConnectionCreateSession : 0;
    c.provider = d.provider;
    c.application = d.application;
    c.sessionName = wide(d.session);
    c.playerShortName = d.player;
    // Only a joiner gets address bytes; for a host the vector stays empty.
    if (!d.host)
        c.address = legacyAddress(d.provider, d.address);
    *pConnection = std::move(c);
    return result::ok;
}

// Nothing is sent to a running lobby: the message becomes a log line, and the call succeeds even
// if that line could not be written.
Result LegacyLobby::sendLobbyMessage(std::uint32_t flags, std::uint32_t applicationId, std::uint32_t value)
{
    if (!descriptor_)
        return result::legacyNotLobbied;
    appendLog(descriptor_->log, "SendLobbyMessage flags " + std::to_string(flags) + " application " +
                                    std::to_string(applicationId) + " value " + std::to_string(value));
    return result::ok;
}

// --- the current lobby --------------------------------------------------------------------------

Result LobbiedApplication::initialize(void*, LobbyMessageHandler handler, LobbyConnection* pConnection, std::uint32_t)
{
    if (!handler || !pConnection)
        return result::invalidParam;
    // The only connection numbers given out are 0 for no launch and 1 for a launch; the other
    // methods take no number but 1.
    bool named = false;
    descriptor_ = launchDescriptor(&named);
    // A descriptor that does not parse is still a launch: reading its settings then fails.
    if (!named || (descriptor_ && descriptor_->legacy))
    {
        // A descriptor meant for the older lobby is dropped, so later calls on this object cannot
        // read it by passing 1.
        descriptor_.reset();
        *pConnection = 0;
        return result::ok;
    }
    *pConnection = 1;
    return result::ok;
}

Result LobbiedApplication::registerProgram(const ProgramDesc& desc, std::uint32_t)
{
    return writeRegistration("[current " + guidText(desc.application) + "]",
                             {{"application", narrow(desc.applicationName)},
                              {"commandline", narrow(desc.commandLine)},
                              {"currentdirectory", narrow(desc.currentDirectory)},
                              {"description", narrow(desc.description)},
                              {"executable", narrow(desc.executableFileName)},
                              {"executablepath", narrow(desc.executablePath)},
                              {"launcher", narrow(desc.launcherFileName)},
                              {"launcherpath", narrow(desc.launcherPath)}});
}

Result LobbiedApplication::getConnectionSettings(LobbyConnection connection, ConnectionSettings* pSettings,
                                                 std::uint32_t* pSize, std::uint32_t)
{
    if (!pSize || connection != 1)
        return result::invalidParam;
    if (!descriptor_)
        return result::lobbyInvalidDescriptor;
    // Answers the size query and a buffer that is too small alike. It comes after the descriptor
    // check, so an unreadable launch fails here already, unlike with the older lobby.
    if (!pSettings || *pSize < sizeof(ConnectionSettings))
    {
        *pSize = static_cast<std::uint32_t>(sizeof(ConnectionSettings));
        return result::bufferTooSmall;
    }
    const LaunchDescriptor& d = *descriptor_;
    ConnectionSettings s;
    s.flags = d.host ? connectSettingsHost : 0;
    s.desc.application = d.application;
    s.desc.instance = d.instance;
    s.desc.sessionName = wide(d.session);
    s.playerName = wide(d.player);
    bool ok = true;
    // For a host the address and port describe its own device. For a joiner they describe the
    // host, and the device address is left without name and port.
    if (d.host)
        s.deviceAddresses.push_back(tcpip(d.address, d.port, &ok));
    else
    {
        s.pHostAddress = tcpip(d.address, d.port, &ok);
        s.deviceAddresses.push_back(tcpip("", "", &ok));
    }
    // Reached with false for a port outside 1 to 65535. The settings were built in a local, so
    // *pSettings is still as the caller left it.
    if (!ok)
        return result::lobbyInvalidDescriptor;
    *pSettings = std::move(s);
    return result::ok;
}

// Records the settings in the log only. descriptor_ stays as it is, so getConnectionSettings goes
// on returning the launch values.
Result LobbiedApplication::setConnectionSettings(LobbyConnection connection, const ConnectionSettings& settings,
                                                 std::uint32_t flags)
{
    if (connection != 1 || !descriptor_)
        return result::invalidParam;
    appendLog(descriptor_->log, "SetConnectionSettings connection " + std::to_string(connection) + " flags " +
                                    std::to_string(flags) + " settings " + std::to_string(settings.flags) +
                                    " session flags " + std::to_string(settings.desc.flags) + " session " +
                                    narrow(settings.desc.sessionName) + " player " + narrow(settings.playerName));
    return result::ok;
}

} // namespace platform::session
