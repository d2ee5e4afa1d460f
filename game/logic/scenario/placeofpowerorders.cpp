// The occupation orders of a place of power: attracting an occupier to a free place, keeping the
// occupier on the centre, a computer race's choice of the best occupier, and the offer to a killer.

#include "game/logic/scenario/placeofpower.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/aiprofile.hpp"
#include "maths/circle2d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

namespace
{
// Seconds after a user's order during which recallOccupier leaves the occupier where the user sent
// it.
constexpr double userOrderGrace = 3.0;
// A squared distance: 0.01 means within 0.1 of the centre in the ground plane.
constexpr float centredSqrDistance = 0.01f;

double simNow()
{
    return SimManager::instance().simTime().time();
}

// Null for a number outside 0 to 8, tested before the lookup, and for a race whose type is not AI.
// Callers must also expect null from an AI race that has no profile yet.
const VLPhysAIProfile* computerProfile(std::int32_t race)
{
    if (race < 0 || race > 8)
        return nullptr;
    const VLLogIRace& entry = VLLogScenarioImpl::instance().race(race);
    return entry.type() == VLLogRaceType::AI ? entry.aiProfile() : nullptr;
}

bool relinquishes(std::int32_t race)
{
    const VLPhysAIProfile* pProfile = computerProfile(race);
    return pProfile && pProfile->relinquishesPopsToPlayersRace();
}

// The local race itself is excluded, so an actor is never both local and party in
// findBestOccupier's ranking.
bool isPartyMember(const VLLogActor& actor)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    return !actor.belongsToLocalRace() &&
           scenario.disposition(actor.race(), scenario.localRace()) == Disposition::PARTY_MEMBER;
}

// An immobile actor is never better, and the test for it must come first because it makes the
// downcast valid.
bool isBetter(const VLLogActor& actor, const VLLogActor& other)
{
    return actor.isMobile() && static_cast<const VLLogMobileActor&>(actor).isBetterOccupierThan(other);
}
} // namespace

void VLLogPlaceOfPower::orderActorOnto(VLLogActor& actor) const
{
    if (!actor.isMobile())
        return;
    auto* pMove = new VLLogMoveToOperation(&static_cast<VLLogMobileActor&>(actor), position(), false, -1.0f);
    pMove->setOntoPlaceOfPower(true);
    VLLogIOperationsMinister::issue(&actor, pMove, 0);
}

// Sends at most one actor per call. The tracker lists the soonest arrival first, so the first
// actor that passes the zone, attraction and standing tests gets the order. A place without a zone
// skips the zone test.
void VLLogPlaceOfPower::attractOccupier()
{
    const MexPoint3d at = position();
    const MexPoint3d standPoint(at.x(), at.y(), at.z() + 1.0f);
    for (const VLLogActorDistance& entry : pTracker_->actors())
    {
        VLLogActor& actor = entry.actor();
        if (pZone_ && !pZone_->isActiveFor(actor.race()))
            continue;
        if (!actor.isMobile() || !isAttractable(actor))
            continue;
        const auto& mobile = static_cast<const VLLogMobileActor&>(actor);
        // One test answers both the place to stand and the room at the centre.
        if (!VLLogAIHelper::canStandAt(mobile, standPoint) || !VLLogAIHelper::canStandAt(mobile, at))
            continue;
        orderActorOnto(actor);
        return;
    }
}

bool VLLogPlaceOfPower::isAttractable(VLLogActor& actor) const
{
    // In a session each machine attracts only actors of its own local races, so two machines do
    // not order the same actor.
    if (NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(actor.race()))
        return false;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const Disposition towards = scenario.disposition(actor.race(), scenario.localRace());
    const bool playersSide =
        actor.isLocalPlayerWizard() || towards == Disposition::PARTY_MEMBER || towards == Disposition::SAME_RACE;
    if (!playersSide)
    {
        const VLPhysAIProfile* pProfile = computerProfile(actor.race());
        if (!pProfile || !pProfile->usesPops())
            return false;
    }
    // Actors on the player's side are taken only when idle, so an order they are carrying out is
    // not replaced. A computer race's actor decides for itself, provided its profile uses such
    // places.
    const bool wants = playersSide ? actor.isIdle()
                                   : actor.isMobile() &&
                                         static_cast<VLLogMobileActor&>(actor).considerOccupying(*this);
    // While one actor of a race is on its way, no second one of that race is attracted.
    return wants && !pTracker_->isApproachedByRace(actor.race());
}

void VLLogPlaceOfPower::keepOccupierInPlace()
{
    // The time is set again even when recallOccupier gave no order. After a check at 10.0 the next
    // one is due at 13.0, and as the test is "<=", a call at exactly 13.0 still waits.
    if (simNow() <= nextRecallCheck_)
        return;
    recallOccupier();
    nextRecallCheck_ = simNow() + checkInterval;
}

void VLLogPlaceOfPower::recallOccupier()
{
    if (!pOccupier_)
        return;
    // An occupier whose race another computer drives is recalled there; its copy here follows.
    if (NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(pOccupier_->race()))
        return;
    const VLLogIStrategyQueue& queue = pOccupier_->strategyQueue();
    if (queue.hadUserOrderWithin(userOrderGrace) || queue.isBusyUninterruptible() || isOccupierAtCentre())
        return;
    orderActorOnto(*pOccupier_);
}

