// Weapon selection and approach goals: the selector asks the solutions by priority and tells
// the approach goals of a group, the not-aimed first; the point goal walks to the aim point or
// turns on the spot; the actor goal's distance bands and its limit on reversals; and an attack
// driven through the body's watch until the shot is clear.
#include "navigation/tests/stepfixture.hpp"

#include "navigation/actortarget.hpp"
#include "navigation/approachactorgoal.hpp"
#include "navigation/approachpointgoal.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/followactor.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/linearprojectilesolution.hpp"
#include "navigation/pointtarget.hpp"
#include "navigation/weaponselector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using navtest::StepWorld;
using Mode = NavApproachActorGoal::Mode;

namespace
{
// A weapon part whose line of fire gives a set result; its checks are logged by name.
class Scripted : public NavFiringSolution
{
public:
    Scripted(std::string name, NavAttackResult result, std::vector<std::string>& log)
        : name_(std::move(name)), result_(result), log_(log)
    {
    }
    // Turns clear into in reach, so that a clear shot is reported by checkLineOfFire alone.
    // Nothing is logged here: a "fire" entry in the log stands for a line-of-fire check.
    NavAttackResult check() override { return result_ == ATTACK_CLEAR ? ATTACK_IN_REACH : result_; }
    NavAttackResult checkLineOfFire(W4dEntity*&, MexPoint3d&) override
    {
        log_.push_back("fire " + name_);
        return result_;
    }

private:
    std::string name_;
    NavAttackResult result_;
    // Shared with the goals, so that one list shows the order of calls across all the objects; it
    // must outlive them.
    std::vector<std::string>& log_;
};

// An approach goal that logs what it was told and accepts or declines.
class Goal : public NavApproachGoal
{
public:
    Goal(std::string name, bool accepts, std::vector<std::string>& log)
        : name_(std::move(name)), accepts_(accepts), log_(log)
    {
    }
    // Ignores the result and gives no destination, so an accepted approach leaves the attacker's
    // movement as it was.
    bool update(NavAttackResult) override
    {
        log_.push_back("approach " + name_);
        return accepts_;
    }

private:
    std::string name_;
    bool accepts_;
    std::vector<std::string>& log_;
};

// One weapon of a case. accepts counts only with hasGoal set, since otherwise no goal is made.
// Weapons of equal priority form a group, and the larger number is asked first.
struct Weapon
{
    const char* name;
    std::int32_t priority;
    NavAttackResult result;
    bool hasGoal;
    bool accepts;
};

using Log = std::vector<std::string>;
} // namespace

