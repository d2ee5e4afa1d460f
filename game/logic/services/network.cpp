/*
 * Holds the process's single record of the network game: a borrowed broker pointer, the races
 * driven here and the timing figures. On the host of an open session, update refreshes the timing
 * and sends the world time through the broker. In between, estimatedLatency answers from the
 * stored figures without asking the network.
 */
#include "game/logic/services/network.hpp"

#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagebroker.hpp"

#include "network/network.hpp"

#include <array>
#include <ostream>

class VLLogNetworkImpl
{
public:
    VLLogMessageBroker* pBroker = nullptr;
    // Every race is driven here until a set-up says otherwise.
    std::array<bool, 9> localRaces{true, true, true, true, true, true, true, true, true};
    // Starting at 0 makes the first sample wait until world time 10, unless reset is called
    // before.
    double lastSampleTime = 0.0;
    double maximumPing = 0.1;
    double sendInterval = 0.2;
    double timeSyncTolerance = 0.5;

    friend std::ostream& operator<<(std::ostream& out, const VLLogNetworkImpl& impl)
    {
        const void* pAddress = &impl;
        return out << "VLLogNetworkImpl " << pAddress << " start\n" << "VLLogNetworkImpl " << pAddress << " end\n";
    }
};

VLLogNetwork& VLLogNetwork::instance()
{
    static VLLogNetwork network;
    return network;
}

VLLogNetwork::VLLogNetwork() : pImpl_(new VLLogNetworkImpl) {}

VLLogNetwork::~VLLogNetwork()
{
    delete pImpl_;
}

void VLLogNetwork::setMessageBroker(VLLogMessageBroker* pBroker)
{
    pImpl_->pBroker = pBroker;
}

void VLLogNetwork::clearMessageBroker(VLLogMessageBroker*)
{
    pImpl_->pBroker = nullptr;
}

bool VLLogNetwork::hasMessageBroker() const
{
    return pImpl_->pBroker != nullptr;
}

VLLogMessageBroker* VLLogNetwork::messageBroker() const
{
    return pImpl_->pBroker;
}

VLLogMessageBroker* VLLogNetwork::sessionBroker() const
{
    return NetNetwork::instance().isSessionOpen() ? messageBroker() : nullptr;
}

bool VLLogNetwork::isLocalRace(int race) const
{
    // A race outside 0 to 8 makes at throw std::out_of_range; a negative one becomes a huge index
    // and throws too.
    return pImpl_->localRaces.at(race);
}

void VLLogNetwork::setLocalRace(int race, bool isLocal)
{
    pImpl_->localRaces.at(race) = isLocal;
}

void VLLogNetwork::update()
{
    NetNetwork& network = NetNetwork::instance();
    if (!network.isSessionOpen() || !network.isHost())
        return;
    const double now = worldTimeNow();
    // Exactly 10 s is enough: after a sample at 50, an update at 59.9 returns and one at 60 goes
    // on.
    if (pImpl_->lastSampleTime + 10.0 > now)
        return;
    pImpl_->maximumPing = network.maximumPing();
    pImpl_->sendInterval = 1.0 / network.maximumPacketsPerSecond();
    if (pImpl_->pBroker)
        pImpl_->pBroker->sendWorldTime();
    pImpl_->lastSampleTime = now;
}

void VLLogNetwork::reset()
{
    // Far enough back that the 10 s test passes at world time 0. If the world time restarted, a
    // last sample at 600 would otherwise hold off the next until 610. The stored ping and interval
    // stay in use meanwhile.
    pImpl_->lastSampleTime = -10000.0;
}

double VLLogNetwork::estimatedLatency() const
{
    return pImpl_->maximumPing + pImpl_->sendInterval;
}

double VLLogNetwork::timeSyncTolerance() const
{
    return pImpl_->timeSyncTolerance;
}

void VLLogNetwork::setTimeSyncTolerance(double seconds)
{
    pImpl_->timeSyncTolerance = seconds;
}

std::ostream& operator<<(std::ostream& out, const VLLogNetwork& network)
{
    const void* pAddress = &network;
    const void* pImpl = network.pImpl_;
    return out << "VLLogNetwork " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << *network.pImpl_ << "VLLogNetwork " << pAddress << " end\n";
}
