// Conditions, actions and the conditions manager, with the built-in conditions and actions as a
// scenario script makes them.

#include "simulation/action.hpp"
#include "simulation/anyallcondition.hpp"
#include "simulation/assignstringtovariableaction.hpp"
#include "simulation/conditionoperator.hpp"
#include "simulation/enableactionaction.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/metavariablecondition.hpp"
#include "simulation/modifymetavariableaction.hpp"
#include "simulation/notcondition.hpp"
#include "simulation/timercondition.hpp"
#include "simulation/truecondition.hpp"
#include "simulation/variableholder.hpp"

#include "simulation/tests/scriptfixture.hpp"

#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

using simtest::at;
using simtest::Script;

namespace
{
// The holder takes the new variable over, so a test must not delete it, and the returned reference
// is good only until the rules are cleared.
SimMetaVariable& declare(const char* name, std::int32_t value)
{
    auto* pVariable = new SimMetaVariable(name, value);
    SimManager::instance().pConditionsManager()->variables().add(pVariable);
    return *pVariable;
}

// A condition counting its own tests, answering what it is told.
class Probe : public SimCondition
{
public:
    // The name is what the tests put in their condition tables, so that a script line can refer to
    // this probe.
    explicit Probe(const char* name) : SimCondition(name) {}
    double callbackInterval() override { return 0.5; }
    void print(std::ostream& out) override { SimCondition::print(out); }
    bool doIsSatisfied() override
    {
        // Counts real evaluations, not calls of isSatisfied(): the base class keeps the answer for
        // the current time and comes here again only once the time has changed.
        ++tests;
        return answer;
    }
    int tests = 0;
    bool answer = false;
};

// An action counting its performances, running a hook when it performs.
class Count : public SimAction
{
public:
    // The hook may be left out: an empty std::function is tested before it is called, since
    // calling an empty one throws.
    Count(SimCondition* pCondition, bool enabled, std::function<void()> hook = {})
        : SimAction(pCondition, enabled), hook_(hook)
    {
    }
    // The manager deletes fired actions itself, so the destructor is where a test can see that one
    // has gone.
    ~Count() override { ++deleted; }
    void print(std::ostream& out) const override { SimAction::print(out); }
    void perform() override
    {
        // Counted before the hook runs, because a hook may clear the very rules this action
        // belongs to.
        ++performed;
        if (hook_)
            hook_();
    }
    int performed = 0;
    // Static, so it can still be read when the actions are gone. It runs on across tests, so a
    // test that compares it sets it to 0 first.
    static inline int deleted = 0;

private:
    std::function<void()> hook_;
};
} // namespace

TEST(SimConditionTest, TestsOncePerTimeAndAllAsksEverySubcondition)
{
    // The clock stands still at 1.0, so both parents below ask their shared probes at one and the
    // same time.
    at(1.0);
    auto* pFirst = new Probe("first");
    auto* pSecond = new Probe("second");
    pSecond->answer = true;
    ctl_pvector<SimCondition> both;
    both.push_back(pFirst);
    both.push_back(pSecond);
    SimConditionTable table{{"first", pFirst}, {"second", pSecond}};
    // The second word names the new condition; the words after it are looked up in the table as
    // its subconditions.
    Script all("all both first second\n");
    SimCondition* pAll = SimAnyAllCondition::parse(all.tokeniser(), table, SimCondition::ALL);
    // The table has no "nothing", and that word is passed over: the condition is still made from
    // the two known names.
    Script any("any either first nothing second\n");
    SimCondition* pAny = SimAnyAllCondition::parse(any.tokeniser(), table, SimCondition::ANY);
    // One user is pAll and the other pAny; being in the table does not count as a use.
    EXPECT_EQ(pFirst->userCount(), 2u);

    // At 1.0 first answers false and second true, so "all" fails and "any" holds. Two parents ask,
    // yet each probe is tested once, the other question being met by the kept answer.
    EXPECT_FALSE(pAll->isSatisfied());
    EXPECT_TRUE(pAny->isSatisfied());
    EXPECT_EQ(pFirst->tests, 1);
    EXPECT_EQ(pSecond->tests, 1);
    // A new time makes the kept answers stale, so the changed answer of first is seen and second
    // is tested for the second time.
    at(2.0);
    pFirst->answer = true;
    EXPECT_TRUE(pAll->isSatisfied());
    EXPECT_EQ(pSecond->tests, 2);

    // Without known subconditions neither holds.
    Script empty("all none missing\n");
    SimCondition* pEmpty = SimAnyAllCondition::parse(empty.tokeniser(), table, SimCondition::ALL);
    EXPECT_FALSE(pEmpty->isSatisfied());
    // Nobody was added as a user of this one, so it is deleted directly and not released.
    delete pEmpty;

    // The last user deletes a condition and releases its subconditions.
    SimCondition::release((pAll->addUser(), pAll));
    // pAll has let go of first, which falls from 2 users to 1 and lives on through pAny.
    EXPECT_EQ(pFirst->userCount(), 1u);
    // A freshly parsed condition has no users, so one is added for release() to take away. With
    // pAny go the last users of both probes, so they must not be touched after this.
    SimCondition::release((pAny->addUser(), pAny));
}

