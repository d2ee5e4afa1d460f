/*
 * Decides whether an actor is matched by a filter or by those linked after it, each subclass
 * supplying its own test.
 */
#include "navigation/racefilter.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"

NavRaceFilter::~NavRaceFilter() = default;

bool NavRaceFilter::matchesChain(const NavMobileActor& actor) const
{
    // The except filter cancels only this filter's own test; the next filter can still match the
    // same actor.
    if ((!except_.isSet() || !except_->matchesChain(actor)) && matches(actor))
        return true;
    return next_.isSet() && next_->matchesChain(actor);
}

bool NavRaceMaskFilter::matches(const NavMobileActor& actor) const
{
    const std::int32_t race = actor.race();
    // The range check comes first, so contains() is asked only about races from 0 to maxRace.
    return race >= 0 && race <= NavRaceMask::maxRace && mask_.contains(race);
}

bool NavBusyActorFilter::matches(const NavMobileActor& actor) const
{
    const bool busy = actor.isMoving() || actor.impl().watch().isSet();
    return idleOnes_ ? !busy : busy;
}

bool NavStampFilter::matches(const NavMobileActor& actor) const { return actor.impl().searchMark() == mark_; }

bool NavLineOfFireFilter::matches(const NavMobileActor& actor) const
{
    const NavLogicObject object = actor.impl().logicObject();
    return object == holder_ || object == target_;
}
