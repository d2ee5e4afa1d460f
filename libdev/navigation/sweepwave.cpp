/*
 * Steps a growing circle and tells its owner of the entities it newly touches. Each update works
 * out the radius, asks the space for actors and obstacles inside it and passes new entities to
 * report, which lists the subject, watches it and calls the owner. The reached list ties the parts
 * together: update uses it to skip entities already told of, beNotified takes out subjects that go
 * away, and the destructor detaches from those left.
 */
#include "navigation/sweepwave.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/sweepwaveowner.hpp"

#include "maths/circle2d.hpp"
#include "world/entity.hpp"
#include "world/subject.hpp"

#include <algorithm>
#include <ostream>

NavSweepWave::NavSweepWave(NavManagerImpl* pSpace, NavSweepWaveOwner* pOwner, double startTime,
                           const MexPoint2d& centre, float startRadius, float maxRadius, float growth)
    : startTime_(startTime), centre_(centre), startRadius_(startRadius), maxRadius_(maxRadius), growth_(growth),
      pOwner_(pOwner), pSpace_(pSpace)
{
    pSpace_->addSweepWave(this);
}

NavSweepWave::~NavSweepWave()
{
    // The space has unlinked a finished wave already; one deleted while growing leaves here.
    pSpace_->removeSweepWave(this);
    for (std::size_t i = reached_.size(); i-- != 0;)
        reached_[i]->detach(this);
}

void NavSweepWave::update(double now)
{
    if (now < startTime_)
        return;
    // A fresh id stamped on the entities already reached lets the loops below skip them by one
    // comparison instead of a search of the list.
    const std::uint32_t pass = W4dEntity::nextUniqueId();
    for (W4dSubject* pSubject : reached_)
        if (pSubject->hasEntity())
            pSubject->pEntity()->linkId(pass);

    // Worked out from the start time, so uneven steps add up no error: from radius 2 at growth 5,
    // 1.5 s gives 9.5. With a largest radius of 8 it is cut to 8 and the wave finishes, but this
    // last circle is still swept below.
    float radius = static_cast<float>((now - startTime_) * growth_ + startRadius_);
    if (radius >= maxRadius_)
    {
        radius = maxRadius_;
        finished_ = true;
    }
    const MexCircle2d circle(centre_, radius);
    if (sweepsActors_)
    {
        ctl_pvector<NavMobileActor> actors;
        pSpace_->actorsInCircle(circle, false, actorFilter_.isSet() ? actorFilter_.operator->() : nullptr, actors);
        for (NavMobileActor* pActor : actors)
        {
            W4dEntity& entity = pActor->entity();
            if (entity.linkId() != pass && entity.hasSubject())
                report(entity);
        }
    }
    if (!sweepsObstacles_)
        return;
    ctl_pvector<NavObstacle> obstacles;
    pSpace_->obstaclesInCircle(circle, obstacleFilter_.isSet() ? obstacleFilter_.operator->() : nullptr, obstacles);
    for (NavObstacle* pObstacle : obstacles)
    {
        W4dEntity* pEntity = pObstacle->body() ? pObstacle->body()->entity() : nullptr;
        if (!pEntity || pEntity->linkId() == pass || !pEntity->hasSubject())
            continue;
        // Other obstacles of the same entity are skipped in this pass.
        pEntity->linkId(pass);
        report(*pEntity);
    }
}

void NavSweepWave::report(W4dEntity& entity)
{
    W4dSubject* pSubject = entity.pSubject();
    if (reached_.capacity() == 0)
        reached_.reserve(64);
    // Listed and watched before the owner is called, so that if the callback makes the subject go
    // away, beNotified finds the entry.
    reached_.push_back(pSubject);
    pSubject->attach(this);
    pOwner_->entityReached(&entity);
}

bool NavSweepWave::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // An entry left behind would be followed by the next update and by the destructor.
    const auto at = std::find(reached_.begin(), reached_.end(), pSubject);
    if (at != reached_.end())
        reached_.erase(at);
    return false;
}

std::ostream& operator<<(std::ostream& out, const NavSweepWave& wave)
{
    return out << "NavSweepWave at " << wave.centre() << " from " << wave.startTime() << ": radius "
               << wave.startRadius() << " growing " << wave.growth() << " per second to " << wave.maxRadius() << ", "
               << wave.reached().size() << " reached" << (wave.finished() ? ", finished" : "");
}
