/*
 * Gathers the living, active mobile actors around a centre and sorts them by distance or travel
 * time. Queries such as actors() and isEmpty() pass through refreshIfDue(), which rebuilds and
 * sorts the list once the stored time has come; the range tests use only the fixed centre and
 * radii and never refresh. The tracker attaches itself to each actor it lists, and clear() and the
 * destructor detach it again, while beNotified drops a deleted actor and makes the list due.
 */
#include "game/logic/scenario/localactorstracker.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/istrategyqueue.hpp"

#include "game/data/classdata.hpp"
#include "maths/point3d.hpp"
#include "navigation/racemask.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace
{
constexpr double REFRESH_INTERVAL = 0.1;
// The last index of approachFlags_, whose nine slots are 0 to 8; the two must change together.
constexpr std::int32_t LAST_RACE = 8;

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

float sqrDistance2d(const MexPoint2d& centre, float x, float y)
{
    const float dx = x - centre.x();
    const float dy = y - centre.y();
    return dx * dx + dy * dy;
}
} // namespace

// key_ is worked out by travelTime(), which reads pActor_ and sqrDistance_, so both must stay
// declared before key_. With a squared distance of 100 and a speed of 5, mode 1 gives the key 10 /
// 5 = 2, any other mode gives 100.
VLLogActorDistance::VLLogActorDistance(VLLogActor* pActor, float sqrDistance, std::int32_t mode)
    : pActor_(pActor), sqrDistance_(sqrDistance), key_(mode == 1 ? travelTime() : sqrDistance),
      worldId_(pActor->clientData())
{
}

float VLLogActorDistance::travelTime() const
{
    const auto& data = static_cast<const VLPhysMobileObjectData&>(pActor_->physicalData());
    const float speed = data.speed();
    // Written as a negation so that a NaN speed is caught as well as zero and negative ones;
    // infinity sorts such actors last.
    if (!(speed > 0.0f))
        return std::numeric_limits<float>::infinity();
    return std::sqrt(sqrDistance_) / speed;
}

bool VLLogActorDistance::operator<(const VLLogActorDistance& other) const
{
    return key_ < other.key_;
}

VLLogILocalActorsTracker::VLLogILocalActorsTracker(std::int32_t race, const MexPoint2d& centre, float radius,
                                                   std::int32_t mode)
    : race_(race), centre_(centre), sqrRadius_(radius * radius), radius_(radius), mode_(mode)
{
}

VLLogILocalActorsTracker::VLLogILocalActorsTracker(std::int32_t race, const MexPoint2d& centre, float radius,
                                                   float innerRadius, std::int32_t mode)
    : VLLogILocalActorsTracker(race, centre, radius, mode)
{
    sqrInnerRadius_ = innerRadius * innerRadius;
    hasApproachFlags_ = true;
}

VLLogILocalActorsTracker::~VLLogILocalActorsTracker()
{
    for (const VLLogActorDistance& entry : entries_)
        entry.actor().detach(this);
}

void VLLogILocalActorsTracker::refreshIfDue()
{
    if (simulationNow() >= nextRefreshTime_)
        refresh();
}

void VLLogILocalActorsTracker::clear()
{
    for (const VLLogActorDistance& entry : entries_)
        entry.actor().detach(this);
    entries_.clear();
    if (hasApproachFlags_)
    {
        approachFlags_.fill(false);
        for (auto& flag : otherApproachFlags_)
            flag.second = false;
    }
    nextRefreshTime_ = 0.0;
}

void VLLogILocalActorsTracker::refresh()
{
    if (!entries_.empty())
        clear();
    rebuild();
    // Equal records keep the gathering's order, by world id.
    std::sort(entries_.begin(), entries_.end(),
              [](const VLLogActorDistance& a, const VLLogActorDistance& b) { return a.worldId() < b.worldId(); });
    // Sorting by id first and then stably by key settles ties: ids 9, 7, 3 with keys 4, 1, 4 end
    // as 7, 3, 9.
    std::stable_sort(entries_.begin(), entries_.end());
    nextRefreshTime_ = simulationNow() + REFRESH_INTERVAL;
}

