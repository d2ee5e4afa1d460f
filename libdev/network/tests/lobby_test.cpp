// The network's lobby half: "appguid.ini", lobby awareness and registration, the lobby-start check
// and its completion, and the lobby service hook with its settings file. Each test runs in a
// process of its own (the network is a singleton); two-process lobby starts are tools/lobby's.

#include "network/impl/lobbyimpl.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/lobby.hpp"
#include "network/network.hpp"
#include "platform/session/lobby.hpp"
#include "system/registry.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;
namespace ps = platform::session;

namespace
{
// Written without braces, the form the "guid" line accepts. The settings file and the launch
// descriptor both carry it, so that a launch names the application the network has registered.
const char* const demoGuid = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// Writes into the working directory, which is where the network looks for "appguid.ini" and the
// lobby for "LobbyScore.ini". An existing file of that name is replaced, which the tests use to
// swap in their own content.
void write(const char* name, const std::string& text) { testsupport::writeFile(testsupport::workDir() / name, text); }

// Prepares the settings file and, through launch(), a lobby launch. Both have to be in place
// before the first NetNetwork::instance() of the process, because the tests expect awareness and
// the recognised launch to be settled as soon as the instance exists.
class NetLobbyStartTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ps::setLinkTimeout(2s);
        // The tests supply "appguid.ini" as a plain file in the working directory, so the metafile
        // is switched off before anything is read.
        SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);
        write("appguid.ini", std::string("application Test Game\nfilename vl2\nguid ") + demoGuid + "\n");
    }
    // The variable lives in the process environment and not in the fixture, so it would otherwise
    // outlast the test that set it.
    void TearDown() override { unsetenv("VELMORA2_LOBBY_LAUNCH"); }

    // A descriptor with the log in the test folder and the port of this program's range.
    void launch(const std::string& fields)
    {
        // The guid line is appended directly, so the fields passed in must end with a line break
        // or the last one would run into "guid=".
        const std::string text = fields + "guid=" + demoGuid + "\nlog=" + log().string() + "\n";
        testsupport::writeFile(testsupport::testRoot() / "launch.txt", text);
        // The variable holds the path of the descriptor and not its text; the final 1 replaces a
        // value that is already set.
        setenv("VELMORA2_LOBBY_LAUNCH", (testsupport::testRoot() / "launch.txt").c_str(), 1);
    }
    // What the lobby is told ends up here. Tests compare the whole text, or take a missing file as
    // proof that nothing was sent.
    static std::filesystem::path log() { return testsupport::testRoot() / "lobby.log"; }
    static std::string port() { return std::to_string(ps::sessionPortBase() + 3); }
};
} // namespace

TEST(NetRegistrationFile, KeysValuesAndTheRate)
{
    SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);
    // A preset that differs from the rates in the file below, so an untouched value can be told
    // from one that was read.
    std::uint32_t rate = 1024;
    NetRegistration r = netReadRegistration(&rate);
    EXPECT_TRUE(r.applicationName.empty() && r.fileName.empty()) << "no file: nothing";
    EXPECT_TRUE(r.guid.isZero());
    EXPECT_EQ(rate, 1024u);

    // The bad values follow the good ones on purpose. If the braced guid, the rate above
    // 4294967295 or "12x" were taken, they would overwrite the earlier value and the checks below
    // would show it.
    write("appguid.ini", std::string("APPLICATION My   Game\nfilename vl2\ncommandline -x  y\ndescription\n"
                                     "other line\nguid ") +
                             demoGuid + "\nguid {11111111-2222-3333-4444-555555555555}\nMaxBytesPerSecond 2048\n"
                                        "maxbytespersecond 99999999999\nmaxbytespersecond 12x\n");
    r = netReadRegistration(&rate);
    EXPECT_EQ(r.applicationName, "my game") << "lower-cased and joined by single blanks";
    EXPECT_EQ(r.fileName, "vl2");
    EXPECT_EQ(r.commandLine, "-x y");
    EXPECT_EQ(r.description, "");
    EXPECT_EQ(r.guid.data1, 0x0F1E2D3Cu) << "a GUID in braces leaves it as it was";
    EXPECT_EQ(rate, 2048u) << "values that are no 32-bit decimal number leave it";
    EXPECT_EQ(std::string_view(r.path), testsupport::workDir().string());
    EXPECT_EQ(r.currentDirectory, r.path);
}