// Runs one selector check per case and compares the whole log, so that an extra call or a wrong
// order fails as well as a missing call. In the last case "none" is blocked and has no goal, so
// only "high" is asked to approach; as it declines, "low" of priority 3 gets its turn.
TEST(NavWeaponSelectorTest, AsksByPriorityAndTellsEachGroupsGoalsTheNotAimedFirst)
{
    const struct
    {
        std::vector<Weapon> weapons;
        bool chosen;
        const char* chosenName;
        Log log;
        const char* what;
    } cases[] = {
        {{{"a", 1001, ATTACK_TOO_FAR, true, true}, {"b", 1001, ATTACK_CLEAR, true, true}},
         true,
         "b",
         {"fire a", "fire b"},
         "equal priorities, the second can fire: no goal is asked"},
        {{{"far", 5, ATTACK_TOO_FAR, true, true}, {"turn", 5, ATTACK_NOT_AIMED, true, true}},
         false,
         nullptr,
         {"fire far", "fire turn", "approach turn"},
         "the not-aimed one's goal is asked first and accepts"},
        {{{"far", 5, ATTACK_TOO_FAR, true, true}, {"turn", 5, ATTACK_NOT_AIMED, true, false}},
         false,
         nullptr,
         {"fire far", "fire turn", "approach turn", "approach far"},
         "the too-far one only once the not-aimed one declines"},
        {{{"low", 3, ATTACK_CLEAR, false, false}, {"high", 9, ATTACK_TOO_FAR, true, true}},
         false,
         nullptr,
         {"fire high", "approach high"},
         "a higher group's goal accepts: the lower weapon that could fire is not tried"},
        {{{"low", 3, ATTACK_CLEAR, false, false}, {"high", 9, ATTACK_TOO_FAR, true, false},
          {"none", 9, ATTACK_BLOCKED, false, false}},
         true,
         "low",
         {"fire high", "fire none", "approach high", "fire low"},
         "no goal of the higher group acts: the lower group is walked"},
    };
    for (const auto& c : cases)
    {
        StepWorld world;
        NavMobileActor& attacker = world.add(10.0f, 10.0f);
        // Set walking first, so that the isMoving check below can tell a stop caused by the choice
        // from an attacker that never moved.
        world.walkTo(attacker, 50.0f, 50.0f);
        Log log;
        std::vector<std::unique_ptr<Scripted>> solutions;
        std::vector<std::unique_ptr<Goal>> goals;
        auto* pSelector = new NavWeaponSelector(1);
        // Declared after the solutions and goals, so it is destroyed before them and the plain
        // pointers given to the selector stay valid while it holds the selector.
        const NavMobileActor::Watch watch(pSelector);
        for (const Weapon& w : c.weapons)
        {
            solutions.push_back(std::make_unique<Scripted>(w.name, w.result, log));
            solutions.back()->priority(w.priority);
            if (w.hasGoal)
            {
                goals.push_back(std::make_unique<Goal>(w.name, w.accepts, log));
                solutions.back()->approachGoal(goals.back().get());
            }
            pSelector->add(solutions.back().get());
        }
        EXPECT_EQ(pSelector->check(attacker), c.chosen) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
        EXPECT_EQ(pSelector->hasChosen(), c.chosen) << c.what;
        EXPECT_EQ(attacker.isMoving(), !c.chosen) << c.what << ": the chosen weapon stops the attacker";
        if (c.chosen)
        {
            const auto& chosen = static_cast<const Scripted&>(pSelector->chosen());
            // Compares addresses. A weapon's place in the case's list is also its place in
            // solutions, as the loop above adds one for each weapon in order; goals has no such
            // match, since weapons without a goal are skipped.
            EXPECT_EQ(&chosen, solutions[static_cast<std::size_t>(std::find_if(c.weapons.begin(), c.weapons.end(),
                                                                              [&c](const Weapon& w) {
                                                                                  return std::string(w.name) ==
                                                                                         c.chosenName;
                                                                              }) -
                                                                 c.weapons.begin())]
                                  .get())
                << c.what;
        }
    }
}

// Checks the follow distances from plain numbers, without actors. With ranges 5 and 10, closing in
// from 7 expects a maximum one step nearer, 7 - 0.4 = 6.6; from 5.8 the maximum of 5.4 falls below
// the band and the minimum goes down to 5.0 with it. Backing off mirrors this: from 9.4 the result
// is 9.8 to 10.2.
TEST(NavApproachActorGoalTest, DistanceBands)
{
    const struct
    {
        float minRange;
        float range;
        // A gap just outside an edge is treated as inside: 9.05 is above 9 but within the fine
        // 0.09, so a step down to 8.15 is expected, while from 12 the maximum is the edge itself.
        float gap;
        // Holding widens the band to take in the present gap: 12 raises the maximum from 9 to 12,
        // and 3 lowers the minimum from 5.5 to 3.
        Mode mode;
        bool chase;
        // Non-zero in the last row alone, where chase is set too and the minimum rises from 5.5 to
        // 9.05.
        float escape;
        float minimum;
        float maximum;
    } cases[] = {
        // Band [0, 9], step 0.9, fine 0.09.
        {0.0f, 10.0f, 12.0f, Mode::APPROACH_CLOSE_IN, false, 0.0f, 0.0f, 9.0f},
        {0.0f, 10.0f, 8.95f, Mode::APPROACH_CLOSE_IN, false, 0.0f, 0.0f, 8.05f},
        {0.0f, 10.0f, 9.05f, Mode::APPROACH_CLOSE_IN, false, 0.0f, 0.0f, 8.15f},
        {0.0f, 10.0f, 0.5f, Mode::APPROACH_CLOSE_IN, false, 0.0f, 0.0f, 0.09f},
        {0.0f, 10.0f, 12.0f, Mode::APPROACH_HOLD, false, 0.0f, 0.0f, 12.0f},
        {0.0f, 10.0f, 4.0f, Mode::APPROACH_HOLD, false, 0.0f, 0.0f, 9.0f},
        // Minimum 5, range 10: band [5.5, 9.5], step 0.4, fine 0.04.
        {5.0f, 10.0f, 3.0f, Mode::APPROACH_HOLD, false, 0.0f, 3.0f, 9.5f},
        {5.0f, 10.0f, 7.0f, Mode::APPROACH_CLOSE_IN, false, 0.0f, 5.5f, 6.6f},
        {5.0f, 10.0f, 5.8f, Mode::APPROACH_CLOSE_IN, false, 0.0f, 5.0f, 5.4f},
        {5.0f, 10.0f, 3.0f, Mode::APPROACH_BACK_OFF, false, 0.0f, 5.5f, 9.5f},
        {5.0f, 10.0f, 5.48f, Mode::APPROACH_BACK_OFF, false, 0.0f, 5.88f, 9.5f},
        {5.0f, 10.0f, 9.4f, Mode::APPROACH_BACK_OFF, false, 0.0f, 9.8f, 10.2f},
        {5.0f, 10.0f, 3.0f, Mode::APPROACH_BACK_OFF, true, 9.05f, 9.05f, 9.5f},
    };
    for (const auto& c : cases)
    {
        const auto band = NavApproachActorGoal::distanceBand(c.minRange, c.range, c.gap, c.mode, c.chase, c.escape);
        EXPECT_NEAR(band.minimum, c.minimum, 1e-4f) << "gap " << c.gap << " mode " << c.mode;
        EXPECT_NEAR(band.maximum, c.maximum, 1e-4f) << "gap " << c.gap << " mode " << c.mode;
    }
}

