#pragma once
// VLGuiMessageBrokerImpl: what the GUI message broker keeps. The host id is the network's: it is
// read from the session's player list at every receipt and player event, never taken from a
// message. The listeners are told in the order they were added.

#include "game/logic/services/messagebroker.hpp"

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class VLGuiIngame;
class VLGuiMultiplayerDataStore;
class VLGuiMultiplayerListener;

class VLGuiMessageBrokerImpl
{
public:
    using Listeners = ctl_vector<VLGuiMultiplayerListener*>;
    using RacesByPlayer = std::map<std::uint32_t, VLLogMessageBroker::RaceMask>;

    explicit VLGuiMessageBrokerImpl(VLGuiMultiplayerDataStore* pDataStore);
    // Empties the listener set without touching the listeners.
    ~VLGuiMessageBrokerImpl();
    VLGuiMessageBrokerImpl(const VLGuiMessageBrokerImpl&) = delete;
    VLGuiMessageBrokerImpl& operator=(const VLGuiMessageBrokerImpl&) = delete;

    // The start and end lines.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiMessageBrokerImpl& impl);

    // Not owned.
    VLGuiMultiplayerDataStore* pDataStore_;
    // True while a multiplayer battle runs.
    bool gameRunning_ = false;
    // The session host's player id as the network names it; 0 when none.
    std::uint32_t hostId_ = 0;
    // The way the local player last stepped through the wizards: true forward.
    bool wizardDirection_ = true;
    // Not owned; each at most once.
    Listeners listeners_;
    // The running battle's screen; not owned.
    VLGuiIngame* pIngame_ = nullptr;
    // The races last told to the logic's broker for each player.
    RacesByPlayer racesTold_;
};