TEST_F(NetLobbyStartTest, TheFileRateComesBeforeTheRegistryAndRegistrationNamesTheProgram)
{
    // Replaces the file of SetUp, which has no rate line, before the network is first asked for.
    write("appguid.ini", std::string("application My   Game\nfilename vl2\nguid ") + demoGuid + "\nmaxbytespersecond 2048\n");
    NetNetwork& net = NetNetwork::instance();
    EXPECT_EQ(net.maximumBytesPerSecond(), 2048u);
    EXPECT_TRUE(net.impl().lobbyAware_);
    // The network's own text form differs from the file's: upper case, in braces, and with no
    // hyphen inside the last eight bytes.
    EXPECT_EQ(netGuidText(net.impl().applicationGuid_), "{0F1E2D3C-4B5A-6978-8796A5B4C3D2E1F0}");
    const std::string text = testsupport::readFile(ps::registrationFile());
    EXPECT_NE(text.find("[legacy 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0]\napplication=my game\nfilename=vl2\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[current 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0]\napplication=my game\n"), std::string::npos);
    EXPECT_NE(text.find("executable=vl2\nexecutablepath=" + testsupport::workDir().string() + "\n"),
              std::string::npos);
    EXPECT_FALSE(net.isLobbiedGame());
    EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::NONE);
    EXPECT_EQ(net.lobby(), nullptr);

    // Set after the network exists but before a connection is initialised. That 4096 then replaces
    // 2048 shows the limit is taken on the way to an initialised connection and not when the
    // network is made.
    SysRegistry::instance().setIntegerValue("network", "max bytes per seconds TCPIP", 4096, SysRegistry::LOCAL_MACHINE);
    net.connections();
    net.chooseConnection(0);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    EXPECT_EQ(net.maximumBytesPerSecond(), 4096u) << "a registry value replaces the file's";
}

TEST_F(NetLobbyStartTest, SuppressedLobbiesNeitherRegisterNorRecogniseALaunch)
{
    SysRegistry::instance().setStringValue("network", "suppress lobby", "yes", SysRegistry::CURRENT_USER);
    // A complete host launch, so that only the suppression can explain why it is not recognised.
    launch("lobby=current\nrole=host\nsession=Arena\nplayer=Ann\nport=" + port() + "\n");
    NetNetwork& net = NetNetwork::instance();
    EXPECT_FALSE(net.impl().lobbyAware_);
    EXPECT_FALSE(std::filesystem::exists(ps::registrationFile()));
    EXPECT_FALSE(net.isLobbiedGame());
    EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::NONE);
}

TEST_F(NetLobbyStartTest, ALaunchByTheOlderLobbyOverIpxIsNotRecognised)
{
    launch("lobby=legacy\nrole=host\nsession=Arena\nplayer=Ann\nprovider=ipx\n");
    NetNetwork& net = NetNetwork::instance();
    EXPECT_FALSE(net.isLobbiedGame());
    EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::NONE);
    EXPECT_FALSE(std::filesystem::exists(log()));
}

