// Entity plans: the due entry, local times, drop counts, finishing and clearing animations.
#include "world/tests/worldfixture.hpp"

#include "render/scale.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"
#include "world/manager.hpp"
#include "world/meshplan.hpp"
#include "world/scaleplan.hpp"
#include "world/simplenonuniformscaleplan.hpp"
#include "world/timemapping.hpp"
#include "world/visibilityplan.hpp"

#include <gtest/gtest.h>

using w4dtest::RecordingPlan;

namespace
{
// The tests read the evaluated local time back from the x coordinate of the transform that
// RecordingPlan makes, so x 1.5 means the plan was asked at 1.5.
W4dEntityPlan::MotionPlanPtr motion(double duration)
{
    return W4dEntityPlan::MotionPlanPtr(new RecordingPlan(duration));
}

// The local time at which the due motion entry is evaluated at t, and the drop count.
struct Evaluation
{
    // Only with EVALUATED does localTime mean anything; with NOT_DUE it is just the x of a
    // transform that no plan has set.
    W4dEntityPlan::Result result;
    double localTime;
    // Counts the entries before the due one, plus the due one itself once it is over. An entry at
    // 2 superseded by one at 5 gives 1, and 2 when the later one has ended as well.
    std::uint32_t nObsolete;
};

Evaluation evaluate(W4dEntityPlan& plan, double t)
{
    MexTransform3d transform;
    // Starts at a value that no test expects, so a count that transform() failed to write would
    // show up.
    std::uint32_t nObsolete = 99;
    const W4dEntityPlan::Result result = plan.transform(t, &transform, &nObsolete);
    return {result, transform.position().x(), nObsolete};
}

struct AlphaPlan : W4dMeshPlan
{
    AlphaPlan(double duration, std::uint32_t maxLOD) : W4dMeshPlan(duration, maxLOD) {}
    // Returning the local time as the alpha lets a test see when the plan was evaluated: asked at
    // 0.5 after a start at 0, it gives 0.5.
    float alpha(const double& localTime) override { return static_cast<float>(localTime); }
};

// Doubles times and durations.
struct Doubling : W4dTimeMapping
{
    // The two functions have to be inverse to each other: a plan of 2 s is stretched to 4 s, and
    // time 4 of the stretched plan maps back to 2, the end of the inner one.
    double mappedTime(double time) const override { return time / 2.0; }
    double mappedDuration(double duration) const override { return duration * 2.0; }
};
} // namespace

// Gives both queues the starts 2, 5, 8 and then 5 again. A new motion entry removes those starting
// at or after its own start, while the visibility queue only appends, and the drop counts reveal
// the difference.
TEST(W4dEntityPlan, MotionDropsLaterEntriesAndTheOtherQueuesKeepAll)
{
    W4dEntityPlan plan;
    W4dEntityPlan::VisibilityPlanPtr visibility(new W4dVisibilityPlan(true));
    // A visibility plan lasts until its last switch, so this one makes each entry run for 100 s.
    // None is over at 6 or 9, and the counts there hold superseded entries alone.
    visibility->add(false, 100.0);
    for (double start : {2.0, 5.0, 8.0})
    {
        plan.motionPlan(motion(100), start);
        plan.visibilityPlan(visibility, start);
    }
    plan.motionPlan(motion(100), 5.0);
    plan.visibilityPlan(visibility, 5.0);

    // Motion: the entry at 2, then the new one at 5.
    EXPECT_EQ(evaluate(plan, 4.0).nObsolete, 0u);
    // Had the old entries at 5 and 8 stayed, more than the one at 2 would lie before the due
    // entry.
    EXPECT_EQ(evaluate(plan, 9.0).nObsolete, 1u);
    // The entry at 5 ended at 105, so at 1000 it counts itself along with the one at 2.
    EXPECT_EQ(evaluate(plan, 1000.0).nObsolete, 2u);
    // Visibility: four entries in call order (2, 5, 8, 5); at 9 the last is due with three before
    // it, at 6 the walk stops at the one at 8.
    bool on = false;
    std::uint32_t nObsolete = 0;
    EXPECT_EQ(plan.visible(9.0, &on, &nObsolete), W4dEntityPlan::EVALUATED);
    EXPECT_EQ(nObsolete, 3u);
    // At 6 the first entry at 5 is the due one and only the entry at 2 lies before it. The last
    // entry, also at 5, is not reached although its start has passed.
    EXPECT_EQ(plan.visible(6.0, &on, &nObsolete), W4dEntityPlan::EVALUATED);
    EXPECT_EQ(nObsolete, 1u);
}

