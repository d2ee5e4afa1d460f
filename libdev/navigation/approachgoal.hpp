#pragma once
// NavApproachGoal: turns a weapon's latest firing-check result into a destination for its holder
// (closer, away, turned, or where the line of fire is free). update answers false when the goal
// cannot act on the result and the weapon must decide what follows.

#include "navigation/attackresult.hpp"

class NavApproachGoal
{
public:
    NavApproachGoal() = default;
    virtual ~NavApproachGoal();

    NavApproachGoal(const NavApproachGoal&) = delete;
    NavApproachGoal& operator=(const NavApproachGoal&) = delete;

    virtual bool update(NavAttackResult result) = 0;
};
