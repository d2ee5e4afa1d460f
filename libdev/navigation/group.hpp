#pragma once
// NavGroup: mobile actors ordered to one point together, so that the group planner gives each
// its own destination. Each member's body holds a counted reference to its group; the caller's
// NavGroupHandle holds another until it dissolves the group, after which each body leaves it the
// next time it is stopped or given another destination.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"

#include <cstddef>

class NavManager;
class NavMobileActor;

class NavGroup
{
public:
    NavGroup(NavManager& space, std::size_t expectedCount);

    NavGroup(const NavGroup&) = delete;
    NavGroup& operator=(const NavGroup&) = delete;

    const ctl_pvector<NavMobileActor>& members() const { return members_; }
    NavManager& space() const { return *pSpace_; }
    bool dissolved() const { return dissolved_; }
    void dissolve() { dissolved_ = true; }

    bool contains(const NavMobileActor& actor) const;
    void append(NavMobileActor& actor) { members_.push_back(&actor); }
    void remove(const NavMobileActor& actor);

private:
    ctl_pvector<NavMobileActor> members_;
    NavManager* pSpace_;
    bool dissolved_ = false;
};

class NavGroupHandle
{
public:
    NavGroupHandle(NavManager& space, std::size_t expectedCount);

    // An actor of another group leaves that one first; one already here stays as it is.
    void add(NavMobileActor& actor);
    std::size_t size() const { return group_.isSet() ? group_->members().size() : 0; }
    NavManager& space() const { return *pSpace_; }
    // Null once dissolved.
    NavGroup* group() const { return group_.isSet() ? &*group_ : nullptr; }
    // Marks the group dissolved and lets go of it.
    void dissolve();

private:
    CtlCountedPtr<NavGroup> group_;
    NavManager* pSpace_;
};