// Drives one goal through a sequence of results, so each step depends on the mode and count that
// the earlier ones left. Only switches to backing off count, not the returns to closing in: two
// too-close results make 2, and the next is refused.
TEST(NavApproachActorGoalTest, ReversalsAreLimitedUntilTheTargetMoves)
{
    StepWorld world;
    NavMobileActor& holder = world.add(10.0f, 10.0f);
    NavMobileActor& target = world.add(20.0f, 10.0f);
    NavApproachActorGoal goal(holder, target, 5.0f, 10.0f, std::cos(2.0 * 3.14159265 / 180.0));
    ASSERT_TRUE(goal.update(ATTACK_TOO_FAR));
    EXPECT_EQ(goal.mode(), Mode::APPROACH_CLOSE_IN);
    ASSERT_TRUE(holder.impl().destination().isSet());
    EXPECT_EQ(&*holder.impl().destination(), &goal.follow()) << "the follow is given to the holder";
    // Gap 9: closing in to [5.5, 8.6].
    EXPECT_NEAR(goal.follow().minDistance(), 5.5f, 1e-4f);
    EXPECT_NEAR(goal.follow().maxDistance(), 8.6f, 1e-4f);
    EXPECT_TRUE(goal.update(ATTACK_TOO_CLOSE));
    EXPECT_EQ(goal.mode(), Mode::APPROACH_BACK_OFF);
    EXPECT_TRUE(goal.update(ATTACK_TOO_FAR));
    EXPECT_TRUE(goal.update(ATTACK_TOO_CLOSE));
    EXPECT_TRUE(goal.update(ATTACK_TOO_FAR));
    EXPECT_EQ(goal.reversals(), 2u);
    EXPECT_FALSE(goal.update(ATTACK_TOO_CLOSE)) << "the third switch to backing off";

    // Not aimed: hold and turn to face.
    EXPECT_TRUE(goal.update(ATTACK_NOT_AIMED));
    EXPECT_EQ(goal.mode(), Mode::APPROACH_HOLD);
    EXPECT_TRUE(goal.follow().turnToFace());
    EXPECT_TRUE(goal.update(ATTACK_IN_REACH));
    EXPECT_FALSE(goal.follow().turnToFace());

    // Moving more than four clearances (2.0) away resets the count.
    target.impl().placeAt(MexPoint3d(20.0f, 12.1f, 0.0f), MexVec2(1.0f, 0.0f));
    // The target now stands 2.1 from its old place, just over the 2.0 needed. The reset shows
    // after this update, and the next too-close result counts from 1 again.
    EXPECT_TRUE(goal.update(ATTACK_TOO_FAR));
    EXPECT_EQ(goal.reversals(), 0u);
    EXPECT_TRUE(goal.update(ATTACK_TOO_CLOSE));
    EXPECT_EQ(goal.reversals(), 1u);
}