TEST(SimConditionTest, OperatorsCompareSignedNumbers)
{
    // The three flags are the expected answers for -1, 0 and 1, each compared with 0. "<=" thus
    // reads true, true, false, while "=>" holds for all three.
    const struct
    {
        const char* token;
        bool less, equal, greater;
    } cases[] = {{"<", true, false, false},  {">", false, false, true}, {"==", false, true, false},
                 {"=", false, true, false},  {"!=", true, false, true}, {"<=", true, true, false},
                 {">=", false, true, true},  {"=>", true, true, true}};
    for (const auto& c : cases)
    {
        const SimConditionOperator op(SimConditionOperator::parse(c.token));
        EXPECT_EQ(op.evaluate(-1, 0), c.less) << c.token;
        EXPECT_EQ(op.evaluate(0, 0), c.equal) << c.token;
        EXPECT_EQ(op.evaluate(1, 0), c.greater) << c.token;
    }
    // A code made by a cast and not by parse() compares as false, even for two equal numbers.
    EXPECT_FALSE(SimConditionOperator(SimConditionOperator::Code(7)).evaluate(0, 0));
}

TEST(SimConditionsManagerTest, ATimerGuardingAnIncrementFiresFromItsTimeAndEveryCheckAfter)
{
    // The time is set before the timer is parsed, because a timer counts its seconds from the
    // clock's time: 0 + 4 gives 4.
    at(0.0);
    SimMetaVariable& a = declare("a", 0);
    SimConditionTable table;
    Script timer("timer four 4\n");
    SimCondition* pTimer = SimTimerCondition::parse(timer.tokeniser());
    table["four"] = pTimer;
    // The third word repeats the guard's name, but the guard itself is handed to parse() as a
    // pointer; the block gives the variable, the operator and the value.
    Script modify("modify_variable x four\n{\nvariable a\noperator +=\nvalue 1\n}\n");
    SimAction* pAction = SimModifyMetaVariableAction::parse(pTimer, true, modify.tokeniser());
    ASSERT_NE(pAction, nullptr);
    // Without this the action would be deleted after its first firing and the value would stay at
    // 1.
    pAction->remainsEvenIfFired(true);
    pAction->setEnabled(true);
    SimManager::instance().addAction(pAction);

    SimConditionsManager& rules = *SimManager::instance().pConditionsManager();
    // Passes lie at least 2 s apart. Those at 0 and 2 find the timer not yet due; 3.9 is too soon
    // after 2, and 4.01 gives the first increment. 5.0 is only 0.99 s later and is skipped, then
    // 6.01 and 8.02 add one each.
    const struct
    {
        double time;
        int value;
    } checks[] = {{0.0, 0}, {1.0, 0}, {2.0, 0}, {3.9, 0}, {4.01, 1}, {5.0, 1}, {6.01, 2}, {8.02, 3}};
    for (const auto& check : checks)
    {
        at(check.time);
        rules.update();
        EXPECT_EQ(a.value(), check.value) << "at " << check.time;
    }
    // The action has fired three times and is still there, since it was told to remain.
    EXPECT_EQ(rules.actionCount(), 1u);
}

