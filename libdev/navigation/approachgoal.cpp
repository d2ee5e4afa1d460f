/*
 * Defines the virtual destructor that lets derived goals be deleted through the base.
 */
#include "navigation/approachgoal.hpp"

NavApproachGoal::~NavApproachGoal() = default;
