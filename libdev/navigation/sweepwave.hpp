#pragma once
// NavSweepWave: a circle on the ground that grows from a start radius at a fixed speed and reports
// to its owner, once each, the entities of the mobile actors and obstacles it reaches (those that
// carry a subject, and that its filters do not match); it ends in the update that
// reaches its largest radius. It watches the subject of every entity it has reported, so that one
// deleted meanwhile is forgotten. It registers with the space, which steps it and deletes its
// owner once it has finished.

#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "maths/point2d.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>

class NavManagerImpl;
class NavSweepWaveOwner;
class W4dEntity;
class W4dSubject;

class NavSweepWave : public W4dObserver
{
public:
    NavSweepWave(NavManagerImpl* pSpace, NavSweepWaveOwner* pOwner, double startTime, const MexPoint2d& centre,
                 float startRadius, float maxRadius, float growth);
    // Detaches from every subject reported, the last first.
    ~NavSweepWave() override;

    NavSweepWave(const NavSweepWave&) = delete;
    NavSweepWave& operator=(const NavSweepWave&) = delete;

    // Nothing before the start time.
    void update(double now);
    // Event 0 (the subject goes away) forgets the subject and ends the observation.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Actors and obstacles that the filters match are not reported.
    void setActorFilter(const CtlCountedPtr<NavRaceFilter>& filter) { actorFilter_ = filter; }
    void setObstacleFilter(const CtlCountedPtr<NavObstacleFilter>& filter) { obstacleFilter_ = filter; }
    void sweepsActors(bool on) { sweepsActors_ = on; }
    bool sweepsActors() const { return sweepsActors_; }
    void sweepsObstacles(bool on) { sweepsObstacles_ = on; }
    bool sweepsObstacles() const { return sweepsObstacles_; }

    bool finished() const { return finished_; }
    NavSweepWaveOwner* owner() const { return pOwner_; }
    double startTime() const { return startTime_; }
    const MexPoint2d& centre() const { return centre_; }
    float startRadius() const { return startRadius_; }
    float maxRadius() const { return maxRadius_; }
    float growth() const { return growth_; }
    const ctl_pvector<W4dSubject>& reached() const { return reached_; }

private:
    void report(W4dEntity& entity);

    double startTime_;
    MexPoint2d centre_;
    float startRadius_;
    float maxRadius_;
    float growth_;
    ctl_pvector<W4dSubject> reached_;
    NavSweepWaveOwner* pOwner_;
    NavManagerImpl* pSpace_;
    CtlCountedPtr<NavRaceFilter> actorFilter_;
    CtlCountedPtr<NavObstacleFilter> obstacleFilter_;
    bool finished_ = false;
    bool sweepsActors_ = true;
    bool sweepsObstacles_ = true;
};

std::ostream& operator<<(std::ostream& out, const NavSweepWave& wave);