// The actors stand 3 apart, a gap of 2 once a clearance of 0.5 each is taken off. That lies within
// the escape distance of 8.1 + 0.95 = 9.05, so the speeds decide: a target at 1 against the
// holder's 2 is backed away from; at an equal 2 the holder stays, with the minimum lowered to the
// gap.
TEST(NavApproachActorGoalTest, ATargetAttackingTheHolderIsOutrunOrGivenUp)
{
    // The target ignores the holder (it attacks it); the escape distance is 0.81 x 10 + 0.19 x 5.
    const struct
    {
        float targetSpeed;
        NavAttackResult result;
        bool accepted;
        Mode mode;
        float minimum;
        const char* what;
    } cases[] = {
        {2.0f, ATTACK_TOO_CLOSE, false, Mode::APPROACH_HOLD, 0.0f, "too fast to outrun: too close gives up"},
        {1.0f, ATTACK_TOO_CLOSE, true, Mode::APPROACH_BACK_OFF, 9.05f, "slow enough: backs off to the escape"},
        {1.0f, ATTACK_NOT_AIMED, true, Mode::APPROACH_BACK_OFF, 9.05f, "not aimed within the escape: backs off"},
        {2.0f, ATTACK_NOT_AIMED, true, Mode::APPROACH_HOLD, 2.0f, "too fast: holds and turns"},
    };
    for (const auto& c : cases)
    {
        StepWorld world;
        NavMobileActor& holder = world.add(10.0f, 10.0f);
        NavMobileActor& target = world.add(13.0f, 10.0f);
        holder.setSpeed(2.0f);
        target.setSpeed(c.targetSpeed);
        target.setIgnoredSubject(holder.impl().logicObject());
        NavApproachActorGoal goal(holder, target, 5.0f, 10.0f, 0.999);
        EXPECT_EQ(goal.update(c.result), c.accepted) << c.what;
        // After a refusal the mode and distance are not compared; the first row's values for them
        // are only fill.
        if (!c.accepted)
            continue;
        EXPECT_EQ(goal.mode(), c.mode) << c.what;
        EXPECT_NEAR(goal.follow().minDistance(), c.minimum, 1e-4f) << c.what;
    }
}

// Uses two goals on one holder: the first walks to its point; the second, whose point lies to the
// side, turns the holder on the spot and is then sent back to the point. Too close is refused, as
// this goal does not back off.
TEST(NavApproachPointGoalTest, WalksToTheAimPointOrTurnsOnTheSpot)
{
    StepWorld world;
    NavMobileActor& holder = world.add(10.0f, 10.0f);
    holder.setSpeed(4.0f);
    NavPointTarget target(MexPoint3d(30.0f, 10.0f, 0.0f), 1.0f);
    NavApproachPointGoal goal(holder, target, 5.0f, 10.0f, 0.999);
    EXPECT_FLOAT_EQ(goal.destination().tolerance(), 4.5f) << "0.9 of the minimum range";
    EXPECT_FALSE(goal.update(ATTACK_TOO_CLOSE));
    EXPECT_FALSE(holder.isMoving());

    ASSERT_TRUE(goal.update(ATTACK_TOO_FAR));
    EXPECT_EQ(&*holder.impl().destination(), &goal.destination());
    double t = 0.0;
    // At speed 4 a frame of 0.1 s covers 0.4, so the 15.5 to the edge of the tolerance takes about
    // 39 frames; 300 only keeps a holder that never arrives from looping for ever.
    for (int frame = 0; frame < 300 && !holder.hasArrived(); ++frame)
        world.frame(t += 0.1);
    ASSERT_TRUE(holder.hasArrived());
    const float left = 30.0f - holder.position().x();
    EXPECT_LE(left, 4.5f + 1e-3f);
    // One step of 0.4 past the edge at 4.5 still leaves 4.1, so a stop on the first frame inside
    // the tolerance passes.
    EXPECT_GT(left, 4.0f) << "arrived at the edge of the tolerance, not at the point";

    // Not aimed: the target becomes where it stands, facing the aim point.
    NavPointTarget aside(MexPoint3d(holder.position().x(), 40.0f, 0.0f), 1.0f);
    // The aim point shares the holder's x, so facing it means heading (0, 1), while the walk
    // before went along x: the holder has a real turn to make.
    NavApproachPointGoal turn(holder, aside, 0.0f, 10.0f, 0.999);
    const MexPoint3d stood = holder.position();
    ASSERT_TRUE(turn.update(ATTACK_NOT_AIMED));
    EXPECT_FLOAT_EQ(turn.destination().target().x(), stood.x());
    EXPECT_TRUE(turn.destination().finalHeadingDefined());
    for (int frame = 0; frame < 100 && !holder.hasArrived(); ++frame)
        world.frame(t += 0.1);
    ASSERT_TRUE(holder.hasArrived());
    EXPECT_NEAR(holder.position().x(), stood.x(), 1e-4f);
    EXPECT_NEAR(holder.position().y(), stood.y(), 1e-4f);
    EXPECT_NEAR(holder.impl().heading().y(), 1.0f, 1e-3f) << "turned towards the aim point";

    // Blocked: back to the aim point, no final heading.
    ASSERT_TRUE(turn.update(ATTACK_BLOCKED));
    EXPECT_FLOAT_EQ(turn.destination().target().y(), 40.0f);
    EXPECT_FALSE(turn.destination().finalHeadingDefined());
}