// A new scale entry replaces an earlier one only if both have the same start and the same
// animation and the new one ends no sooner. Otherwise the earlier entry stays in the queue and is
// counted as obsolete once a later one is due.
TEST(W4dEntityPlan, AScalePlanGivenAgainAtTheSameStartReplacesTheOnesItHides)
{
    const auto uniform = [](float to, double duration) {
        return W4dEntityPlan::ScalePlanPtr(new W4dSimpleUniformScalePlan(1.0f, to, duration));
    };
    W4dEntityPlan plan;
    plan.scalePlan(uniform(2.0f, 4.0), 1.0);
    // Given again in the same frame, each ending later: one entry left, the last.
    for (int i = 0; i < 50; ++i)
        plan.scalePlan(uniform(3.0f, 5.0 + i), 2.0);
    W4dEntityScale scale(&plan);
    std::uint32_t nObsolete = 99;
    EXPECT_EQ(plan.scale(1.5, &scale, &nObsolete), W4dEntityPlan::EVALUATED);
    EXPECT_EQ(nObsolete, 0u) << "the entry at 1 stays";
    // The last of the fifty plans lasts 5 + 49 = 54 s and so is just over at 56. If all fifty had
    // been kept, the count would be 51 and not 2.
    EXPECT_EQ(plan.scale(2.0 + 54.0, &scale, &nObsolete), W4dEntityPlan::EVALUATED);
    EXPECT_FLOAT_EQ(scale.scale().x(), 3.0f);
    EXPECT_EQ(nObsolete, 2u) << "the entry at 1 and the last one at 2, over";
    // One that ends sooner, or in another animation, stays behind the later one.
    W4dEntityPlan kept;
    // This entry ends at 12. The next ends at 7, too soon to hide it, and the third ends at 22 but
    // belongs to animation 7, so all three remain and the third has two before it at time 3.
    kept.scalePlan(uniform(2.0f, 10.0), 2.0);
    kept.scalePlan(uniform(3.0f, 5.0), 2.0);
    kept.scalePlan(uniform(4.0f, 20.0), 2.0, 1, 7);
    EXPECT_EQ(kept.scale(3.0, &scale, &nObsolete), W4dEntityPlan::EVALUATED);
    EXPECT_EQ(nObsolete, 2u);
}

// Three repetitions of a 2 s plan from 10 fill the time up to 16. Within that span the local time
// is the elapsed time modulo 2; from 16 on it stays at the end of the plan.
TEST(W4dEntityPlan, LocalTimesOfARepeatedEntry)
{
    W4dEntityPlan plan;
    plan.motionPlan(motion(2), 10.0, 3);
    const Evaluation before = evaluate(plan, 9.0);
    EXPECT_EQ(before.result, W4dEntityPlan::NOT_DUE);
    EXPECT_EQ(before.nObsolete, 0u);

    struct Case
    {
        double t;
        double localTime;
        std::uint32_t nObsolete;
    };
    // At 13 the elapsed 3 s leave 1 in the second cycle, and at 15.5 the elapsed 5.5 s leave 1.5
    // in the third. At 16 the result has to be 2 and not a wrapped 0, or the motion would jump
    // back to its start when it finishes.
    for (const Case& c : {Case{10.0, 0.0, 0}, Case{13.0, 1.0, 0}, Case{15.5, 1.5, 0}, Case{16.0, 2.0, 1},
                          Case{30.0, 2.0, 1}})
    {
        const Evaluation e = evaluate(plan, c.t);
        EXPECT_EQ(e.result, W4dEntityPlan::EVALUATED) << "at " << c.t;
        EXPECT_DOUBLE_EQ(e.localTime, c.localTime) << "at " << c.t;
        EXPECT_EQ(e.nObsolete, c.nObsolete) << "at " << c.t;
    }
}