void VLLogILocalActorsTracker::rebuild()
{
    if (entries_.capacity() == 0)
        entries_.reserve(4);
    // A tracker of race R gathers R and race 0; one of race 0 every race but 0.
    const NavRaceMask exclusion = race_ == 0 ? NavRaceMask(1u) : VLLogAIHelper::otherRacesMask(race_);
    // Any non-zero tracker mode becomes 1, so mode 2 also orders by travel time; only 0 orders by
    // distance.
    const std::int32_t recordMode = mode_ != 0 ? 1 : 0;
    const ctl_pvector<VLLogActor> gathered = VLLogAIHelper::actorsNear(
        MexPoint3d(centre_.x(), centre_.y(), 0.0f), radius_, exclusion, 0, VLLogAIHelper::EXCLUDE_IMMOBILE);
    for (VLLogActor* pActor : gathered)
    {
        if (pActor->isDead() || !pActor->isActive())
            continue;
        MexPoint3d position;
        pActor->position(&position);
        entries_.emplace_back(pActor, sqrDistance2d(centre_, position.x(), position.y()), recordMode);
        // Needed for beNotified to hear of the actor's deletion; otherwise the entry would keep a
        // dangling pointer until the next refresh.
        pActor->attach(this);
        if (hasApproachFlags_ && pActor->strategyQueue().isDestinationQueued(centre_))
        {
            const auto race = static_cast<std::int32_t>(pActor->race());
            if (race >= 0 && race <= LAST_RACE)
                approachFlags_[static_cast<std::size_t>(race)] = true;
            else
                otherApproachFlags_[race] = true;
        }
    }
}

bool VLLogILocalActorsTracker::isEmpty()
{
    refreshIfDue();
    return entries_.empty();
}

// The reference is to the live list: a later query that refreshes, or a listed actor's deletion,
// invalidates iterators into it.
const VLLogILocalActorsTracker::Entries& VLLogILocalActorsTracker::actors()
{
    refreshIfDue();
    return entries_;
}

bool VLLogILocalActorsTracker::isApproachedByRace(std::int32_t race)
{
    refreshIfDue();
    if (!hasApproachFlags_)
        return false;
    if (race >= 0 && race <= LAST_RACE)
        return approachFlags_[static_cast<std::size_t>(race)];
    const auto flag = otherApproachFlags_.find(race);
    return flag != otherApproachFlags_.end() && flag->second;
}

bool VLLogILocalActorsTracker::isInRange(const MexPoint3d& point) const
{
    return sqrDistance2d(centre_, point.x(), point.y()) <= sqrRadius_;
}

// A tracker made without an inner radius has 0 here, so only a point at the centre itself passes.
bool VLLogILocalActorsTracker::isInInnerRange(const MexPoint3d& point) const
{
    return sqrDistance2d(centre_, point.x(), point.y()) <= sqrInnerRadius_;
}

bool VLLogILocalActorsTracker::isDestinationInRange(const VLLogActor& actor) const
{
    // Used only when lastMoveDestination returns true, since the && skips the distance otherwise.
    MexPoint2d destination;
    return actor.strategyQueue().lastMoveDestination(&destination) &&
           sqrDistance2d(centre_, destination.x(), destination.y()) <= sqrRadius_;
}

bool VLLogILocalActorsTracker::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // The entries are upcast and compared by address, so the subject, which is being deleted, is
    // never used as an actor.
    const auto listed = std::find_if(entries_.begin(), entries_.end(), [pSubject](const VLLogActorDistance& entry)
                                     { return static_cast<W4dSubject*>(&entry.actor()) == pSubject; });
    if (listed != entries_.end())
        entries_.erase(listed);
    nextRefreshTime_ = 0.0;
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLLogILocalActorsTracker& tracker)
{
    const void* pAddress = &tracker;
    return out << "VLLogILocalActorsTracker " << pAddress << " start\n"
               << "VLLogILocalActorsTracker " << pAddress << " end\n";
}
