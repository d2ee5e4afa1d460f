#pragma once
// NavRegionWatcher: tells its owner which mobile actors enter and leave a region of the
// battlefield. The space steps every watcher each frame; at its own interval the watcher asks
// its region for the actors in it (the query of a derived kind), compares them with those it
// holds and reports the newcomers through entered and those gone or risen too high through left,
// each with its game object. It observes each actor it holds, so a held actor that is deleted is
// dropped without a left.

#include "navigation/mobileactorobserver.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/racerelations.hpp"

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"

#include <cstddef>
#include <iosfwd>

class NavManager;
class NavMobileActor;

class NavRegionWatcher : public NavMobileActorObserver
{
public:
    using Filter = CtlCountedPtr<NavRaceFilter>;

    // Registers with the space.
    explicit NavRegionWatcher(NavManager& space);
    // Stops observing the held actors and leaves the space.
    virtual ~NavRegionWatcher();

    NavRegionWatcher(const NavRegionWatcher&) = delete;
    NavRegionWatcher& operator=(const NavRegionWatcher&) = delete;

    void actorDeleted(NavMobileActor& actor) override;

    // The actor's game object came into the region or left it.
    virtual void entered(NavLogicObject object) = 0;
    virtual void left(NavLogicObject object) = 0;
    // Appends the actors in the region that the filter (when set) does not exclude; the count.
    virtual std::size_t query(const Filter& filter, ctl_pvector<NavMobileActor>& found) = 0;

    // The actors the query leaves out.
    void setFilter(const Filter& filter) { filter_ = filter; }
    // Seconds between queries; 0 queries at every step.
    void setInterval(double seconds) { interval_ = seconds; }
    double interval() const { return interval_; }
    // An actor counts as inside only while its altitude is below this.
    void setMaxAltitude(float altitude) { maxAltitude_ = altitude; }
    float maxAltitude() const { return maxAltitude_; }
    double lastQueryTime() const { return lastQuery_; }

    // Queries when the interval has passed since the last query and reports the changes.
    void update(double worldTime);
    // Lets go of the held actors without telling left.
    void forget();

    // The actors inside at the last query, less those deleted since.
    const ctl_pvector<NavMobileActor>& inside() const { return inside_; }
    NavManager& space() const { return *pSpace_; }

private:
    double interval_ = 0.0;
    double lastQuery_ = 0.0;
    float maxAltitude_ = 1.0f;
    Filter filter_;
    ctl_pvector<NavMobileActor> inside_;
    NavManager* pSpace_;
};

std::ostream& operator<<(std::ostream& out, const NavRegionWatcher& watcher);
