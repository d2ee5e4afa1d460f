// The actions-and-conditions file: its sections and reports, the variables block, the rules it
// hands to the simulation manager, the clean-up of unused conditions, and a save and load.

#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "simulation/action.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/notcondition.hpp"
#include "simulation/variableholder.hpp"

#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace scripttest;

namespace
{
// The demo's file with its action swapped back for the screen action it was written for.
std::string withPlayMusic()
{
    std::string text = demoRulesText();
    const std::size_t start = text.find("    assign_string_to_variable");
    const std::size_t end = text.find("    enable_action");
    // The new block has as many lines as the old one, so the later line numbers, such as the
    // skipped request's 27, stay those of the demo.
    return text.replace(start, end - start,
                        "    play_music music_1 go disabled\n    {\n      channel main\n"
                        "      track_list sounds/music/tracklists/victory.tracklist\n    }\n");
}

// The demo's file with "phase" declared in it, on one line more.
std::string withPhaseDeclared()
{
    std::string text = demoRulesText();
    // Makes phase one of the script's own variables, so the assignment can be built without a
    // global holder and the value is saved with the rules.
    return text.insert(text.find("    reinforcements"), "    phase waiting\n");
}

// In line order, the order sectionReports gives. The leading number is the one the report is filed
// under: 6 where a section starts, 5 where it ends.
const std::vector<std::string> demoSectionReports{
    "6 actions_and_conditions section detected line 1\n", "6 conditions section detected line 7\n",
    "5 end of conditions section detected line 17\n",    "6 actions section detected line 18\n",
    "5 end of actions section detected line 41\n",       "5 end of actions_and_conditions section detected line 42\n"};

// The demo's conversation request is the screens' to build: without them it is skipped.
const std::string skippedRequest = "reinforcements.act line 27: 'request_conversation' actions cannot be built yet; "
                                   "the line is skipped\n";

std::vector<std::string> sectionReports(const Reports& reports)
{
    std::vector<std::string> texts = reports.at(5);
    const std::vector<std::string> six = reports.at(6);
    texts.insert(texts.end(), six.begin(), six.end());
    // Has to come before the sort: std::stoi throws on a text that has no number after its last
    // space.
    std::erase_if(texts, [](const std::string& text) { return text.find(" section detected line ") == std::string::npos; });
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(a.rfind(' '))) < std::stoi(b.substr(b.rfind(' ')));
    });
    return texts;
}

// A condition of the test's own, which notes its deletion.
class Probe : public SimCondition
{
public:
    explicit Probe(const char* pName) : SimCondition(pName) {}
    Probe(const char* pName, const ctl_pvector<SimCondition>& subconditions) : SimCondition(pName, subconditions, ALL)
    {
    }
    // The name is copied into a static set that outlives the probe, so a test can ask after the
    // deletion which ones are gone.
    ~Probe() override { deleted.insert(keyName().c_str()); }
    double callbackInterval() override { return 1.0; }
    static std::set<std::string> deleted;

protected:
    bool doIsSatisfied() override { return true; }
};
std::set<std::string> Probe::deleted;

// An action that uses a condition and does nothing.
class Holder : public SimAction
{
public:
    // Handing the condition to SimAction makes this action one of its users, which keeps the
    // condition alive through a release.
    explicit Holder(SimCondition* pCondition) : SimAction(pCondition, true) {}

protected:
    void perform() override {}
};

ctl_pvector<SimCondition> list(std::initializer_list<SimCondition*> conditions)
{
    ctl_pvector<SimCondition> result;
    for (SimCondition* pCondition : conditions)
        result.push_back(pCondition);
    return result;
}

// The rules' print without the addresses in it.
std::string printed()
{
    std::ostringstream text;
    text << *SimManager::instance().pConditionsManager();
    // Objects get new addresses when rules are loaded, so prints from before and after a save
    // match only once every address reads @.
    return std::regex_replace(text.str(), std::regex("0x[0-9a-f]+"), "@");
}
} // namespace