// Joins the real parts: the frames run the attacker's watch, the selector checks the bow, and the
// result drives the goal. The gap has to shrink from 29 to about 10, some 4 s at speed 5, well
// within the 20 s that the loop allows.
TEST(NavWeaponSelectorTest, AnAttackThroughTheWatchClosesInUntilTheShotIsClear)
{
    // The attack order: a selector of interval 0.5 s as the attacker's watch, its weapon of range
    // 10 with an approach goal on the target actor 30 away.
    StepWorld world;
    NavMobileActor& attacker = world.add(10.0f, 10.0f);
    NavMobileActor& victim = world.add(40.0f, 10.0f);
    attacker.setSpeed(5.0f);
    attacker.setHeight(2.0f);
    victim.setHeight(2.0f);
    NavActorTarget target(victim);
    NavLinearProjectileSolution bow(*world.pSpace, &attacker.entity(), MexTransform3d(MexPoint3d(0.0f, 0.0f, 1.5f)),
                                    20.0f, 0.0f, 10.0f);
    bow.target(&target);
    bow.priority(1001);
    bow.setWeaponIndex(0);
    NavApproachActorGoal goal(attacker, victim, 0.0f, 10.0f, std::cos(2.0 * 3.14159265 / 180.0));
    bow.approachGoal(&goal);
    auto* pSelector = new NavWeaponSelector(1);
    pSelector->setInterval(0.5);
    pSelector->add(&bow);
    attacker.setPeriodicCheck(NavMobileActor::Watch(pSelector));

    double t = 0.0;
    // Ends with the frame in which the bow is chosen, so the gap below is measured where the
    // attacker stopped.
    for (int frame = 0; frame < 200 && !pSelector->hasChosen(); ++frame)
        world.frame(t += 0.1);
    ASSERT_TRUE(pSelector->hasChosen());
    EXPECT_EQ(&pSelector->chosen(), &bow);
    EXPECT_FALSE(attacker.isMoving()) << "stopped to fire";
    // The 1.0 is both actors' clearances. Checks come 0.5 s apart, in which the attacker walks up
    // to 2.5, so it may be that far inside the range of 10 before a check finds the shot clear;
    // the lower bound of 7.0 leaves room for this.
    const float gap = victim.position().x() - attacker.position().x() - 1.0f;
    EXPECT_LE(gap, 9.5f);
    EXPECT_GT(gap, 7.0f) << "stopped soon after coming within range";

    std::ostringstream out;
    // All three go into one string, so the searches show that each text appears, not which object
    // wrote it; weapon 0 and priority 1001 are the values set above.
    out << *pSelector << '\n' << bow << '\n' << goal;
    EXPECT_NE(out.str().find("chosen weapon 0"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("priority 1001"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("NavFollowActor"), std::string::npos) << out.str();
}
