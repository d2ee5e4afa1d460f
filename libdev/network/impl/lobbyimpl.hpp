#pragma once
// The state of NetLobby: the service's settings and the service interface, which stays null.

#include "containers/string.hpp"
#include "network/guid.hpp"

#include <cstdint>
#include <map>

namespace platform::session
{
class LobbiedApplication;
}
class NetNetworkImpl;

// The lobby service's scoring interface, as the service offers it.
class NetLobbyService
{
public:
    virtual ~NetLobbyService() = default;
    virtual std::int32_t initialize(const NetGuid& settings, std::uint32_t maxPlayers, bool cheats, bool teams,
                                    std::uint32_t flags) = 0;
    virtual std::int32_t sendGameState(platform::session::LobbiedApplication* pApplication, std::uint32_t state) = 0;
    virtual void release() = 0;
};

class NetLobbyImpl
{
public:
    explicit NetLobbyImpl(NetNetworkImpl* pNetwork) : pNetwork_(pNetwork) {}
    ~NetLobbyImpl();
    NetLobbyImpl(const NetLobbyImpl&) = delete;
    NetLobbyImpl& operator=(const NetLobbyImpl&) = delete;

    // Hands the settings to the service, when there is one.
    void initialiseService();
    // Reads "LobbyScore.ini" of the current directory (or the packed archive); answers true.
    bool readSettings();

    bool initialised_ = false;
    NetLobbyService* pService_ = nullptr; // nothing in this system sets it
    NetNetworkImpl* pNetwork_ = nullptr;
    NetGuid settingsGuid_;
    bool cheats_ = false;
    bool teams_ = false;
    std::uint32_t mode_ = 2; // mode 2 selects the service flags 0x8000
    std::map<string, std::uint32_t> playerNames_; // not filled in this system
};