TEST(W4dEntityPlan, ALaterStartedEntrySupersedesAndZeroRepetitionsEndAtOnce)
{
    W4dEntityPlan plan;
    plan.motionPlan(motion(10), 10.0);
    plan.motionPlan(motion(10), 12.0);
    // The later entry takes over exactly at its start, although the first would run on until 20.
    Evaluation e = evaluate(plan, 12.0);
    EXPECT_DOUBLE_EQ(e.localTime, 0.0);
    EXPECT_EQ(e.nObsolete, 1u);

    W4dEntityPlan once;
    // With zero repetitions the entry ends where it starts, at 1. It is evaluated once at its end,
    // local time 4, and may be dropped straight away.
    once.motionPlan(motion(4), 1.0, 0);
    e = evaluate(once, 1.0);
    EXPECT_DOUBLE_EQ(e.localTime, 4.0);
    EXPECT_EQ(e.nObsolete, 1u);
}

TEST(W4dEntityPlan, MeshAlphaOutsideItsLevelsOfDetailStillReportsDrops)
{
    W4dEntityPlan plan;
    plan.meshPlan(W4dEntityPlan::MeshPlanPtr(new AlphaPlan(1.0, 1)), 0.0);
    float alpha = -1;
    std::uint32_t maxLOD = 0;
    std::uint32_t nObsolete = 0;
    // The plan serves levels up to 1 and was over at 1.0. Asked for level 2 at 5.0, it leaves
    // alpha untouched but still writes the level limit and the count, so the caller can drop
    // finished entries without drawing that level.
    EXPECT_EQ(plan.meshAlpha(5.0, 2, &alpha, &maxLOD, &nObsolete), W4dEntityPlan::NOT_FOR_THIS_LOD);
    EXPECT_EQ(alpha, -1);
    EXPECT_EQ(maxLOD, 1u);
    EXPECT_EQ(nObsolete, 1u);
    EXPECT_EQ(plan.meshAlpha(0.5, 1, &alpha, &maxLOD, &nObsolete), W4dEntityPlan::EVALUATED);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
}

// The plan runs from 0 to 1, so it is over at 5 in both halves of the test. Only the frozen state
// of the manager decides whether reading the transform drops it.
TEST(W4dEntityPlan, FinishedEntriesStayWhileTheWorldIsFrozen)
{
    W4dManager& manager = W4dManager::instance();
    W4dEntity entity;
    entity.entityPlanForEdit().motionPlan(motion(1), 0.0);
    manager.freeze(5.0);
    manager.render();
    entity.localTransform();
    EXPECT_TRUE(entity.entityPlanForEdit().hasMotionPlan());
    // The manager is shared by the whole process, so the freeze must not outlast the test.
    manager.unfreeze();
    manager.setTime(5.0);
    manager.render();
    entity.localTransform();
    EXPECT_FALSE(entity.entityPlanForEdit().hasMotionPlan());
    EXPECT_FLOAT_EQ(entity.localTransform().position().x(), 1.0f) << "the end state stays";
}

