// The condition keywords and the action keyword registry, with the common words of action lines.

#include "game/logic/scripting/actionregistry.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/scripting/conditionkeywords.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "simulation/action.hpp"
#include "simulation/enableactionaction.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/timercondition.hpp"
#include "simulation/truecondition.hpp"
#include "simulation/variableholder.hpp"

#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace scripttest;

namespace
{
// Anything that is not a timer gives -1, a value none of the expected times has, so a condition of
// the wrong kind fails the comparison instead of crashing it.
double dueTime(const SimConditionTable& table, const char* pName)
{
    const auto* pTimer = dynamic_cast<const SimTimerCondition*>(table.at(pName));
    return pTimer ? pTimer->fireAtTime() : -1.0;
}

// The action of one line over the condition "c", as createAction makes it.
struct Built
{
    bool made = false;
    bool enabled = false;
    bool remains = false;
    SimAction::WinCheatMode winCheat = SimAction::NO_WIN_CHEAT;
    std::string print;
};

// The text may run over several lines when an action has a block. If no action is made, the result
// keeps its defaults, with made false. Flags and print are copied out before the action is
// deleted.
Built build(const std::string& line)
{
    SimCondition* pCondition = new SimTrueCondition("c");
    // This use belongs to the function itself. It keeps the condition alive when the action goes
    // and gives up its own use, and also when no action was made; the release at the end gives it
    // back.
    pCondition->addUser();
    std::istringstream in(line + "\n");
    UtlLineTokeniser tokeniser(in, SysPathName("test.act"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    Built built;
    if (SimAction* pAction = createAction(pCondition, tokeniser, nullptr))
    {
        built = {true, pAction->isEnabled(), pAction->remainsEvenIfFired(), pAction->winCheatMode(), ""};
        std::ostringstream text;
        pAction->print(text);
        built.print = text.str();
        delete pAction;
    }
    SimCondition::release(pCondition);
    return built;
}

VLGuiIngame* seenIngame = nullptr;

// Notes the screen it was handed and lets the enable action read the rest of the line, so a real
// action comes out. Factories are registered as plain functions, which is why the pointer is kept
// in a variable outside.
SimAction* rememberingFactory(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame)
{
    seenIngame = pIngame;
    return SimEnableActionAction::parse(pCondition, enabled, tokeniser);
}
} // namespace

TEST(ConditionKeywords, EachKeywordBuildsItsConditionOrNothing)
{
    SimVariableHolder variables;
    // Must exist before the conditions are read: the test on gold is made because the variable is
    // found, while the one on silver is not.
    variables.add(new SimMetaVariable("gold", 5));
    // Timers are due relative to this time: 2.5 gives 12.5 and 1 gives 11. A word that is no
    // number, or nothing at all, counts as 0 and gives 10.
    at(10.0);
    Reports reports;
    SimConditionTable table;
    buildConditions(table, "conditions\n{\n"
                           "timer t 2.5\ntimer word soon\ntimer bare\nTIMER Capitals 1\n"
                           "any none nope1 nope2\nall both t t\n"
                           "not refused unknown\nnot negated t\n"
                           "test reversed\n{\nvariable gold\noperator =<\nvalue 3\n}\n"
                           "test compared\n{\nvariable gold\noperator <=\nvalue 3\n}\n"
                           "test missing\n{\nvariable silver\noperator <=\nvalue 3\n}\n"
                           "true yes\ncloseness near\nnonsense\n");
    EXPECT_DOUBLE_EQ(dueTime(table, "t"), 12.5);
    EXPECT_DOUBLE_EQ(dueTime(table, "word"), 10.0);
    EXPECT_DOUBLE_EQ(dueTime(table, "bare"), 10.0);
    EXPECT_DOUBLE_EQ(dueTime(table, "capitals"), 11.0);
    // An any skips names it does not know and may end up empty, whereas a not with an unknown name
    // is refused altogether.
    EXPECT_FALSE(table.at("none")->isSatisfied()) << "an any of unknown names never holds";
    EXPECT_EQ(table.at("t")->userCount(), 3u) << "twice from the all, once from the not";
    for (const char* pName : {"refused", "reversed", "missing", "near", "nonsense", "conditions", "{"})
        EXPECT_EQ(table.count(pName), 0u) << pName;
    EXPECT_EQ(table.count("compared"), 1u);
    EXPECT_EQ(table.count("yes"), 1u);
    // The nine are t, word, bare, capitals, none, both, negated, compared and yes. Refused lines
    // leave no entry and, as checked below, no warning either.
    EXPECT_EQ(table.size(), 9u);
    const std::vector<std::string> information = reports.at(0);
    EXPECT_NE(std::find(information.begin(), information.end(), "0 Added: Timer condition t to fire at 12.5\n"),
              information.end());
    EXPECT_NE(std::find(information.begin(), information.end(), "0 Added: 'Not' condition negated which is not t\n"),
              information.end());
    EXPECT_EQ(reports.warningCount(), 0u) << reports.warnings();
    releaseUnusedConditions(table);
}

TEST(ConditionKeywords, ANameTakenKeepsItsFirstConditionAndTheLaterOneGoesAlone)
{
    at(0.0);
    SimConditionTable table;
    // The names twice and user are both taken by a true condition. The later all and any are built
    // over only, adding one and two uses to it, and are then discarded because user exists.
    buildConditions(table, "true twice\ntimer twice 5\ntimer only 1\ntrue user\nall user only\nany user only only\n");
    EXPECT_NE(dynamic_cast<SimTrueCondition*>(table.at("twice")), nullptr);
    EXPECT_NE(dynamic_cast<SimTrueCondition*>(table.at("user")), nullptr);
    // The discarded conditions gave their users back without taking "only" with them.
    EXPECT_EQ(table.at("only")->userCount(), 0u);
    EXPECT_EQ(table.at("only")->keyName(), "only");
    releaseUnusedConditions(table);
}

TEST(ActionKeywords, TheRegistryHoldsTheKernelsAndTheLogicsKeywordsInNameOrder)
{
    std::vector<std::string> keys;
    for (const auto& entry : actionRegistry())
        keys.emplace_back(entry.first.c_str());
    // The comparison is exact, so a new keyword needs its place in this list, in alphabetical
    // order. The test must run before the one that registers show_portmanteau, since that entry
    // stays in the registry for the rest of the process.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "activate_avoidance_area", "activate_zone", "assign_ai_profile", "assign_string_to_variable",
                        "change_conclusion_string", "change_race_dispositions", "change_trap_activation",
                        "create_actor", "create_object", "create_round_zone", "disable_action", "enable_action", "hide_race",
                        "milestone_achieved", "modify_actor_attributes", "modify_entry_exit_portal", "modify_variable", "move_actor",
                        "move_actor_action", "remove_from_portmanteau", "replace_race_wizard", "reveal_fow", "scenario_outcome", "show_race",
                        "transfer_ownership", "update_race_achievement", "use_actor"}));
    EXPECT_TRUE(isActionKeyword("disable_action"));
    EXPECT_FALSE(isActionKeyword("play_music"));
}