TEST_F(NetLobbyStartTest, AMalformedDescriptorFailsTheStart)
{
    // Each lobby's check runs once per process: the older lobby here, the current one in a child.
    if (const char* which = std::getenv("VL2_LOBBY_CASE"); which && std::string_view(which) == "current")
    {
        // The address is fine, but 99999 is above 65535, the highest port. The current lobby still
        // counts as a launch and fails only in the wait, whereas the older one below is not even
        // recognised as a lobbied game.
        launch("lobby=current\nrole=join\nplayer=Ann\naddress=127.0.0.1\nport=99999\n");
        NetNetwork& net = NetNetwork::instance();
        EXPECT_TRUE(net.isLobbiedGame());
        EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::FAILED);
        EXPECT_EQ(net.lastError(), NetError::COULD_NOT_INSTANTIATE_GAME);
        return;
    }
    if (!std::getenv("VL2_LOBBY_CASE"))
    {
        std::string out;
        // Runs this same executable again with only this test selected. Exit code 0 means the
        // child's expectations held; otherwise its output is shown with the failure.
        EXPECT_EQ(testsupport::runProgram({"/proc/self/exe", "--gtest_filter=NetLobbyStartTest.AMalformed*"},
                                          {"VL2_LOBBY_CASE=current"}, &out),
                  0)
            << out;
    }
    launch("lobby=legacy\nrole=join\nplayer=Ann\nprovider=tcpip\n"); // no address
    NetNetwork& net = NetNetwork::instance();
    EXPECT_FALSE(net.isLobbiedGame());
    EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::FAILED);
    EXPECT_EQ(net.lastError(), NetError::FAILED_INITIALISE_CONNECTION);
    EXPECT_FALSE(net.isSessionOpen());
}

TEST_F(NetLobbyStartTest, ALobbiedHostMigratesWhateverTheRegistrySaysAndCompletesOnce)
{
    SysRegistry& registry = SysRegistry::instance();
    // Planted to disagree with what a lobbied host does, so the test can tell the forced session
    // flag from the setting.
    registry.setStringValue("network\\lobbied game", "migratehost", "no", SysRegistry::LOCAL_MACHINE);
    launch("lobby=current\nrole=host\nsession=Arena\nplayer=Ann\naddress=127.0.0.1\nport=" + port() + "\n");
    NetNetwork& net = NetNetwork::instance();
    ASSERT_TRUE(net.isLobbiedGame());
    EXPECT_TRUE(net.isHost());
    ASSERT_NE(net.lobby(), nullptr);
    EXPECT_FALSE(net.lobby()->isInitialised());
    EXPECT_EQ(net.impl().lobbyStart_, NetLobbyStart::CONNECTING);
    ASSERT_EQ(net.waitForLobbyStart(), NetLobbyStart::STARTED);
    EXPECT_EQ(net.lastError(), NetError::OK);
    EXPECT_EQ(net.protocol(), NetProtocol::LOBBY);
    EXPECT_TRUE(net.isConnectionInitialised());
    EXPECT_TRUE(net.isSessionOpen());
    EXPECT_TRUE(net.impl().playerCreated_);
    ASSERT_EQ(net.impl().sessions_.size(), 1u);
    EXPECT_EQ(net.impl().sessions_[0]->name(), "Arena");

    // The setting is read as "no" and left alone in the registry, yet the hosted session below
    // carries the migrate flag. Without a lobby the "no" is instead turned to "yes" and written
    // back, as network_test.cpp checks.
    EXPECT_FALSE(net.impl().migrateHost_);
    EXPECT_EQ(std::string_view(registry.queryStringValue("network\\lobbied game", "migratehost",
                                                         SysRegistry::LOCAL_MACHINE)),
              "no");
    ps::ApplicationDesc hosted;
    // Asking without a buffer answers bufferTooSmall when there is a description to fetch; the
    // second call then fills it.
    ASSERT_EQ(net.impl().pPeer_->getApplicationDesc(nullptr, 0), ps::result::bufferTooSmall);
    ASSERT_EQ(net.impl().pPeer_->getApplicationDesc(&hosted, 0), ps::result::ok);
    EXPECT_EQ(hosted.flags & ps::sessionMigrateHost, ps::sessionMigrateHost);
    EXPECT_EQ(hosted.sessionName, u"Arena");
    EXPECT_EQ(net.impl().pPeer_->localPort(), ps::sessionPortBase() + 3);
    net.processMessages();
    ASSERT_EQ(net.players().size(), 1u);
    EXPECT_EQ(net.players()[0].name(), "Ann");

    // A second wait answers at once and changes nothing.
    const auto sessions = net.impl().sessions_[0].get();
    EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::STARTED);
    // The same object at the same address shows that the second wait did not rebuild the session
    // list.
    EXPECT_EQ(net.impl().sessions_[0].get(), sessions);
    const std::string log = testsupport::readFile(NetLobbyStartTest::log());
    // Compared as a whole: a second completion would have added another line.
    EXPECT_EQ(log, "SetConnectionSettings connection 1 flags 0 settings 1 session flags 0 session Arena player Ann\n");
}

