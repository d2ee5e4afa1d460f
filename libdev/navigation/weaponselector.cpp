/*
 * Picks the weapon to fire by walking the firing solutions in priority order and testing each line
 * of fire. A clear one ends the check at once with true. Failed results are stored by index, and
 * when a priority group is finished its solutions may act on them, which ends the check with
 * false.
 */
#include "navigation/weaponselector.hpp"

#include "navigation/firingsolution.hpp"
#include "navigation/mobileactor.hpp"

#include "maths/point3d.hpp"

#include <ostream>

NavWeaponSelector::NavWeaponSelector(std::size_t reserve)
{
    solutions_.reserve(reserve);
    results_.reserve(reserve);
}

void NavWeaponSelector::add(NavFiringSolution* pSolution)
{
    solutions_.push_back(pSolution);
}

void NavWeaponSelector::sortByPriority()
{
    // An insertion sort; the strict comparison is what keeps equal priorities in their order.
    for (std::size_t i = 1; i < solutions_.size(); ++i)
    {
        NavFiringSolution* pMoved = solutions_[i];
        std::size_t j = i;
        for (; j > 0 && solutions_[j - 1]->priority() < pMoved->priority(); --j)
            solutions_[j] = solutions_[j - 1];
        solutions_[j] = pMoved;
    }
}

bool NavWeaponSelector::approach(std::size_t first, std::size_t end) const
{
    // Two passes over the same range: the first takes the not-aimed results, the second all the
    // others.
    for (const bool notAimed : {true, false})
        for (std::size_t i = first; i < end; ++i)
        {
            const auto result = static_cast<NavAttackResult>(results_[i]);
            if ((result == ATTACK_NOT_AIMED) == notAimed && solutions_[i]->approach(result))
                return true;
        }
    return false;
}

bool NavWeaponSelector::check(NavMobileActor& attacker)
{
    sortByPriority();
    // Sized after sorting, so that each result shares its solution's index.
    results_.assign(solutions_.size(), ATTACK_TOO_FAR);
    std::size_t groupStart = 0;
    for (std::size_t i = 0; i < solutions_.size(); ++i)
    {
        W4dEntity* pEntity = nullptr;
        MexPoint3d hitPoint;
        const NavAttackResult result = solutions_[i]->checkLineOfFire(pEntity, hitPoint);
        if (result == ATTACK_CLEAR)
        {
            pChosen_ = solutions_[i];
            attacker.stopAndClear();
            return true;
        }
        results_[i] = result;
        // Priorities 5, 5, 3 give the ranges 0 to 2 and 2 to 3, end excluded; the size test comes
        // first so that i + 1 is not read past the end.
        const bool groupEnds = i + 1 == solutions_.size() || solutions_[i + 1]->priority() != solutions_[i]->priority();
        if (groupEnds)
        {
            if (approach(groupStart, i + 1))
                return false;
            groupStart = i + 1;
        }
    }
    // An earlier choice stays in pChosen_, so hasChosen() does not tell whether this check
    // succeeded.
    return false;
}

std::ostream& operator<<(std::ostream& out, const NavWeaponSelector& selector)
{
    out << "NavWeaponSelector " << selector.solutions().size() << " solutions";
    if (selector.hasChosen())
        out << ", chosen weapon " << selector.chosen().weaponIndex();
    return out << ", " << static_cast<const NavWatch&>(selector);
}
