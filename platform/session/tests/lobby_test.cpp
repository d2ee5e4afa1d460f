// The lobby half of the session layer: the launch descriptor, the older lobby's address, what the
// two lobbies read from a launch, and the registration file.

#include "platform/session/lobby.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::session;

namespace
{
// This is a complete host launch for the current lobby. The tests below also append lines to it,
// so it has to end with a newline for the added text to start on its own line.
const char* const hostText = "lobby=current\nrole=host\nsession=Arena\nplayer=Ann\nport=2324\n"
                             "guid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n";

// Points VELMORA2_LOBBY_LAUNCH at a descriptor with this text, for the life of the object.
struct Launch
{
    // The file name and the variable are the same for each object, so two of them alive at once
    // would overwrite each other's launch.
    explicit Launch(const std::string& text)
    {
        const auto path = testsupport::testRoot() / "launch.txt";
        testsupport::writeFile(path, text);
        // The last argument replaces a value already set. setenv copies the string, so path may go
        // out of scope here.
        setenv("VELMORA2_LOBBY_LAUNCH", path.c_str(), 1);
    }
    ~Launch() { unsetenv("VELMORA2_LOBBY_LAUNCH"); }
};
} // namespace

TEST(LaunchDescriptor, ReadsEveryFieldAndFailsOnAMissingOrMalformedOne)
{
    std::string error;
    // One text carries the variations the parser must accept: a comment line, a CRLF ending, a
    // blank inside a value, an empty port, upper-case hex digits and an unknown key.
    const auto d = parseLaunchDescriptor("# made by the lobby\r\nlobby=legacy\nrole=join\nplayer=Bo b\n"
                                         "provider=tcpip\naddress=127.0.0.1\nport=\nguid=0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\n"
                                         "log=/tmp/x.log\nfuture=ignored\n",
                                         &error);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(d->legacy);
    EXPECT_FALSE(d->host);
    EXPECT_EQ(d->player, "Bo b");
    EXPECT_EQ(d->provider, legacyProviderTcpip);
    EXPECT_EQ(d->address, "127.0.0.1");
    EXPECT_EQ(d->port, "");
    EXPECT_EQ(d->application.data1, 0x0F1E2D3Cu);
    EXPECT_EQ(d->application.data4[7], 0xF0);
    EXPECT_EQ(d->log, "/tmp/x.log");
    ASSERT_TRUE(parseLaunchDescriptor(hostText));

    const std::string base(hostText);
    // The entries without a note break one rule each: an unknown lobby, braces around the guid, a
    // port that is not a number, a repeated key, a control character in a value, a line without
    // "=" and an empty text.
    const char* const broken[] = {
        "lobby=current\nrole=host\nsession=Arena\nport=2324\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n", // no player
        "lobby=current\nrole=join\nplayer=Ann\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n", // a joiner without address
        "lobby=legacy\nrole=host\nsession=A\nplayer=Ann\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n", // no provider
        "lobby=other\nrole=host\nsession=A\nplayer=Ann\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n",
        "lobby=current\nrole=host\nsession=A\nplayer=Ann\nguid={0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}\n",
        "lobby=current\nrole=host\nsession=A\nplayer=Ann\nport=23x\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n",
        "lobby=current\nrole=host\nsession=A\nsession=B\nplayer=Ann\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n",
        "lobby=current\nrole=host\nsession=A\x01\nplayer=Ann\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n",
        "lobby=current\nrole host\n",
        "",
    };
    for (const char* text : broken)
        EXPECT_FALSE(parseLaunchDescriptor(text)) << text;
    EXPECT_FALSE(parseLaunchDescriptor(base + "player2=x\nplayer=" + std::string(260, 'a') + "\n"))
        << "names hold at most 259 characters";
    // The added run is a comment line of its own, which the parser accepts at normal length, so
    // what must make it fail here is the size of the text.
    EXPECT_FALSE(parseLaunchDescriptor(base + std::string(70000, '#')));
}

TEST(LaunchDescriptor, TheOlderLobbysAddressBuildsAHostAddressAndCutOnesFail)
{
    const std::vector<std::uint8_t> bytes = legacyAddress(legacyProviderTcpip, "127.0.0.1");
    Address a;
    ASSERT_EQ(buildFromDpAddress(a, bytes.data(), static_cast<std::uint32_t>(bytes.size())), result::ok);
    EXPECT_EQ(a.sp(), providerTcpip);
    EXPECT_EQ(a.hostname(), u"127.0.0.1");
    // Tries each proper prefix, from 0 bytes to one byte short. The pointer still leads to the
    // whole buffer, so the function has to go by the size it is given.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        Address b;
        EXPECT_EQ(buildFromDpAddress(b, bytes.data(), static_cast<std::uint32_t>(cut)), result::invalidParam) << cut;
    }
    std::vector<std::uint8_t> longer = bytes;
    // The buffer keeps its true length and only the size stored inside it lies, so a check of the
    // total length alone would not catch this.
    longer[24 + 4] = 200; // the host name's size beyond the end
    Address c;
    EXPECT_EQ(buildFromDpAddress(c, longer.data(), static_cast<std::uint32_t>(longer.size())), result::invalidParam);
}