TEST(SimConditionsManagerTest, FiredActionsGoAndTheRestOfThePassIsStillChecked)
{
    at(10.0);
    Count::deleted = 0;
    SimConditionsManager& rules = *SimManager::instance().pConditionsManager();
    // One condition guards all four actions. It outlives the two that go, because the other two
    // still use it.
    auto* pYes = new SimTrueCondition("yes");
    auto* pFirst = new Count(pYes, true);
    auto* pSecond = new Count(pYes, true);
    auto* pDisabled = new Count(pYes, false);
    auto* pThird = new Count(pYes, true);
    pThird->remainsEvenIfFired(true);
    // The order matters: pThird stands behind the two actions that are removed, so its performance
    // shows that the walk goes on past them.
    for (SimAction* pAction : std::vector<SimAction*>{pFirst, pSecond, pDisabled, pThird})
        rules.add(pAction);
    rules.update();
    // pFirst and pSecond now point to deleted actions, so only the static count may be read for
    // them.
    EXPECT_EQ(Count::deleted, 2);
    EXPECT_EQ(pThird->performed, 1);
    EXPECT_EQ(pDisabled->performed, 0);
    // Left are the disabled action, which never fired, and the one that remains after firing.
    EXPECT_EQ(rules.actionCount(), 2u);
    // Not again before 2.0 s have passed.
    at(11.0);
    rules.update();
    EXPECT_EQ(pThird->performed, 1);
    // Exactly 2.0 s after the pass at 10.0, so the limit itself already counts as passed.
    at(12.0);
    rules.update();
    EXPECT_EQ(pThird->performed, 2);
}

TEST(SimConditionsManagerTest, AnActionThatClearsTheRulesDuringAPassFreesNothingBeingWalked)
{
    at(0.0);
    Count::deleted = 0;
    // This reference is used again after deleteAll(), so the test relies on the manager emptying
    // this same object and not putting another in its place.
    SimConditionsManager& rules = *SimManager::instance().pConditionsManager();
    auto* pYes = new SimTrueCondition("yes");
    // This action is added first, so it clears the rules while the second is still waiting in the
    // same pass.
    rules.add(new Count(pYes, true, [] { SimManager::instance().deleteAll(); }));
    // The cleared rules are freed at the end of the pass, so the second is watched by its hook.
    bool afterPerformed = false;
    // The flag is captured by reference, so it has to outlive the action; the action is freed
    // inside update(), well before the flag goes.
    rules.add(new Count(pYes, true, [&afterPerformed] { afterPerformed = true; }));
    rules.update();
    EXPECT_FALSE(afterPerformed);
    // Both actions are gone once update() returns: the one that cleared the rules and the one that
    // never got its turn.
    EXPECT_EQ(Count::deleted, 2);
    EXPECT_EQ(rules.actionCount(), 0u);
    // The fresh rules work.
    rules.add(new Count(new SimTrueCondition("again"), true));
    // 3.0 is more than 2 s after the pass at 0, so the new action is checked.
    at(3.0);
    rules.update();
    // The two cleared actions and this one, which goes because it fires without being told to
    // remain.
    EXPECT_EQ(Count::deleted, 3);
}

