#pragma once
// NavWeaponSelector: the watch an attack installs on its attacker. Each check asks the firing
// solutions of the attacker's weapons, highest priority first, for a clear shot; the first that
// has one is chosen and the attacker stops. Otherwise, at the end of each group of equal
// priority, the group's approach goals are told their results, the not-aimed ones first, until
// one acts on its result: then the walk ends there.

#include "navigation/watch.hpp"

#include "containers/pvector.hpp"

#include <cstddef>
#include <iosfwd>

class NavFiringSolution;

class NavWeaponSelector : public NavWatch
{
public:
    explicit NavWeaponSelector(std::size_t reserve);

    // Not owned.
    void add(NavFiringSolution* pSolution);
    bool check(NavMobileActor& attacker) override;

    bool hasChosen() const { return pChosen_ != nullptr; }
    // The solution chosen last.
    NavFiringSolution& chosen() const { return *pChosen_; }
    const ctl_pvector<NavFiringSolution>& solutions() const { return solutions_; }

private:
    // Highest priority first; equal priorities keep their order.
    void sortByPriority();
    // Asks the group's approach goals, not-aimed ones first; true when one acted.
    bool approach(std::size_t first, std::size_t end) const;

    ctl_pvector<NavFiringSolution> solutions_;
    // The results of the last check, by solution.
    ctl_vector<std::int32_t> results_;
    NavFiringSolution* pChosen_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const NavWeaponSelector& selector);
