/*
 * Wraps an attack in an order that decides when a self-chosen fight should stop. doStart installs
 * the attack as a sub-operation, after which targetCheck answers true once the opponent is to be
 * given up, and onTargetEvent answers false for the same purpose when the opponent changes race.
 * On a network copy targetCheck gives up nothing, leaving the decision to the driving computer.
 */
#include "game/logic/orders/counterattackoperation.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <ostream>

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}
} // namespace

VLLogCounterattackOperation::VLLogCounterattackOperation(VLLogMobileActor* pCounterattacker, VLLogActor* pOpponent,
                                                         std::int32_t kind)
    : VLLogOperationWithTarget(VLLogOperationType::COUNTERATTACK, pCounterattacker, pOpponent),
      pCounterattacker_(pCounterattacker), kind_(kind)
{
}

VLLogCounterattackOperation::VLLogCounterattackOperation(PerConstructor) : VLLogOperationWithTarget(PerConstructor{})
{
}

VLLogCounterattackOperation::~VLLogCounterattackOperation()
{
    // The virtual call resolves here to this class's needsBroadcast(); in the base destructor it
    // would no longer do so.
    if (needsBroadcast() && !isNetworkCopy())
        announceCommandId();
}

void VLLogCounterattackOperation::doStart()
{
    VLLogOperationWithTarget::doStart();
    // Set before the early returns, so the first targetCheck tests the range at once.
    nextRangeCheck_ = simulationNow();
    // With actor callbacks no attack is installed, and targetCheck gives the opponent up for the
    // same reason.
    if (!pCounterattacker_ || !hasTarget() || pCounterattacker_->hasActorCallbacks())
        return;
    if (NetNetwork::instance().isSessionOpen() && !pCounterattacker_->isNetworkDriver())
        return;
    setSubOperation(new VLLogAttackOperation(pCounterattacker_, target(), VLLogAttackOperation::ORDINARY));
}

bool VLLogCounterattackOperation::targetCheck()
{
    if (isNetworkCopy())
        return false;
    if (pCounterattacker_->hasActorCallbacks())
        return true;
    VLLogActor& opponent = *target();
    const double now = simulationNow();
    if (now >= nextRangeCheck_)
    {
        // The next time is set whatever the result. A test at 100.0 puts the next at 104.0 or
        // later; calls in between skip the range and go straight to the sighting test below.
        nextRangeCheck_ = now + 4.0;
        const bool inRange =
            kind_ == AUTO_ATTACK ? pCounterattacker_->isInScanRange(opponent) : pCounterattacker_->isInAlertRange(opponent);
        if (!inRange)
            return true;
    }
    // An immobile opponent needs no recent sighting, so only the range or the callbacks can make
    // this check give it up.
    if (opponent.isMobile())
        return !opponent.wasRecentlySeenByRace(pCounterattacker_->race());
    return false;
}

bool VLLogCounterattackOperation::onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t code)
{
    // Other events, and events from other subjects, fall through to true, which keeps the
    // opponent.
    if (event == 1 && code == VLLogActor::RACE_CHANGED && hasTarget() && pSubject == static_cast<W4dSubject*>(target()))
        return pCounterattacker_ && pCounterattacker_->isHostileTo(target()->race());
    return true;
}

bool VLLogCounterattackOperation::needsBroadcast() const
{
    return pCounterattacker_ && pCounterattacker_->isNetworkDriver();
}

void VLLogCounterattackOperation::broadcast(std::int32_t mode)
{
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
    if (!needsBroadcast() || !pBroker || !hasTarget())
        return;
    // The id the broker returns is kept, so that the destructor can announce it when the order
    // ends.
    setCommandId(pBroker->sendCounterattack(static_cast<std::uint16_t>(pCounterattacker_->clientData()),
                                            static_cast<std::uint16_t>(target()->clientData()),
                                            static_cast<std::uint32_t>(kind_), static_cast<std::uint32_t>(mode)));
}

void VLLogCounterattackOperation::displayWaypoint(std::int32_t kind)
{
    // Evaluated at the first display and kept for the rest of the process, for all counterattacks.
    static const bool axisMarkers = axisMarkersWanted();
    displayTargetWaypoint(kind, "waypointnextattackcircle", "waypointattackarrow", "waypointattackcircle",
                          axisMarkers);
}

void VLLogCounterattackOperation::print(std::ostream& out) const
{
    out << "VLLogCounterattackOperation " << (kind_ == SOS_RESPONSE ? "[SOS response]" : "[Auto attack]") << '\n';
}

void perWrite(PerOstream& out, const VLLogCounterattackOperation& operation)
{
    // perRead takes the fields in this same order; changing one without the other breaks saved
    // games.
    out << static_cast<const VLLogOperationWithTarget&>(operation) << operation.pCounterattacker_
        << operation.nextRangeCheck_;
    perWriteRaw(out, operation.kind_);
}

void perRead(PerIstream& in, VLLogCounterattackOperation& operation)
{
    in >> static_cast<VLLogOperationWithTarget&>(operation);
    // The counterattacker is the actor whose orders hold the operation, read before them.
    perReadLinkPointer(in, operation.pCounterattacker_);
    in >> operation.nextRangeCheck_;
    perReadRaw(in, operation.kind_);
}