TEST(ActionsAndConditionsFile, TheDemoRulesReportTheirSectionsAndEnableTheActionOnceTheTimerHolds)
{
    // "phase" is one of the game's global variables: a holder of its own.
    SimVariableHolder globals;
    globals.add(new SimMetaVariable("phase", string("waiting")));
    // Each outcome is forced in turn: 2 is too few for enough_reinforcements, 3 and 4 are enough.
    for (const std::int32_t reinforcements : {2, 3, 4})
    {
        at(0.0);
        Reports reports;
        readDemoRules();
        EXPECT_EQ(sectionReports(reports), demoSectionReports);
        const std::vector<std::string> information = reports.at(0);
        EXPECT_NE(std::find(information.begin(), information.end(), "0 Added: Timer condition t_start to fire at 30\n"),
                  information.end());
        EXPECT_NE(std::find(information.begin(), information.end(),
                            "0 Added: 'All' condition detected. subconditions t_start enough_reinforcements \n"),
                  information.end());
        EXPECT_EQ(reports.warningCount(), 1u) << reports.warnings();
        EXPECT_TRUE(reports.warnings().ends_with(skippedRequest)) << reports.warnings();
        ASSERT_EQ(actionCount(), 2u);
        const std::int32_t drawn = variable("reinforcements").value();
        EXPECT_TRUE(drawn >= 2 && drawn <= 4) << drawn;

        variable("reinforcements").value(reinforcements);
        // The global holder outlives the rules, so the text started from the pass with 3 would
        // still stand in the pass with 4.
        variable("phase").value(string("waiting"));
        checkAt(0.0);
        checkAt(28.0);
        EXPECT_EQ(actionCount(), 2u);
        // The enabling fires at the check at 30 s; the action it enabled is checked at the next.
        checkAt(30.0);
        EXPECT_EQ(actionCount(), 1u);
        EXPECT_EQ(variable("phase").stringValue(), "waiting");
        checkAt(30.0);
        EXPECT_EQ(variable("phase").stringValue(), reinforcements >= 3 ? "started" : "waiting") << reinforcements;
        // With 2 the enabled action goes on waiting for its condition and stays in the count; with
        // 3 or 4 it has fired and is gone.
        EXPECT_EQ(actionCount(), reinforcements >= 3 ? 0u : 1u);
        SimManager::instance().deleteAll();
    }
}

TEST(ActionsAndConditionsFile, AScreenActionWithoutItsFactoryIsSkippedWithItsBlockAndTheRestRuns)
{
    at(0.0);
    Reports reports;
    readRules(withPlayMusic());
    // Two warnings and no more: the lines in the braces after play_music are passed over with it,
    // giving no complaints of their own.
    EXPECT_EQ(reports.warnings(), "test.act line 20: 'play_music' actions cannot be built yet; the line is skipped\n"
                                  "test.act line 27: 'request_conversation' actions cannot be built yet; the line is "
                                  "skipped\n");
    EXPECT_EQ(reports.warningCount(), 2u);
    EXPECT_EQ(sectionReports(reports), demoSectionReports);
    EXPECT_EQ(actionCount(), 1u) << "the enabling action";
    checkAt(30.0);
    EXPECT_EQ(actionCount(), 0u);
}

TEST(ActionsAndConditionsFile, AMissingFileGivesNoRulesAndNoReports)
{
    Reports reports;
    readRules("", "empty.act");
    actionsAndConditionsRead(SysPathName("missing.act"), nullptr);
    EXPECT_EQ(actionCount(), 0u);
    EXPECT_TRUE(reports.at(5).empty() && reports.at(6).empty() && reports.at(12).empty());

    // Nor through the packed archive, which writes nothing about the entry it lacks.
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    testing::internal::CaptureStderr();
    actionsAndConditionsRead(SysPathName("data/scenarios/greenvale/missing.act"), nullptr);
    const std::string written = testing::internal::GetCapturedStderr();
    // The setting is static, so it is switched off before the checks; left on, later tests would
    // look for their files in the archive.
    SysMetaFile::setUseMetaFile(false);
    EXPECT_EQ(written, "");
    EXPECT_EQ(actionCount(), 0u);
    EXPECT_TRUE(reports.at(5).empty() && reports.at(6).empty() && reports.at(12).empty());
}

TEST(ActionsAndConditionsFile, TheDemoRulesAreReadThroughThePackedArchive)
{
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    at(0.0);
    Reports reports;
    actionsAndConditionsRead(SysPathName("data/scenarios/greenvale/reinforcements.act"), nullptr);
    SysMetaFile::setUseMetaFile(false);
    EXPECT_EQ(sectionReports(reports), demoSectionReports);
    EXPECT_EQ(actionCount(), 1u) << "the enabling action: the archive's process has no \"phase\"";
    EXPECT_EQ(reports.warningCount(), 1u) << reports.warnings();
    EXPECT_TRUE(reports.warnings().ends_with(skippedRequest)) << reports.warnings();
}