TEST_F(NetLobbyStartTest, AnOlderLobbysJoinerWithNoHostFailsAndTellsTheLobby)
{
    // Names no port, and no one hosts at that address, so the addresses can be checked first and
    // the failing join afterwards.
    launch("lobby=legacy\nrole=join\nplayer=Bob\nprovider=tcpip\naddress=127.0.0.1\n");
    NetNetwork& net = NetNetwork::instance();
    ASSERT_TRUE(net.isLobbiedGame());
    EXPECT_FALSE(net.isHost());
    const auto& pHost = net.impl().pHostAddress_;
    ASSERT_TRUE(pHost);
    EXPECT_EQ(pHost->hostname(), u"127.0.0.1");
    EXPECT_EQ(pHost->port(), 2323u) << "the connection's port option is empty";
    EXPECT_EQ(pHost, net.impl().pDeviceAddress_) << "one address object is both";
    EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::FAILED);
    EXPECT_EQ(net.lastError(), NetError::COULD_NOT_INSTANTIATE_GAME);
    // Exactly one message, so the lobby hears of the failure once up to this point.
    EXPECT_EQ(testsupport::readFile(log()), "SendLobbyMessage flags 0 application 0 value 2\n");
    EXPECT_EQ(net.waitForLobbyStart(), NetLobbyStart::FAILED);
}

TEST(NetLobbyService, CheatsAndTeamsFromTheSettingsFileAndNothingWithoutAService)
{
    SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);
    // Shows which values count. "enabled" and "on" switch a setting on, "Yes" does not, and a key
    // without a value leaves it off. In the fourth case a later "cheats off" does not undo the
    // earlier "cheats on".
    const struct
    {
        const char* text;
        bool cheats;
        bool teams;
    } cases[] = {
        {"cheats enabled\n", true, false},
        {"cheats on\nteams on\n", true, true},
        {"CHEATS Yes\nteams\nteams off\n", false, false},
        {"cheats on\ncheats off\n", true, false},
        {"", false, false},
    };
    for (const auto& c : cases)
    {
        write("LobbyScore.ini", c.text);
        // A fresh lobby for each case, so that a setting switched on by one case cannot carry over
        // to the next.
        NetLobby lobby(nullptr);
        EXPECT_TRUE(lobby.impl().readSettings());
        EXPECT_EQ(lobby.impl().cheats_, c.cheats) << c.text;
        EXPECT_EQ(lobby.impl().teams_, c.teams) << c.text;
    }
    // The two guids differ only in the last byte, 09 against 00, so the expected text shows that
    // the braced second line was skipped.
    write("LobbyScore.ini", "guid 1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809\nguid {1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f800}\n");
    NetLobby lobby(nullptr);
    lobby.impl().readSettings();
    EXPECT_EQ(netGuidText(lobby.impl().settingsGuid_), "{1A2B3C4D-5E6F-7081-92A3B4C5D6E7F89}");
    EXPECT_EQ(lobby.impl().mode_, 2u);
    lobby.impl().initialiseService();
    lobby.reportGameIsStarting();
    EXPECT_FALSE(lobby.isInitialised());
    EXPECT_TRUE(lobby.impl().playerNames_.empty());
    // Setting the flag opens no service, so the second report still has nothing to talk to and
    // must leave the flag as it is.
    lobby.setInitialised(true);
    lobby.reportGameIsStarting(); // no service: still nothing
    EXPECT_TRUE(lobby.isInitialised());
}
