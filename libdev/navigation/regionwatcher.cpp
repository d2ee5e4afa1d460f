/*
 * Compares the actors a region query finds with those held from the last query and reports the
 * difference. The comparison uses one mark on each actor's body as scratch space, so a mark means
 * something only within a single update. An actor is observed exactly as long as it is in inside_;
 * code that changes one must change the other.
 */
#include "navigation/regionwatcher.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"

#include "world/entity.hpp"

#include <algorithm>
#include <ostream>

NavRegionWatcher::NavRegionWatcher(NavManager& space) : pSpace_(&space)
{
    inside_.reserve(4);
    pSpace_->impl().addRegionWatcher(this);
}

NavRegionWatcher::~NavRegionWatcher()
{
    for (NavMobileActor* pActor : inside_)
        pActor->removeObserver(this);
    pSpace_->impl().removeRegionWatcher(this);
}

void NavRegionWatcher::actorDeleted(NavMobileActor& actor)
{
    const auto at = std::find(inside_.begin(), inside_.end(), &actor);
    if (at != inside_.end())
        inside_.erase(at);
}

void NavRegionWatcher::update(double worldTime)
{
    // With interval 2 and a last query at 10, steps before 12 return here.
    if (interval_ != 0.0 && lastQuery_ + interval_ > worldTime)
        return;
    lastQuery_ = worldTime;

    ctl_pvector<NavMobileActor> found;
    found.reserve(8);
    query(filter_, found);

    // Marked: held and not (yet) found inside.
    for (NavMobileActor* pActor : found)
        pActor->impl().regionMark(false);
    // This loop must come second: an actor in both lists has to end up marked.
    for (NavMobileActor* pActor : inside_)
        pActor->impl().regionMark(true);

    for (std::size_t i = found.size(); i-- != 0;)
    {
        NavMobileActor* pActor = found[i];
        NavMobileActorImpl& body = pActor->impl();
        // A held actor that is too high keeps its mark here, so the last loop reports it as left.
        if (!(body.state().altitude < maxAltitude_))
            continue;
        if (body.regionMark())
            body.regionMark(false);
        else
        {
            inside_.push_back(pActor);
            pActor->addObserver(this);
            entered(body.logicObject());
        }
    }

    // Runs backwards so that erasing entry i does not shift entries still to be visited. Newcomers
    // carry no mark and stay.
    for (std::size_t i = inside_.size(); i-- != 0;)
    {
        NavMobileActor* pActor = inside_[i];
        NavMobileActorImpl& body = pActor->impl();
        if (!body.regionMark())
            continue;
        pActor->removeObserver(this);
        inside_.erase(inside_.begin() + static_cast<std::ptrdiff_t>(i));
        left(body.logicObject());
    }
}

void NavRegionWatcher::forget()
{
    // Actors still in the region are reported through entered again at the next query.
    for (NavMobileActor* pActor : inside_)
        pActor->removeObserver(this);
    inside_.clear();
}

std::ostream& operator<<(std::ostream& out, const NavRegionWatcher& watcher)
{
    return out << "NavRegionWatcher every " << watcher.interval() << " s, last " << watcher.lastQueryTime()
               << ", below altitude " << watcher.maxAltitude() << ", " << watcher.inside().size() << " inside\n";
}