TEST(SimConditionsManagerTest, EnablingResetsTheTimerAndChecksAtTheNextCycle)
{
    at(5.0);
    SimConditionsManager& rules = *SimManager::instance().pConditionsManager();
    // Parsed at 5.0, so the timer is first due at 5 + 2 = 7.
    Script timer("timer wait 2\n");
    SimCondition* pTimer = SimTimerCondition::parse(timer.tokeniser());
    auto* pAction = new Count(pTimer, false);
    // Kept after firing, because the test goes on reading pAction to its end.
    pAction->remainsEvenIfFired(true);
    rules.add(pAction);
    // The last word names a condition, not an action: the actions guarded by "wait" are the ones
    // enabled, which is how pAction is found.
    Script enable("enable_action x yes wait\n");
    auto* pEnable = SimEnableActionAction::parse(new SimTrueCondition("yes"), true, enable.tokeniser());
    rules.add(pEnable);
    rules.update();
    // Enabled at 5: the timer first set to fire at 7 now fires at 5 + 7.
    ASSERT_TRUE(pAction->isEnabled());
    EXPECT_DOUBLE_EQ(static_cast<SimTimerCondition&>(pAction->condition()).fireAtTime(), 12.0);
    // Half a second after the last pass, with the timer due at 12, nothing may fire yet.
    at(5.5);
    rules.update();
    EXPECT_EQ(pAction->performed, 0);
    // A timer holds from its very time on, so 12.0 itself is enough.
    at(12.0);
    rules.update();
    EXPECT_EQ(pAction->performed, 1);

    // Here the guard and the named condition are the same, so this action is among those it
    // disables.
    Script disable("disable_action x wait wait\n");
    auto* pDisable = SimEnableActionAction::parse(pTimer, true, disable.tokeniser());
    pDisable->remainsEvenIfFired(true);
    rules.add(pDisable);
    // Two seconds after the pass at 12.0, so that a new pass is due.
    at(14.0);
    rules.update();
    EXPECT_FALSE(pAction->isEnabled());
    // It has switched itself off, but it was told to remain, so it can still be read.
    EXPECT_FALSE(pDisable->isEnabled());
}

TEST(SimBuiltInsTest, VariableTestsAndAssignmentsReadTheirBlocks)
{
    at(0.0);
    // Declared before any parsing, since the parsers look the variable up by name and return null
    // for an unknown one such as "silver" below.
    SimMetaVariable& gold = declare("gold", 5);
    Script test("test rich\n{\nvariable gold\noperator =\nvalue 5\n}\n");
    SimCondition* pRich = SimMetaVariableCondition::parse(test.tokeniser());
    ASSERT_NE(pRich, nullptr);
    EXPECT_TRUE(pRich->isSatisfied());
    // The parser stops on the closing brace and does not step past it, so whoever reads the next
    // entry has to move on from there.
    EXPECT_EQ(test.tokeniser().tokens()[0], "}");

    // The operator class takes "=>" and evaluates it, but a variable test refuses the token and
    // gives no condition.
    Script badOperator("test odd\n{\nvariable gold\noperator =>\nvalue 5\n}\n");
    EXPECT_EQ(SimMetaVariableCondition::parse(badOperator.tokeniser()), nullptr);
    Script unknown("test none\n{\nvariable silver\noperator <\nvalue 5\n}\n");
    EXPECT_EQ(SimMetaVariableCondition::parse(unknown.tokeniser()), nullptr);

    // The value is a word that begins with digits, so its number and its text differ.
    Script assign("assign_string_to_variable x rich\n{\nvariable gold\nvalue 12coins\n}\n");
    SimAction* pAssign = SimAssignStringToVariableAction::parse(pRich, true, assign.tokeniser());
    ASSERT_NE(pAssign, nullptr);
    SimManager::instance().addAction(pAssign);
    SimManager::instance().pConditionsManager()->update();
    // The number comes from the leading digits, 12, while the text is kept whole.
    EXPECT_EQ(gold.value(), 12);
    EXPECT_EQ(gold.stringValue(), "12coins");
    Script missing("assign_string_to_variable x rich\n{\nvariable gold\n}\n");
    EXPECT_EQ(SimAssignStringToVariableAction::parse(pRich, true, missing.tokeniser()), nullptr);
}