TEST(Lobbies, WithoutTheVariableNoLobbyLaunchedTheProcess)
{
    unsetenv("VELMORA2_LOBBY_LAUNCH");
    LegacyLobby legacy;
    std::uint32_t size = 0;
    EXPECT_EQ(legacy.getConnectionSettings(0, nullptr, &size), result::legacyNotLobbied);
    LobbiedApplication current;
    // Starts as 7 so that the 0 expected below proves that initialize wrote it.
    LobbyConnection connection = 7;
    // Initializing succeeds without a launch too. A caller tells the two cases apart by the
    // connection handle, where 0 means no launch.
    ASSERT_EQ(current.initialize(nullptr, [](void*, std::uint32_t, void*) { return result::ok; }, &connection, 0),
              result::ok);
    EXPECT_EQ(connection, 0u);
}

TEST(Lobbies, EachLobbyReadsOnlyItsOwnLaunch)
{
    // The object needs a name: a temporary would unset the variable again at the end of this
    // statement.
    const Launch launch(hostText);
    LegacyLobby legacy;
    std::uint32_t size = 0;
    EXPECT_EQ(legacy.getConnectionSettings(0, nullptr, &size), result::legacyNotLobbied);

    LobbiedApplication current;
    LobbyConnection connection = 0;
    ASSERT_EQ(current.initialize(nullptr, [](void*, std::uint32_t, void*) { return result::ok; }, &connection, 0),
              result::ok);
    ASSERT_NE(connection, 0u);
    // Settings are fetched in two calls: a null buffer yields bufferTooSmall, then the second call
    // fills the structure.
    ASSERT_EQ(current.getConnectionSettings(connection, nullptr, &size, 0), result::bufferTooSmall);
    ConnectionSettings settings;
    ASSERT_EQ(current.getConnectionSettings(connection, &settings, &size, 0), result::ok);
    EXPECT_EQ(settings.flags, connectSettingsHost);
    EXPECT_EQ(settings.desc.sessionName, u"Arena");
    EXPECT_EQ(settings.playerName, u"Ann");
    ASSERT_EQ(settings.deviceAddresses.size(), 1u);
    // For a host the launch's port belongs to its own device address, and there is no host address
    // to connect to.
    EXPECT_EQ(settings.deviceAddresses[0]->port(), 2324u);
    EXPECT_FALSE(settings.pHostAddress);
}

TEST(Lobbies, RegisteringReplacesTheApplicationsEntryAndKeepsOthers)
{
    LegacyLobby legacy;
    LegacyApplicationDesc desc;
    desc.applicationName = "my game";
    desc.fileName = "vl2";
    desc.application.data1 = 1;
    ASSERT_EQ(legacy.registerApplication(0, desc), result::ok);
    // The id is part of an entry's key: the same application name under id 2 adds a second entry
    // beside id 1.
    desc.application.data1 = 2;
    // Written as it stands, this line break would start a line that looks like an entry heading.
    // The expected file has a blank in its place.
    desc.description = "two\n[legacy x]";
    ASSERT_EQ(legacy.registerApplication(0, desc), result::ok);
    // Going back to id 1 with another name replaces the first entry. The new one goes to the end,
    // which is why id 2 comes first in the expected text.
    desc.application.data1 = 1;
    desc.applicationName = "renamed";
    desc.description.clear();
    ASSERT_EQ(legacy.registerApplication(0, desc), result::ok);
    // The same id under the other lobby is a separate entry, because the heading names the lobby
    // as well.
    ProgramDesc program;
    program.application.data1 = 1;
    program.applicationName = u"my game";
    ASSERT_EQ(LobbiedApplication().registerProgram(program, 0), result::ok);

    const std::string text = testsupport::readFile(registrationFile());
    EXPECT_EQ(registrationFile().parent_path(), std::filesystem::path(std::getenv("VELMORA2_CONFIG_DIR")));
    // The whole file is compared, so the configuration folder must hold no registrations from
    // before this test.
    EXPECT_EQ(text,
              "[legacy 00000002-0000-0000-0000-000000000000]\napplication=my game\nfilename=vl2\ncommandline=\npath=\n"
              "currentdirectory=\ndescription=two [legacy x]\n"
              "[legacy 00000001-0000-0000-0000-000000000000]\napplication=renamed\nfilename=vl2\ncommandline=\npath=\n"
              "currentdirectory=\ndescription=\n"
              "[current 00000001-0000-0000-0000-000000000000]\napplication=my game\ncommandline=\ncurrentdirectory=\n"
              "description=\nexecutable=\nexecutablepath=\nlauncher=\nlauncherpath=\n");
}
