#pragma once
// The world of the logic's scenario actions and conditions: the world tests' races with the names
// law (1), chaos (2) and wild (3), a score sheet lent to the scenario, the simulation clock held
// at 100 s, and single actions read from script text over a condition that always holds.

#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/tests/worldfixture.hpp"

#include <memory>
#include <string>

class SimAction;

namespace scripttest
{
class ActionWorldTest : public scntest::WorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    VLLogScoreSheet sheet_;
};

// The action of the text's first line and its block, as the actions section reads it, over a
// condition that always holds; null when the parser makes none.
std::unique_ptr<SimAction> parse(const std::string& text);
// Performs the action when it is enabled and its condition holds.
bool perform(SimAction& action);
// The action's print.
std::string printed(const SimAction& action);
// Written through a pointer of the action base and read back (the logic's classes registered);
// null when the read failed.
std::unique_ptr<SimAction> roundTrip(const SimAction& action);
} // namespace scripttest
