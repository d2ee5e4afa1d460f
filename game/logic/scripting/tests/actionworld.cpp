/*
 * Puts up and clears away the scripted scenario world, and takes a single action from script text
 * through performing, printing and saving. The actions that parse() and roundTrip() return belong
 * to the caller, and the fixture must be set up first if they refer to races by name.
 */
#include "game/logic/scripting/tests/actionworld.hpp"

#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/actionregistry.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"
#include "game/logic/services/persistence.hpp"

#include "persistence/persistence.hpp"
#include "simulation/action.hpp"
#include "simulation/manager.hpp"
#include "simulation/truecondition.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <sstream>

namespace scripttest
{
void ActionWorldTest::SetUp()
{
    scntest::WorldTest::SetUp();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.addLogicalRace(VLLogRaceType::AI, 1, "law");
    scenario.addLogicalRace(VLLogRaceType::AI, 2, "chaos");
    scenario.addLogicalRace(VLLogRaceType::AI, 3, "wild");
    scenario.setScoreSheet(&sheet_);
    at(100.0);
}

void ActionWorldTest::TearDown()
{
    // The simulation manager is emptied while the world still stands. The scenario must let go of
    // sheet_ here because the sheet dies with the fixture.
    SimManager::instance().deleteAll();
    VLLogScenarioImpl::instance().setScoreSheet(nullptr);
    scntest::WorldTest::TearDown();
}

std::unique_ptr<SimAction> parse(const std::string& text)
{
    std::istringstream in(text);
    UtlLineTokeniser tokeniser(in, SysPathName("test.act"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    auto* pCondition = new SimTrueCondition(string("always"));
    SimAction* pAction = createAction(pCondition, tokeniser, nullptr);
    // The condition is deleted here only when no action came back to hold it.
    if (!pAction)
        delete pCondition;
    return std::unique_ptr<SimAction>(pAction);
}

bool perform(SimAction& action)
{
    return action.checkAndPerform();
}

std::string printed(const SimAction& action)
{
    std::ostringstream out;
    action.print(out);
    return out.str();
}

std::unique_ptr<SimAction> roundTrip(const SimAction& action)
{
    VLLogPersistence::instance();
    std::stringstream bytes;
    {
        // The inner block destroys the output stream before the bytes are read.
        PerOstream out(bytes);
        const SimAction* pAction = &action;
        out << pAction;
    }
    PerIstream in(bytes);
    SimAction* pRead = nullptr;
    in >> pRead;
    if (in.failed())
        return nullptr;
    return std::unique_ptr<SimAction>(pRead);
}
} // namespace scripttest