TEST(ActionKeywords, TheCommonWordsCountWhereverTheyStand)
{
    const struct
    {
        const char* line;
        bool enabled;
        bool remains;
        SimAction::WinCheatMode winCheat;
    } cases[] = {
        {"enable_action label c x", true, false, SimAction::NO_WIN_CHEAT},
        {"enable_action disabled c x", false, false, SimAction::NO_WIN_CHEAT},
        {"enable_action label c x remains_even_if_fired", true, true, SimAction::NO_WIN_CHEAT},
        {"enable_action label c x fire_when_win_cheat disable_when_win_cheat", true, false,
         SimAction::DISABLE_WHEN_WIN_CHEAT},
        {"enable_action label c x disable_when_win_cheat fire_when_win_cheat", true, false,
         SimAction::FIRE_WHEN_WIN_CHEAT},
        {"DISABLE_ACTION Label C X Disabled", false, false, SimAction::NO_WIN_CHEAT},
    };
    for (const auto& c : cases)
    {
        const Built built = build(c.line);
        ASSERT_TRUE(built.made) << c.line;
        EXPECT_EQ(built.enabled, c.enabled) << c.line;
        EXPECT_EQ(built.remains, c.remains) << c.line;
        EXPECT_EQ(built.winCheat, c.winCheat) << c.line;
        EXPECT_NE(built.print.find("SimAction c "), std::string::npos) << "named after its condition: " << built.print;
    }
    EXPECT_NE(build("DISABLE_ACTION l c x").print.find("actionConditionKeyName_ x"), std::string::npos);
    // No variable called nowhere exists, so the keyword is known but its factory returns null.
    EXPECT_FALSE(build("assign_string_to_variable l c\n{\nvariable nowhere\nvalue v\n}").made)
        << "the factory built none";
}

TEST(ActionKeywords, ShortLinesAndUnknownKeywordsBuildNothingSilently)
{
    at(0.0);
    Reports reports;
    // Of the four action lines, two are too short and one has an unknown keyword. Just the last
    // one is complete, and reading goes on to reach it.
    readRules("conditions\n{\ntrue c\n}\nactions\n{\nenable_action e\nenable_action\nteleport_all e c x\n"
              "enable_action e c x\n}\n");
    EXPECT_EQ(actionCount(), 1u);
    EXPECT_EQ(reports.warningCount(), 0u) << reports.warnings();
}

TEST(ActionKeywords, AnInstalledFactoryGetsTheLineAndTheScreen)
{
    // Succeeds while the name is free, which holds once per process as nothing here takes the
    // entry out again. Names taken earlier are refused, whether registered here or built in.
    EXPECT_TRUE(registerActionFactory("show_portmanteau", &rememberingFactory));
    EXPECT_FALSE(registerActionFactory("show_portmanteau", &rememberingFactory)) << "the first stays";
    EXPECT_FALSE(registerActionFactory("enable_action", &rememberingFactory));
    EXPECT_TRUE(isActionKeyword("show_portmanteau"));

    at(0.0);
    Reports reports;
    SimConditionTable table;
    buildConditions(table, "true c\n");
    std::istringstream in("show_portmanteau b c\n");
    UtlLineTokeniser tokeniser(in, SysPathName("test.act"));
    // The address of the table merely stands in as a recognisable pointer. It is compared and must
    // not be read through, which the registered factory respects by just storing it.
    auto* pScreen = reinterpret_cast<VLGuiIngame*>(&table);
    parseAction(table, tokeniser, pScreen);
    EXPECT_EQ(seenIngame, pScreen);
    EXPECT_EQ(actionCount(), 1u);
    EXPECT_EQ(reports.warningCount(), 0u) << reports.warnings();
    releaseUnusedConditions(table);
}