TEST(SimBuiltInsTest, VariableChangesAssignAddAndSubtractInThirtyTwoBits)
{
    at(0.0);
    SimMetaVariable& count = declare("count", std::numeric_limits<std::int32_t>::max());
    // Held here as well: each action that fires and goes takes a user away.
    auto* pYes = new SimTrueCondition("yes");
    pYes->addUser();
    // Each row starts from the result of the one before, so their order matters: the maximum plus
    // 1 wraps to the minimum, "==" sets 7 just as "=" would, 7 - 10 gives -3, and "=" sets -1.
    const struct
    {
        const char* op;
        std::int32_t value, expected;
    } cases[] = {{"+=", 1, std::numeric_limits<std::int32_t>::min()},
                 {"==", 7, 7},
                 {"-=", 10, -3},
                 {"=", -1, -1}};
    for (const auto& c : cases)
    {
        Script modify(std::string("modify_variable x yes\n{\nvariable count\noperator ") + c.op + "\nvalue " +
                      std::to_string(c.value) + "\n}\n");
        SimAction* pAction = SimModifyMetaVariableAction::parse(pYes, true, modify.tokeniser());
        ASSERT_NE(pAction, nullptr) << c.op;
        SimManager::instance().addAction(pAction);
        // The clock stands at 0 for all four rounds, so after the first one the 2 s wait would
        // hold update() back; this asks for a check regardless.
        SimManager::instance().pConditionsManager()->checkAtNextCycle();
        SimManager::instance().pConditionsManager()->update();
        EXPECT_EQ(count.value(), c.expected) << c.op;
        // The text has to follow each change of the number, also after a wrap.
        EXPECT_EQ(count.stringValue(), string(std::to_string(c.expected).c_str())) << c.op;
    }
    // An operator that is none of the four gives no action, and so takes no user of pYes.
    Script word("modify_variable x yes\n{\nvariable count\noperator *=\nvalue 2\n}\n");
    EXPECT_EQ(SimModifyMetaVariableAction::parse(pYes, true, word.tokeniser()), nullptr);
    // Gives back the user added at the top. The four fired actions have already let go, so this
    // deletes the condition.
    SimCondition::release(pYes);
}

TEST(SimBuiltInsTest, NotNegatesAKnownConditionAndRefusesAnUnknownOne)
{
    at(0.0);
    auto* pYes = new SimTrueCondition("yes");
    SimConditionTable table{{"yes", pYes}};
    Script negation("not no yes\n");
    SimCondition* pNot = SimNotCondition::parse(negation.tokeniser(), table);
    ASSERT_NE(pNot, nullptr);
    EXPECT_FALSE(pNot->isSatisfied());
    // The negation is its only user; the test's own pointer and the table do not count.
    EXPECT_EQ(pYes->userCount(), 1u);
    Script unknown("not no maybe\n");
    EXPECT_EQ(SimNotCondition::parse(unknown.tokeniser(), table), nullptr);
    // This comes after the last use of the table, because deleting the negation lets go of pYes,
    // whose only user it was.
    delete pNot;

    // A timer of no time holds at once; a negative one too.
    Script zero("timer now 0\n");
    // The due time is 0 + 0 = 0, which is now, and a timer holds at its very time.
    SimCondition* pZero = SimTimerCondition::parse(zero.tokeniser());
    EXPECT_TRUE(pZero->isSatisfied());
    delete pZero;
    Script negative("timer past -3\n");
    // The due time is 0 - 3 = -3, already past.
    SimCondition* pPast = SimTimerCondition::parse(negative.tokeniser());
    EXPECT_TRUE(pPast->isSatisfied());
    delete pPast;
}