TEST(W4dEntityPlan, FinishingAnAnimationEndsItsCurrentCycle)
{
    // finishAnimation() takes no time of its own; it works from the manager's current time, which
    // therefore has to be set first.
    W4dManager::instance().setTime(11.0);
    W4dEntityPlan plan;
    plan.motionPlan(motion(2), 10.0, 5, 7);
    plan.visibilityPlan(W4dEntityPlan::VisibilityPlanPtr(new W4dVisibilityPlan(true)), 20.0, 1, 7);
    plan.meshPlan(W4dEntityPlan::MeshPlanPtr(new AlphaPlan(3.0, 0)), 0.0, 1, 8);
    // At 11 the motion is in its first cycle, 10 to 12, so 12 becomes its end in place of 20.
    // Entries of the animation that have not started are removed, and animation 8 is left alone.
    EXPECT_DOUBLE_EQ(plan.finishAnimation(7), 12.0);
    EXPECT_FALSE(plan.hasVisibilityPlan()) << "the entry starting at 20 is removed";
    EXPECT_EQ(evaluate(plan, 50.0).nObsolete, 1u);
    EXPECT_DOUBLE_EQ(evaluate(plan, 50.0).localTime, 2.0);
    EXPECT_TRUE(plan.hasMeshPlan());
    // An animation without entries yields 0 and changes nothing.
    EXPECT_DOUBLE_EQ(plan.finishAnimation(9), 0.0);
    // The 20 comes from the motion as first entered, 10 + 5 * 2.
    EXPECT_DOUBLE_EQ(plan.endTime(), 20.0) << "finishing never lowers the end time";

    plan.clearAnimation(8);
    EXPECT_FALSE(plan.hasMeshPlan());
}

TEST(W4dEntityPlan, ClearingAtATimeRemovesWhatIsOverOrSuperseded)
{
    W4dEntityPlan plan;
    plan.motionPlan(motion(1), -3.0);  // ends at -2
    plan.motionPlan(motion(10), -1.0); // superseded at 0 by the next
    plan.motionPlan(motion(10), 0.0);
    plan.motionPlan(motion(10), 4.0);
    plan.clearAtTime(0.0);
    EXPECT_TRUE(plan.hasMotionPlan());
    // Left: the entries at 0 and 4.
    const Evaluation e = evaluate(plan, 5.0);
    // At 5 the entry at 4 is due with local time 1, and only the entry at 0 lies before it. With
    // the two cleared entries still there the count would be 3.
    EXPECT_DOUBLE_EQ(e.localTime, 1.0);
    EXPECT_EQ(e.nObsolete, 1u);
}

TEST(W4dEntityPlan, TimeMappingStretchesTheAnimationsMotionOnly)
{
    W4dEntityPlan plan;
    // The raw pointer is kept to look at the recorded times. The plan holds the object through its
    // counted pointer, so it must not be used after the plan has gone.
    auto* pWalk = new RecordingPlan(2);
    plan.motionPlan(W4dEntityPlan::MotionPlanPtr(pWalk), 0.0, 1, 777);
    plan.applyTimeMapping(W4dEntityPlan::TimeMappingPtr(new Doubling()), 777);
    // At 3 the unmapped plan of 2 s would be over. Mapped, it lasts 4 s, and the inner plan is
    // asked at 3 / 2 = 1.5.
    const Evaluation e = evaluate(plan, 3.0);
    EXPECT_EQ(e.nObsolete, 0u) << "the mapped plan lasts 4";
    ASSERT_EQ(pWalk->times.size(), 1u);
    EXPECT_DOUBLE_EQ(pWalk->times[0], 1.5);
}

TEST(W4dEntityPlan, TestsMakeNoImplementation)
{
    W4dEntityPlan plan;
    EXPECT_FALSE(plan.hasMotionPlan());
    EXPECT_FALSE(plan.hasVisibilityPlan());
    EXPECT_FALSE(plan.hasScalePlan());
    EXPECT_FALSE(plan.hasUVPlan());
    EXPECT_FALSE(plan.hasMaterialPlan());
    EXPECT_EQ(plan.nMaterialPlans(), 0u);
    // Clearing and dropping must cope with an empty plan, even when asked to drop three entries,
    // and must not create the implementation on the way.
    plan.clearAnimation(1);
    plan.dropFinishedMotionPlans(3);
    EXPECT_FALSE(plan.hasImplementation());
}

