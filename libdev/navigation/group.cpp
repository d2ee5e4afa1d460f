/*
 * Keeps a group's member list and the counted references in its members' bodies in step, so that
 * an actor is listed by the one group its body refers to.
 */
#include "navigation/group.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"

#include <algorithm>

NavGroup::NavGroup(NavManager& space, std::size_t expectedCount) : pSpace_(&space)
{
    members_.reserve(expectedCount);
}

bool NavGroup::contains(const NavMobileActor& actor) const
{
    return std::find(members_.begin(), members_.end(), &actor) != members_.end();
}

void NavGroup::remove(const NavMobileActor& actor)
{
    const auto at = std::find(members_.begin(), members_.end(), &actor);
    if (at != members_.end())
        members_.erase(at);
}

NavGroupHandle::NavGroupHandle(NavManager& space, std::size_t expectedCount)
    : group_(new NavGroup(space, expectedCount)), pSpace_(&space)
{
}

void NavGroupHandle::add(NavMobileActor& actor)
{
    if (!group_.isSet())
        return;
    NavMobileActorImpl& body = actor.impl();
    const CtlCountedPtr<NavGroup>& current = body.group();
    if (current.isSet() && current.holder() == group_.holder())
        return;
    // The old group's list is cleared of the actor while the body still refers to that group.
    if (current.isSet())
        current->remove(actor);
    group_->append(actor);
    body.group(group_);
}

void NavGroupHandle::dissolve()
{
    if (!group_.isSet())
        return;
    // Bodies may still hold the group, so it is marked before this reference goes.
    group_->dissolve();
    group_.reset();
}