// Compares squares and ignores height: an offset of (0.05, 0.05) gives 0.005 and counts as
// centred, (0.1, 0.05) gives 0.0125 and does not.
bool VLLogPlaceOfPower::isOccupierAtCentre() const
{
    if (!pOccupier_)
        return false;
    const MexPoint3d& at = pOccupier_->globalTransform().position();
    const MexPoint2d centre = pTracker_->centre();
    const float dx = at.x() - centre.x();
    const float dy = at.y() - centre.y();
    return dx * dx + dy * dy <= centredSqrDistance;
}

bool VLLogPlaceOfPower::isBestOccupierCheckDue() const
{
    return simNow() >= nextBestOccupierCheck_;
}

// Orders the present occupier away before the better one is sent to the same spot. pOccupier_
// itself is not changed here; both actors merely receive move orders. The next check is set
// whether or not anyone was exchanged.
void VLLogPlaceOfPower::ensureBestOccupier()
{
    if (!pOccupier_)
        return;
    VLLogActor* pBest = nullptr;
    if (findBestOccupier(pOccupier_->race(), pBest) && pBest && pBest != pOccupier_)
    {
        moveOccupierAside();
        orderActorOnto(*pBest);
    }
    nextBestOccupierCheck_ = simNow() + checkInterval;
}

// Starts from the present occupier if it is of the given race, then lets each attractable actor in
// the tracker challenge the best so far. Actors of other races compete only when that occupier's
// race gives its places up to the player's; on a free place just the given race is considered.
// False, with pBest null, when nobody qualifies.
bool VLLogPlaceOfPower::findBestOccupier(std::int32_t race, VLLogActor*& pBest)
{
    pBest = nullptr;
    bool found = false;
    bool relinquishing = false;
    if (pOccupier_ && pOccupier_->race() == race)
    {
        pBest = pOccupier_;
        found = true;
        relinquishing = relinquishes(race);
    }
    for (const VLLogActorDistance& entry : pTracker_->actors())
    {
        VLLogActor& actor = entry.actor();
        const bool local = actor.belongsToLocalRace();
        const bool party = isPartyMember(actor);
        if (!isAttractable(actor) || !(actor.race() == race || (relinquishing && (local || party))))
            continue;
        bool replaces = false;
        // When relinquishing, local actors rank above party members and those above the race's
        // own, and isBetter decides only within a rank. With an occupier of race 3, a party member
        // replaces it, a local actor then replaces the party member, and a later party member
        // changes nothing.
        if (!pBest)
            replaces = true;
        else if (!relinquishing)
            replaces = isBetter(actor, *pBest);
        else if (pBest->belongsToLocalRace())
            replaces = local && isBetter(actor, *pBest);
        else if (isPartyMember(*pBest))
            replaces = local || (party && isBetter(actor, *pBest));
        else
            replaces = local || party || isBetter(actor, *pBest);
        if (replaces)
        {
            pBest = &actor;
            found = true;
        }
    }
    return found;
}

void VLLogPlaceOfPower::moveOccupierAside()
{
    if (!pOccupier_ || !pOccupier_->isMobile())
        return;
    const MexPoint2d beside = pointBesidePlace();
    auto* pMove = new VLLogMoveToOperation(static_cast<VLLogMobileActor*>(pOccupier_),
                                           MexPoint3d(beside.x(), beside.y(), 0.0f), false, -1.0f);
    VLLogIOperationsMinister::issue(pOccupier_, pMove, 0);
    // The occupier's next think is put off by 1.5, which gives the order to step aside a head
    // start.
    pOccupier_->setNextThinkDelay(1.5);
}

// Draws points in a circle until one falls outside the nearer limit. With an inner radius of 4 the
// circle has radius 7 and points closer than 5 are drawn again, so the result lies 5 to 7 from the
// centre, clear of the inner range. The ring is always 2 wide, so the loop has points to find.
MexPoint2d VLLogPlaceOfPower::pointBesidePlace() const
{
    const MexPoint2d centre = pTracker_->centre();
    const MexCircle2d circle(centre, innerRadius_ + 3.0f);
    const float nearest = innerRadius_ + 1.0f;
    MexPoint2d point;
    do
    {
        circle.randomPoint(point);
    } while ((point.x() - centre.x()) * (point.x() - centre.x()) + (point.y() - centre.y()) * (point.y() - centre.y()) <
             nearest * nearest);
    return point;
}

// True means the actor accepted: inside the inner range it becomes the occupier at once and drops
// its orders, further away it is ordered to walk there.
bool VLLogPlaceOfPower::offerTo(VLLogActor& actor)
{
    if (!actor.isMobile() || !static_cast<VLLogMobileActor&>(actor).considerOccupying(*this))
        return false;
    if (pTracker_->isInInnerRange(actor.globalTransform().position()))
    {
        setOccupier(&actor);
        actor.cancelOrders();
    }
    else
        orderActorOnto(actor);
    return true;
}

// False for a free place and for an actor of another race.
bool VLLogPlaceOfPower::isBetterSameRaceOccupier(const VLLogActor& actor) const
{
    return pOccupier_ && actor.race() == pOccupier_->race() && isBetter(actor, *pOccupier_);
}
