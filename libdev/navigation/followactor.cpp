/*
 * Steers one actor so that the gap to another stays inside a band. A steer call first settles
 * which point stands for the followed actor: its real, last seen or predicted position. It then
 * sorts the gap into a state, derives a goal point from it, and turns the state into a direction
 * and distance, going through the route follower when the gap needs correcting. The state is kept
 * between calls, so a correction runs on past the edge of the band. An observer drops the followed
 * actor when it is deleted.
 */
#include "navigation/followactor.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/routefollower.hpp"
#include "navigation/sensor.hpp"

#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>

namespace
{
// Tolerance on both edges of the band, so rounding at an edge does not start a correction.
constexpr float bandSlack = 0.001f;
constexpr std::int32_t replanEvery = 50;

float horizontalDistance(const MexPoint3d& a, const MexPoint3d& b)
{
    const float dx = b.x() - a.x();
    const float dy = b.y() - a.y();
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

// Both actors must be non-null, since their implementations are taken here. The default facing
// tolerance is one degree, a cosine of about 0.99985.
NavFollowActor::NavFollowActor(NavMobileActor* pFollower, NavMobileActor* pFollowed, float minDistance,
                               float maxDistance)
    : NavDestination(pFollower),
      watcher_(*this),
      minDistance_(minDistance),
      maxDistance_(maxDistance),
      facingCosine_(std::cos(std::numbers::pi / 180.0)),
      pFollower_(&pFollower->impl()),
      pFollowed_(&pFollowed->impl())
{
    pFollowed_->addObserver(&watcher_);
}

// A followed actor that is still there must forget the watcher, which dies with this object.
NavFollowActor::~NavFollowActor()
{
    if (pFollowed_)
        pFollowed_->removeObserver(&watcher_);
}

void NavFollowActor::Watcher::actorDeleted(NavMobileActor& /*actor*/) { follow_.pFollowed_ = nullptr; }

void NavFollowActor::setDistances(float minDistance, float maxDistance)
{
    minDistance_ = minDistance;
    maxDistance_ = maxDistance;
}

// The limits are subtracted from the followed actor's z, so upper has to be the larger number.
// With the followed actor at z 10, upper 3 and lower 1 accept heights from 7 to 9.
void NavFollowActor::setHeightBand(float offset, float upper, float lower)
{
    heightOffset_ = offset;
    heightUpper_ = upper;
    heightLower_ = lower;
    heightBand_ = true;
}

void NavFollowActor::setPrediction(double lookaheadTime, float projectileSpeed)
{
    lookaheadTime_ = lookaheadTime;
    projectileSpeed_ = projectileSpeed;
    predict_ = lookaheadTime != 0.0 || projectileSpeed != 0.0f;
}

void NavFollowActor::activate()
{
    if (pFollowed_)
        pFollower_->routeFollower().setGoal(pFollowed_->position());
    replanCounter_ = 0;
}

bool NavFollowActor::follows(const W4dEntity& entity) const { return pFollowed_ && pFollowed_->entity() == &entity; }

bool NavFollowActor::followedPosition(const MexPoint3d& position, MexPoint3d& point, float& d) const
{
    bool actual = true;
    // Without a recent enough sighting the last seen position stands in. It is never predicted
    // from, because the prediction starts from the actor's real movement.
    if (useSightings_ && !pFollowed_->sensor().seenWithin(pFollower_->race(), sightMemory_))
    {
        if (!pFollowed_->sensor().lastSeenPosition(pFollower_->race(), point))
            return false;
        actual = false;
    }
    if (actual)
        point = pFollowed_->position();
    d = horizontalDistance(position, point);
    if (actual && predict_)
    {
        // A look-ahead of 0.5 with a distance of 30 and a speed of 20 gives 0.5 + 1.5 = 2. The
        // flight time uses the present distance and is not refined for the predicted one.
        double ahead = lookaheadTime_;
        if (projectileSpeed_ != 0.0f)
            ahead += d / projectileSpeed_;
        MexTransform3d predicted;
        pFollowed_->predictedTransform(ahead, predicted);
        point = predicted.position();
        d = horizontalDistance(position, point);
    }
    return true;
}

NavSteerResult NavFollowActor::steer(const MexPoint3d& position, const MexVec2& heading, MexVec2& direction,
                                     float& distance, MexPoint3d& point)
{
    float d = 0.0f;
    // A distance of 0 has to leave here, as the direction below divides by it. The output
    // direction and distance are not written on this path.
    if (!pFollowed_ || !followedPosition(position, point, d) || d == 0.0f)
    {
        followState_ = FOLLOW_IN_RANGE;
        return STEER_ARRIVED;
    }
    const MexPoint3d followedAt = point;
    const float followedClearance = pFollowed_->clearance();
    const float gap = d - (followedClearance + pFollower_->clearance());
    const MexVec2 u((point.x() - position.x()) / d, (point.y() - position.y()) / d);

    FollowState state = FOLLOW_IN_RANGE;
    float t = 0.0f;
    if (gap > maxDistance_ + bandSlack)
    {
        state = FOLLOW_TOO_FAR;
        // t is the fraction of the way to the followed actor. At distance 20, with followed
        // clearance 1 and maximum 5, it is 1 - 6 / 20 = 0.7, which puts the point 6 from the
        // followed centre.
        t = 1.0f - (followedClearance + maxDistance_) / d;
    }
    else if (gap < minDistance_ - bandSlack)
    {
        state = FOLLOW_TOO_CLOSE;
        // Here t turns negative when the point lies behind the follower: at distance 4, clearance
        // 1 and minimum 5 it is 1 - 6 / 4 = -0.5, a point 2 further back.
        t = 1.0f - (followedClearance + minDistance_) / d;
    }
    else if (turnToFace_ && static_cast<double>(u.x()) * heading.x() + static_cast<double>(u.y()) * heading.y() <
                                facingCosine_)
        state = FOLLOW_FACING;
    else
    {
        // Once outside the band, keep correcting until the gap crosses its middle.
        const float mid = 0.5f * (minDistance_ + maxDistance_);
        // followState_ still holds the previous call's state. With a band of 4 to 10, an approach
        // begun outside goes on at gap 9 and ends at 7.
        if (followState_ == FOLLOW_TOO_FAR && gap > mid)
            state = FOLLOW_TOO_FAR;
        else if (followState_ == FOLLOW_TOO_CLOSE && gap < mid)
            state = FOLLOW_TOO_CLOSE;
    }

    if (t == 0.0f)
    {
        point.setX(position.x());
        point.setY(position.y());
    }
    else
    {
        point.setX((1.0f - t) * position.x() + t * followedAt.x());
        point.setY((1.0f - t) * position.y() + t * followedAt.y());
    }

    bool heightsMatch = true;
    if (heightBand_)
    {
        point.setZ(followedAt.z() - heightOffset_);
        heightsMatch = !(position.z() > followedAt.z() - heightUpper_ || position.z() < followedAt.z() - heightLower_);
    }

    NavSteerResult result = STEER_ARRIVED;
    switch (state)
    {
    case FOLLOW_IN_RANGE:
        // In the band but at the wrong height, the follower reports a move of length 0 along its
        // heading, so that it does not count as arrived.
        if (!heightsMatch)
        {
            direction = heading;
            distance = 0.0f;
            result = STEER_MOVE;
        }
        break;
    case FOLLOW_FACING:
        direction = u;
        distance = 0.0f;
        result = STEER_MOVE;
        break;
    case FOLLOW_TOO_FAR:
    case FOLLOW_TOO_CLOSE:
    {
        NavRouteFollower& route = pFollower_->routeFollower();
        // Counts correcting calls only, so the route is aimed afresh on the 50th of them instead
        // of on each call.
        if (++replanCounter_ == replanEvery)
        {
            replanCounter_ = 0;
            route.setGoal(followedAt);
        }
        const std::int32_t detour = route.steer(position, direction, distance);
        // With no waypoint to round, the follower goes straight. Backing off may cover what is
        // left up to the maximum: 8 for a maximum of 10 and a gap of 2.
        if (detour == NavRouteFollower::NO_WAYPOINT)
        {
            if (state == FOLLOW_TOO_FAR)
            {
                direction = u;
                distance = d;
            }
            else
            {
                direction = MexVec2(-u.x(), -u.y());
                distance = maxDistance_ - gap;
            }
            result = STEER_MOVE;
        }
        else
            result = detour == NavRouteFollower::AT_APPROACH_POINT ? STEER_FAILED : STEER_MOVE;
        break;
    }
    }
    followState_ = state;
    return result;
}

void NavFollowActor::print(std::ostream& out) const
{
    // The logic objects are written as the pointers they once were.
    const auto asPointer = [](std::uint32_t object) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(object));
    };
    out << "NavFollowActor: Following [" << asPointer(pFollower_->entity()->clientData()) << "]" << " followed [";
    if (pFollowed_)
        out << asPointer(pFollowed_->entity()->clientData()) << "]";
    else
        out << "not set ]";
    out << " min " << minDistance_ << " max " << maxDistance_ << " turn to face " << turnToFace_ << '\n';
}
