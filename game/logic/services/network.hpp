#pragma once
// VLLogNetwork: the logic's view of a network game. Whether one runs (a message broker is
// registered), the broker that carries logic events to the other players, which races this
// computer drives, and the host's timing: every 10 s of world time the host samples the largest
// ping and the send interval and sends its world time to the others. It exists in single-player
// games too, with no broker. Main thread only.

#include <iosfwd>

class VLLogMessageBroker;
class VLLogNetworkImpl;

class VLLogNetwork
{
public:
    static VLLogNetwork& instance();
    ~VLLogNetwork();
    VLLogNetwork(const VLLogNetwork&) = delete;
    VLLogNetwork& operator=(const VLLogNetwork&) = delete;

    // The broker registers itself when built and clears the registration when destroyed.
    void setMessageBroker(VLLogMessageBroker* pBroker);
    // Clears whichever broker is registered: the argument is not compared with it.
    void clearMessageBroker(VLLogMessageBroker* pBroker);
    bool hasMessageBroker() const;
    // Null when none is registered.
    VLLogMessageBroker* messageBroker() const;
    // The registered broker while a network session is open (NetNetwork::isSessionOpen), else
    // null: what the logic's senders go through.
    VLLogMessageBroker* sessionBroker() const;

    // Races 0 to 8 (0 the world's own); each starts true and keeps its value from game to game.
    bool isLocalRace(int race) const;
    void setLocalRace(int race, bool isLocal);

    // Once per frame of a running battle, after the simulation step: on the host, every 10 s of
    // world time, samples the timing and sends the world time (message type 32).
    void update();
    // The host's next update samples and sends at once.
    void reset();

    // The sampled largest ping plus the sampled send interval (0.3 s until the host samples).
    double estimatedLatency() const;
    // How far a received world time may differ from the local one before the clock is set (0.5 s).
    double timeSyncTolerance() const;
    void setTimeSyncTolerance(double seconds);

    friend std::ostream& operator<<(std::ostream& out, const VLLogNetwork& network);

private:
    VLLogNetwork();
    VLLogNetworkImpl* pImpl_;
};
