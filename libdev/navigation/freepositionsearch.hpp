#pragma once
// NavFreePositionSearch: the nearest spot near a point where a disc of a clearance overlaps no
// obstacle, avoidance area or (unless told otherwise) mobile actor. It tests the point itself,
// then casts rays outwards in 4, 8 and then 16 directions, moving each ray's probe past what it
// meets, and takes the nearest free probe. Its step-aside search finds where an actor should
// step so that another can pass it. One search serves one request.

#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/vec2.hpp"

#include <cstdint>

class NavManagerImpl;
class NavMobileActorImpl;
class NavSpaceBody;

struct NavFreePositionRay
{
    MexVec2 direction;
    // Along direction from the centre, to the ray's probe.
    float distance = 0.0f;
    float limit = 0.0f;
    std::uint32_t mark = 0;
    // The first body of the list not yet used to advance the ray.
    std::size_t nextIndex = 0;
    ctl_pvector<NavSpaceBody> bodies;
    bool done = false;
};

class NavFreePositionSearch
{
public:
    using RaceFilter = CtlCountedPtr<NavRaceFilter>;
    using ObstacleFilter = CtlCountedPtr<NavObstacleFilter>;

    NavFreePositionSearch(NavManagerImpl& space, const MexPoint2d& centre, float radius, const RaceFilter& actorFilter,
                          const ObstacleFilter& obstacleFilter, bool ignoreActors);
    ~NavFreePositionSearch();

    NavFreePositionSearch(const NavFreePositionSearch&) = delete;
    NavFreePositionSearch& operator=(const NavFreePositionSearch&) = delete;

    void setMaxDistance(float distance);
    void setPreferredDirection(const MexVec2& direction);
    void setKeepOffLargeObstacles(bool keepOff) { keepOffLargeObstacles_ = keepOff; }

    // False when every ray ends at its limit or is blocked.
    bool find(MexPoint2d& out);
    // Where the stepper should move so that the passer, going from passerPosition along the unit
    // passerDirection, gets by; false when the stepper is not in the way or no move is free.
    bool findStepAside(const NavMobileActorImpl& stepper, const NavMobileActorImpl& passer,
                       const MexPoint2d& passerPosition, const MexVec2& passerDirection, MexPoint2d& out) const;

    // The rays cast by the last find.
    std::size_t rayCount() const { return rays_.size(); }
    const ctl_vector<NavFreePositionRay>& rays() const { return rays_; }

private:
    // Appends the bodies overlapping the probe at the point that do not carry the mark (and then
    // marks them); their number.
    std::size_t gather(const MexPoint2d& point, std::uint32_t mark, ctl_pvector<NavSpaceBody>& out) const;
    void addRays(const MexVec2& base, std::size_t count, float step);
    // Moves the ray's probe past the bodies it has not yet used; whether one answered (or
    // blocked the ray).
    bool advance(NavFreePositionRay& ray) const;
    float limitFor(const MexVec2& direction) const;
    bool stepIsFree(const MexPoint2d& from, const MexVec2& direction, float length, float reach,
                    const ctl_pvector<NavSpaceBody>& bodies, MexPoint2d& out) const;

    MexPoint2d centre_;
    float radius_;
    float probeRadius_;
    MexVec2 preferredDirection_;
    float maxDistance_ = 0.0f;
    ctl_vector<NavFreePositionRay> rays_;
    NavManagerImpl* pSpace_;
    RaceFilter actorFilter_;
    ObstacleFilter obstacleFilter_;
    ctl_pvector<NavSpaceBody> found_;
    ctl_vector<std::uint8_t> startInside_;
    bool ignoreActors_;
    bool usePreferredDirection_ = false;
    bool useMaxDistance_ = false;
    bool keepOffLargeObstacles_ = false;
};