// The rules saved as the simulation kernel saves them: a variable test comes before the holder
// that owns its variable. A read cut anywhere is refused, and the rules it read go at the item's
// end, with the variable that no holder took (the sanitizer build finds any left behind).
TEST(SimConditionsManagerTest, ARulesReadCutAnywhereLeavesNoRuleOrVariable)
{
    at(0.0);
    declare("gold", 5);
    Script test("test rich\n{\nvariable gold\noperator =\nvalue 5\n}\n");
    SimCondition* pRich = SimMetaVariableCondition::parse(test.tokeniser());
    ASSERT_NE(pRich, nullptr);
    Script modify("modify_variable x rich\n{\nvariable gold\noperator +=\nvalue 1\n}\n");
    SimManager::instance().addAction(SimModifyMetaVariableAction::parse(pRich, true, modify.tokeniser()));
    // Binary, so that no byte is translated and every cut falls on a byte as it was saved.
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << *SimManager::instance().pConditionsManager();
    }
    const std::string bytes = target.str();
    // From here on the saved rules exist only as bytes, and what is read below has to come from
    // them.
    SimManager::instance().pConditionsManager()->clear();

    std::size_t refused = 0;
    // Covers every cut short of the whole but the empty one: 100 bytes would give the cuts 1 to
    // 99, hence the size() - 1 refusals expected below.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
    {
        // A fresh manager for each cut, declared outside the inner block so that it outlives the
        // stream reading into it.
        SimConditionsManager read{PerConstructor{}};
        std::istringstream source(bytes.substr(0, cut), std::ios::binary);
        {
            PerIstream in(source);
            in >> read;
            // Asked while the stream still exists; the action count is looked at only after the
            // stream has gone.
            refused += in.failed() ? 1 : 0;
        }
        EXPECT_EQ(read.actionCount(), 0u) << "cut at " << cut;
    }
    EXPECT_EQ(refused, bytes.size() - 1);

    // The same bytes uncut must be accepted, or a reader that refuses everything would pass the
    // loop above.
    SimConditionsManager whole{PerConstructor{}};
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    in >> whole;
    ASSERT_FALSE(in.failed()) << in.errorText();
    EXPECT_EQ(whole.actionCount(), 1u);
    // The variable has to be found in the holder that was read, not in the running manager.
    EXPECT_NE(whole.variables().variable(string("gold")), nullptr);
}

// A read condition counts the users that the item reads for it, whatever the file says: with a
// count too low it would go while an action still used it, with one too high it would stay
// after the last (the sanitizer build finds either).
TEST(SimConditionsManagerTest, AReadConditionCountsTheUsersTheItemGivesItNotTheSavedCount)
{
    at(0.0);
    SimManager::instance();
    auto* pYes = new SimTrueCondition("yes");
    const SimConditionTable table{{"yes", pYes}};
    Script negation("not no yes\n");
    SimCondition* pNo = SimNotCondition::parse(negation.tokeniser(), table);
    ASSERT_NE(pNo, nullptr);
    ctl_pvector<SimAction> actions;
    // Two actions share pYes and the third is guarded by the negation, which uses pYes itself:
    // three users in all.
    for (SimCondition* pGuard : {static_cast<SimCondition*>(pYes), static_cast<SimCondition*>(pYes), pNo})
    {
        Script enable("enable_action x guard other\n");
        actions.push_back(SimEnableActionAction::parse(pGuard, true, enable.tokeniser()));
    }
    ASSERT_EQ(pYes->userCount(), 3u) << "two actions and the negation";
    // Moves the count up or down until it fits, without any real user coming or going: from 3 to 1
    // by two removals, from 3 to 7 by four additions.
    const auto setUsers = [pYes](std::uint32_t users) {
        while (pYes->userCount() > users)
            pYes->removeUser();
        while (pYes->userCount() < users)
            pYes->addUser();
    };
    for (const std::uint32_t saved : {1u, 7u})
    {
        // Puts a false count, first too low and then too high, into the bytes about to be written.
        setUsers(saved);
        std::ostringstream target(std::ios::binary);
        {
            PerOstream out(target);
            out << actions;
        }
        // The true count is back before anything is let go, since the originals are still used in
        // the next round and deleted at the end.
        setUsers(3);
        ctl_pvector<SimAction> read;
        std::istringstream source(target.str(), std::ios::binary);
        {
            PerIstream in(source);
            in >> read;
            ASSERT_FALSE(in.failed()) << in.errorText();
        }
        ASSERT_EQ(read.size(), 3u);
        // Both read actions and the read negation share one condition, so it has 3 users whether
        // the file said 1 or 7.
        EXPECT_EQ(read[0]->condition().userCount(), 3u) << "saved as " << saved;
        EXPECT_EQ(read[2]->condition().userCount(), 1u);
        // Each action lets go of its condition; the last takes the negation and the yes with it.
        for (SimAction* pAction : read)
            delete pAction;
    }
    // No manager took these actions, so the test deletes them. The last one takes the negation
    // with it, and that takes pYes.
    for (SimAction* pAction : actions)
        delete pAction;
}
