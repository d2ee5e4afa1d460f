#pragma once
// NetLobby: the network's hook for the lobby service that ran the lobby which launched the game. It is
// made by a lobby start and lives with the network. Its settings come from "LobbyScore.ini"; the
// service's scoring interface is an outside component that nothing here creates, so without it
// initialising and reporting do nothing.

#include "containers/string.hpp"

class NetLobbyImpl;
class NetNetworkImpl;

class NetLobby
{
public:
    explicit NetLobby(NetNetworkImpl* pNetwork);
    ~NetLobby();
    NetLobby(const NetLobby&) = delete;
    NetLobby& operator=(const NetLobby&) = delete;

    // A player's name: no effect.
    void addPlayer(const string& name);
    // Tells the service, when it accepted the settings, that the game starts.
    void reportGameIsStarting();
    void setInitialised(bool initialised);
    bool isInitialised() const;

    NetLobbyImpl& impl() { return *pImpl_; }

private:
    NetLobbyImpl* pImpl_;
};