// A switch counts from its own time on, inclusive, and the last one holds for good. Before the
// first switch the constructor's value applies.
TEST(W4dVisibilityPlan, SwitchesTakeEffectAtTheirTime)
{
    W4dVisibilityPlan plan(false);
    plan.add(true, 1.0);
    plan.add(false, 3.0);
    EXPECT_DOUBLE_EQ(plan.duration(), 3.0);
    struct Case
    {
        double t;
        bool visible;
    };
    for (const Case& c : {Case{0.5, false}, Case{1.0, true}, Case{2.9, true}, Case{3.0, false}, Case{9.0, false}})
        EXPECT_EQ(plan.visible(c.t), c.visible) << "at " << c.t;
    // Without switches the plan has duration 0 and keeps its initial value at every time.
    W4dVisibilityPlan never(true);
    EXPECT_DOUBLE_EQ(never.duration(), 0.0);
    EXPECT_TRUE(never.visible(5.0));
}

TEST(W4dEntity, AVisibilityPlanSwitchesTheEntity)
{
    W4dManager& manager = W4dManager::instance();
    W4dEntity entity;
    W4dEntityPlan::VisibilityPlanPtr plan(new W4dVisibilityPlan(false));
    plan->add(true, 2.0);
    // The plan's own times count from the entry's start: the switch at 2 falls at 12, so at 11 the
    // entity is still hidden.
    entity.entityPlanForEdit().visibilityPlan(plan, 10.0);
    manager.setTime(11.0);
    manager.render();
    EXPECT_FALSE(entity.visible());
    manager.setTime(12.0);
    manager.render();
    EXPECT_TRUE(entity.visible());
    // The last switch is also the end of the plan. The entry goes in the same step, and the entity
    // keeps the visibility it was given.
    EXPECT_FALSE(entity.entityPlanForEdit().hasVisibilityPlan()) << "finished and dropped";
}

TEST(W4dScalePlan, SimplePlansInterpolateToTheirEnd)
{
    RenScale scale;
    W4dSimpleUniformScalePlan uniform(1.0f, 3.0f, 2.0);
    uniform.scale(1.0, &scale);
    EXPECT_FLOAT_EQ(scale.x(), 2.0f);
    EXPECT_TRUE(scale.uniformFlag());
    uniform.scale(2.0, &scale);
    EXPECT_FLOAT_EQ(scale.z(), 3.0f);
    // A plan without duration gives its end value at once, so the interpolation must not divide by
    // the duration here.
    W4dSimpleUniformScalePlan instant(1.0f, 3.0f, 0.0);
    instant.scale(0.0, &scale);
    EXPECT_FLOAT_EQ(scale.y(), 3.0f);
    // Turning the axes makes no difference to a scale that is equal on all of them, and the
    // function answers with null instead of a copy. Callers have to check for that.
    EXPECT_EQ(uniform.transformedCopy(MexTransform3d()), nullptr);

    RenScale start;
    RenScale end;
    end.x(2.0f);
    end.y(4.0f);
    // The uniform and unity flags are brought up to date here, after the axes have been set one by
    // one.
    end.recomputeFlags();
    W4dSimpleNonUniformScalePlan nonUniform(start, end, 2.0);
    nonUniform.scale(2.0, &scale);
    EXPECT_FLOAT_EQ(scale.y(), 4.0f);
    EXPECT_FALSE(scale.uniformFlag());
    EXPECT_FALSE(scale.unityFlag());

    // A quarter turn about z swaps x and y.
    const MexTransform3d turned(MexVec3(0, 1, 0), MexVec3(-1, 0, 0), MexVec3(0, 0, 1), MexPoint3d(0, 0, 0));
    // The end scale (2, 4, 1) becomes (4, 2, 1) in the turned axes. The copy belongs to the
    // caller, hence the delete below.
    const W4dScalePlan* pCopy = nonUniform.transformedCopy(turned);
    ASSERT_NE(pCopy, nullptr);
    pCopy->scale(2.0, &scale);
    EXPECT_FLOAT_EQ(scale.x(), 4.0f);
    EXPECT_FLOAT_EQ(scale.y(), 2.0f);
    delete pCopy;
}
