// vl2_lobbyprobe: what the multiplayer screens will do when a lobby launched the game, and no more.
// It asks the network whether the game is lobbied, completes the start, prints how it went, and then
// keeps the session up, reporting a host migration, until it is ended (at the latest after 25 s).
//
//   N lobbied <0|1>
//   N state <start> protocol <protocol> sessions <entries> host <0|1> hostport <port of the host address>
//   N again <start>
//   N migrated host <0|1>

#include "base/startup.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/messagehandler.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "platform/session/session.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
struct Reporter : NetMessageHandler
{
    void playerAdded(const NetPlayerInfo&) override {}
    void playerRemoved(const NetPlayerInfo&, std::uint32_t, bool) override {}
    void hostMigrated() override
    {
        std::printf("N migrated host %d\n", NetNetwork::instance().isHost() ? 1 : 0);
        std::fflush(stdout);
    }
    void sessionLost() override
    {
        std::printf("N lost\n");
        std::fflush(stdout);
    }
    void sessionsChanged() override {}
    void networkClosed() override {}
    void messageReceived(std::uint32_t, const std::uint8_t*, std::uint32_t) override {}
};
} // namespace

int main()
{
    baseStartup();
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    SysMetaFile::setScrambleMode(1);
    platform::session::setLinkTimeout(std::chrono::seconds(2));

    NetNetwork& net = NetNetwork::instance();
    Reporter reporter;
    net.setMessageHandler(&reporter);
    std::printf("N lobbied %d\n", net.isLobbiedGame() ? 1 : 0);
    std::fflush(stdout);
    const NetLobbyStart state = net.waitForLobbyStart();
    const auto& pHost = net.impl().pHostAddress_;
    std::printf("N state %d protocol %d sessions %zu host %d hostport %u\n", static_cast<int>(state),
                static_cast<int>(net.protocol()), net.sessionNames().size(), net.isHost() ? 1 : 0,
                pHost ? pHost->port() : 0u);
    std::printf("N again %d\n", static_cast<int>(net.waitForLobbyStart()));
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (state == NetLobbyStart::STARTED && std::chrono::steady_clock::now() < end)
    {
        net.processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    net.setMessageHandler(nullptr);
    return state == NetLobbyStart::STARTED ? 0 : 1;
}