TEST(ActionsAndConditionsFile, VariablesTakeTheirValuesFromOneTwoOrThreeTokens)
{
    std::string block = "variables\n{\nten 10 10\nalone\nword apples\nfour a b c\nbig 99999999999\nsigned -7x\n";
    // With four equally likely values, 300 draws miss a given one with a chance of 0.75 to the
    // power 300, below 1e-37, so the exact sets expected further down are in effect certain.
    for (int i = 0; i < 300; ++i)
        block += "down" + std::to_string(i) + " 5 1\nup" + std::to_string(i) + " 2 5\n";
    Reports reports;
    readRules(block + "}\n");

    EXPECT_EQ(variable("ten").value(), 10);
    EXPECT_EQ(variable("alone").value(), 0);
    EXPECT_EQ(variable("alone").stringValue(), "0");
    EXPECT_EQ(variable("word").value(), 0);
    EXPECT_EQ(variable("word").stringValue(), "apples");
    // Four tokens are one too many: the line defines nothing, and the exact match of the warnings
    // below shows it is passed over silently.
    EXPECT_FALSE(SimManager::instance().isVariableDefined("four"));
    // Beyond 2147483647 the number reads 0, but the text keeps the digits as written.
    EXPECT_EQ(variable("big").value(), 0);
    EXPECT_EQ(variable("big").stringValue(), "99999999999");
    EXPECT_EQ(variable("signed").value(), -7);
    EXPECT_EQ(reports.warnings(), "test.act line 7: the number '99999999999' needs more than 32 bits: it reads 0\n");

    // The term truncates toward zero before it is added: 5 down to 2, and 2 up to 4.
    std::set<std::int32_t> down, up;
    for (int i = 0; i < 300; ++i)
    {
        down.insert(variable("down" + std::to_string(i)).value());
        up.insert(variable("up" + std::to_string(i)).value());
    }
    // Down, the term is -4 times a fraction below 1, cut to -3 to 0, so 1 is not drawn; up, it is
    // 3 times that fraction, cut to 0 to 2, so 5 is not drawn.
    EXPECT_EQ(down, (std::set<std::int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(up, (std::set<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(variable("down0").stringValue(), std::to_string(variable("down0").value()));
}

TEST(ActionsAndConditionsFile, ConditionsSeeTheVariablesAndConditionsAboveThemOnly)
{
    at(0.0);
    Reports reports;
    // The block names come in mixed case and repeat, and each block sees what the ones above it
    // defined. The tests before and after are alike except that later is declared between them, so
    // only after gets built.
    readRules("Actions\n{\nenable_action early go go\n}\n"
              "variables\n{\nknown 1\n}\n"
              "CONDITIONS\n{\n"
              "test before\n{\nvariable later\noperator =\nvalue 2\n}\n"
              "test go\n{\nvariable known\noperator =\nvalue 1\n}\n"
              "}\n"
              "variables\n{\nlater 2\n}\n"
              "conditions\n{\ntest after\n{\nvariable later\noperator =\nvalue 2\n}\n}\n"
              "actions\n{\n"
              "Enable_Action a before go\n{\nenable_action d go x\n}\n"
              "enable_action b go x\nenable_action c after x\n}\n");
    // These are b and c. The refused action a takes its braces with it, so the d inside is not
    // built either.
    EXPECT_EQ(actionCount(), 2u);
    // The condition before is itself left out without a warning; the action that names it is where
    // the script's writer hears of it.
    EXPECT_EQ(reports.warnings(),
              "test.act line 3: the 'enable_action' action names the condition 'go', which is not defined before "
              "it; the line is skipped\n"
              "test.act line 39: the 'enable_action' action names the condition 'before', which is not defined "
              "before it; the line is skipped\n");
}

TEST(ActionsAndConditionsFile, RulesRepeatWhileTheyRemainAndADisablingActionStopsThem)
{
    at(0.0);
    // The disabling action names always, the condition inc runs on, and that is what stops inc. It
    // stands below inc, so in the check at 10 s inc is performed first.
    readRules("variables\n{\nn 0\n}\nconditions\n{\ntrue always\ntimer t10 10\n}\nactions\n{\n"
              "modify_variable inc always remains_even_if_fired\n{\nvariable n\noperator +=\nvalue 1\n}\n"
              "disable_action stop t10 always\n}\n");
    ASSERT_EQ(actionCount(), 2u);
    for (const double t : {0.0, 2.0, 4.0, 6.0, 8.0})
        checkAt(t);
    EXPECT_EQ(variable("n").value(), 5);
    checkAt(10.0);
    EXPECT_EQ(variable("n").value(), 6) << "performed before the disabling action in the same check";
    checkAt(12.0);
    checkAt(14.0);
    EXPECT_EQ(variable("n").value(), 6);
    EXPECT_EQ(actionCount(), 1u);
}

TEST(ActionsAndConditionsFile, UnusedConditionsGoWithWhatOnlyTheyUse)
{
    Probe::deleted.clear();
    SimConditionTable table;
    auto* pUsed = new Probe("used");
    auto* pOnly = new Probe("only");
    table["all"] = new Probe("all", list({pUsed, pOnly}));
    table["used"] = pUsed;
    table["only"] = pOnly;
    // Named twice by one condition that sorts before it: both its users go with that one.
    auto* pTwice = new Probe("twice");
    table["a_twice"] = new Probe("a_twice", list({pTwice, pTwice}));
    table["twice"] = pTwice;
    EXPECT_EQ(pTwice->userCount(), 2u);
    // A chain against the name order: c uses b, b uses a.
    auto* pA = new Probe("chain_a");
    auto* pB = new Probe("chain_b", list({pA}));
    table["chain_a"] = pA;
    table["chain_b"] = pB;
    table["chain_c"] = new Probe("chain_c", list({pB}));
    auto* pHolder = new Holder(pUsed);

    // chain_a and chain_b still have users when a walk by name first meets them, so they can go
    // only after chain_c has.
    releaseUnusedConditions(table);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(Probe::deleted, (std::set<std::string>{"all", "only", "a_twice", "twice", "chain_a", "chain_b", "chain_c"}));
    EXPECT_EQ(pUsed->userCount(), 1u);
    // used has one user left, so deleting the holder deletes it too.
    delete pHolder;
    EXPECT_TRUE(Probe::deleted.count("used"));
}

TEST(ActionsAndConditionsFile, AnUnusedNotGoesWithItsOperandWhicheverSortsFirst)
{
    for (const auto& [notName, operandName] : {std::pair{"a_not", "z_operand"}, std::pair{"z_not", "a_operand"}})
    {
        Probe::deleted.clear();
        SimConditionTable table;
        table[operandName] = new Probe(operandName);
        std::istringstream in(std::string("not ") + notName + " " + operandName + "\n");
        UtlLineTokeniser tokeniser(in, SysPathName("test.act"));
        SimNotCondition* pNot = SimNotCondition::parse(tokeniser, table);
        ASSERT_NE(pNot, nullptr);
        table[notName] = pNot;
        releaseUnusedConditions(table);
        // The not is no Probe and notes nothing; the operand's name in the set shows that its user
        // has let go of it.
        EXPECT_EQ(Probe::deleted, std::set<std::string>{operandName}) << notName;
    }
}

TEST(ActionsAndConditionsFile, ASavedGameKeepsTheActionsTheirStatesAndTheVariables)
{
    at(0.0);
    readRules(withPhaseDeclared());
    ASSERT_EQ(actionCount(), 2u);
    // Fixed at 3 so that the condition holds after the loading whatever number was drawn.
    variable("reinforcements").value(3);
    const std::string before = printed();
    const std::string file = (testsupport::workDir() / "rules.bin").string();
    {
        // The inner block ends before the reading starts, which closes the file and writes out
        // what the stream still buffers.
        std::ofstream out(file, std::ios::binary);
        PerOstream stream(out);
        stream << *SimManager::instance().pConditionsManager();
    }
    // Emptied first, so that whatever the manager holds afterwards came from the file.
    SimManager::instance().deleteAll();
    EXPECT_EQ(actionCount(), 0u);
    {
        std::ifstream in(file, std::ios::binary);
        PerIstream stream(in);
        stream >> *SimManager::instance().pConditionsManager();
        ASSERT_FALSE(stream.failed()) << stream.errorText();
    }
    EXPECT_EQ(printed(), before);
    // Makes sure the print shows a disabled action, or the comparison would not prove that the
    // state is kept.
    EXPECT_NE(before.find("Enabled 0"), std::string::npos) << before;
    checkAt(30.0);
    checkAt(30.0);
    EXPECT_EQ(variable("phase").stringValue(), "started");
    EXPECT_EQ(actionCount(), 0u);
}
