// Timed models at attachment points: the share of points used, refreshing occupied points, the
// shrink at the end of life, expiry through the root's sweep, points on links, nearer points first.
#include "world/tests/worldfixture.hpp"

#include "render/scale.hpp"
#include "utility/stringset.hpp"
#include "world/entity.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/timedattachments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using w4dtest::at;
using w4dtest::BoxObject;

namespace
{
UtlPooledString pooled(const char* text)
{
    return W4dManager::instance().nameSet().insert(text);
}

// Sets the world clock, then renders at that time. Tests that wait for a copy to expire call
// sweepTimedChildren on the root after it.
void setTime(double seconds)
{
    W4dManager::instance().setTime(seconds);
    W4dManager::instance().render();
}

// A model under a root with an attachment "burn" of n points along x, each of the given size.
struct Burning
{
    explicit Burning(std::uint32_t n, float sx = 2.0f, float sy = 2.0f, float sz = 2.0f)
    {
        // The manager is one instance shared by the tests, so a freeze or a late clock left by an
        // earlier test is undone before the model is built.
        W4dManager::instance().unfreeze();
        setTime(0.0);
        pModel = new W4dEntity(&root, at(0, 0, 0));
        W4dIAttachmentData& burn = pModel->entityImpl().attachmentDataForEdit(pooled("burn"), n);
        for (std::uint32_t i = 0; i < n; ++i)
            burn.add(MexPoint3d(float(i), 0, 1), pooled(""), sx, sy, sz);
        flame.physicalObject(new BoxObject());
    }
    // Counts the direct children of the model. A copy on a link hangs under that link and is not
    // among them, so the link test looks at the tracker's entries instead.
    std::size_t copies() const
    {
        std::size_t n = 0;
        for (W4dEntity* pChild = pModel->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            ++n;
        return n;
    }
    // Fetched anew at each call rather than kept, because the tracker is deleted once its last
    // copy has gone.
    const W4dTimedAttachments& tracker() const { return pModel->entityImpl().timedAttachmentsForEdit(); }

    W4dRoot root{1};
    W4dEntity* pModel;
    W4dEntity flame;
};
} // namespace

TEST(W4dTimedAttachments, TheShareOfPointsUsedIsRoundedAndNeverZero)
{
    struct Case
    {
        double percentage;
        double lifetime;
        std::size_t copies;
    };
    // Of 10 points, 25% is 2.5 and rounds up to 3, 1% is 0.1 and still gives 1, and 250% stops at
    // the 10 there are. A share of 0 or a lifetime of 0 attaches nothing.
    for (const Case& c :
         {Case{25, 5, 3}, Case{1, 5, 1}, Case{100, 5, 10}, Case{250, 5, 10}, Case{0, 5, 0}, Case{50, 0, 0}})
    {
        Burning model(10);
        w4dAttachAtAttachmentPoints(*model.pModel, model.flame, c.lifetime, 1.0, "burn", MexPoint3d(0, 0, 0),
                                    c.percentage);
        EXPECT_EQ(model.copies(), c.copies) << c.percentage << "% for " << c.lifetime << " s";
    }
    Burning model(10);
    w4dAttachAtAttachmentPoints(*model.pModel, model.flame, 5.0, 1.0, "smoke", MexPoint3d(0, 0, 0), 50);
    EXPECT_EQ(model.copies(), 0u) << "no attachment of that name";
}

TEST(W4dTimedAttachments, CopiesKeepTheirSizeThenShrinkAndGoAtTheFirstSweepAfterTheirEnd)
{
    Burning model(4);
    // A quarter of 4 points is one copy. It lives for 5 s and shrinks over the last 2, from 3 to
    // 5.
    w4dAttachAtAttachmentPoints(*model.pModel, model.flame, 5.0, 2.0, "burn", MexPoint3d(0, 0, 0), 25);
    ASSERT_EQ(model.copies(), 1u);
    W4dEntity* pCopy = model.pModel->pFirstChild();
    // Which of the four points is taken is left open, so x is compared with itself and the line
    // tests y and z alone.
    EXPECT_TRUE(pCopy->localTransform().position() == MexPoint3d(pCopy->localTransform().position().x(), 0, 1));
    ASSERT_TRUE(model.root.hasTimedChildRegister());
    EXPECT_EQ(model.root.timedChildRegister().size(), 1u);

    struct Step
    {
        double time;
        float scale;
    };
    // Halfway through the shrink, at 4, the scale is (2 + 0.001) / 2 = 1.0005. A sweep at exactly
    // 5.0 still keeps the copy, so the end time itself belongs to its life.
    for (const Step& step : {Step{0.0, 2.0f}, Step{3.0, 2.0f}, Step{4.0, 1.0005f}, Step{5.0, 0.001f}})
    {
        setTime(step.time);
        EXPECT_NEAR(pCopy->scale().x(), step.scale, 1e-4f) << "at " << step.time;
        model.root.sweepTimedChildren();
        EXPECT_EQ(model.copies(), 1u) << "at " << step.time;
    }
    setTime(5.01);
    // Deletes the copy, so pCopy must not be used from here on.
    model.root.sweepTimedChildren();
    EXPECT_EQ(model.copies(), 0u);
    EXPECT_FALSE(model.pModel->entityImpl().hasTimedAttachments()) << "the empty tracker is deleted";
    EXPECT_TRUE(model.root.timedChildRegister().empty());
}

TEST(W4dTimedAttachments, ANonUniformPointShrinksToAThousandthOfEachSize)
{
    // Unequal sizes shrink in proportion, 3.0 to 0.003, whereas the equal sizes of 2.0 in the test
    // above end at 0.001 itself.
    Burning model(1, 1.0f, 2.0f, 3.0f);
    w4dAttachAtAttachmentPoints(*model.pModel, model.flame, 5.0, 2.0, "burn", MexPoint3d(0, 0, 0), 100);
    ASSERT_EQ(model.copies(), 1u);
    W4dEntity* pCopy = model.pModel->pFirstChild();
    setTime(1.0);
    EXPECT_NEAR(pCopy->scale().z(), 3.0f, 1e-5f);
    setTime(5.0);
    EXPECT_NEAR(pCopy->scale().x(), 0.001f, 1e-6f);
    EXPECT_NEAR(pCopy->scale().y(), 0.002f, 1e-6f);
    EXPECT_NEAR(pCopy->scale().z(), 0.003f, 1e-6f);
}

TEST(W4dTimedAttachments, OccupiedPointsAreRefreshedRatherThanDoubled)
{
    Burning model(3);
    w4dAttachAtAttachmentPoints(*model.pModel, model.flame, 10.0, 1.0, "burn", MexPoint3d(0, 0, 0), 100);
    ASSERT_EQ(model.copies(), 3u);
    setTime(2.0);
    W4dTimedAttachments::Flags flags;
    EXPECT_EQ(model.tracker().occupied(pooled("burn"), 2.0, &flags), 3u);
    // A copy that has begun to shrink no longer counts as occupying its point. These end at 10 and
    // shrink for 1 s, so at 9.5 none of the three counts.
    EXPECT_EQ(model.tracker().occupied(pooled("burn"), 9.5, &flags), 0u) << "shrinking from 9";

    // Two thirds of 3 asks for 2: two copies live to 12, the third ends at 10.
    w4dAttachAtAttachmentPoints(*model.pModel, model.flame, 10.0, 1.0, "burn", MexPoint3d(0, 0, 0), 67);
    EXPECT_EQ(model.copies(), 3u);
    std::vector<double> ends;
    for (const W4dTimedAttachments::Entry* pEntry : model.tracker().entries())
        ends.push_back(pEntry->endTime);
    // Which two copies are refreshed is left open, so the end times are put in order before the
    // comparison.
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<double>{10.0, 12.0, 12.0}));
    // The next check is due at the earliest end: 10 now, and 12 once the sweep at 10.5 has removed
    // the first copy.
    EXPECT_DOUBLE_EQ(model.tracker().nextCheckTime(), 10.0);

    setTime(10.5);
    model.root.sweepTimedChildren();
    EXPECT_EQ(model.copies(), 2u);
    EXPECT_DOUBLE_EQ(model.tracker().nextCheckTime(), 12.0);
}

TEST(W4dTimedAttachments, APointOnALinkPutsTheCopyUnderThatLink)
{
    Burning model(0);
    W4dEntity* pArm = new W4dEntity(nullptr, at(5, 0, 0));
    pArm->name("arm");
    W4dEntity::Entities parts;
    parts.push_back(pArm);
    model.pModel->makeComposite(parts);
    W4dIAttachmentData& hand = model.pModel->entityImpl().attachmentDataForEdit(pooled("hand"), 2);
    // The arm stands at x = 5 and the point at x = 1 within it, so the copy is expected at world x
    // = 6.
    hand.add(MexPoint3d(1, 0, 0), pooled("arm"), 1, 1, 1);
    hand.add(MexPoint3d(0, 0, 0), pooled("leg"), 1, 1, 1);
    w4dAttachAtAttachmentPoints(*model.pModel, model.flame, 5.0, 1.0, "hand", MexPoint3d(0, 0, 0), 100);
    ASSERT_NE(pArm->pFirstChild(), nullptr);
    EXPECT_TRUE(pArm->pFirstChild()->globalTransform().position() == MexPoint3d(6, 0, 0));
    EXPECT_EQ(model.tracker().entries().size(), 1u) << "no link leg: nothing there";
}

TEST(W4dTimedAttachments, TheNearerPointIsChosen)
{
    // Weights: the sum of the distances but the point's own, so the far point has none.
    for (int run = 0; run < 20; ++run)
    {
        Burning model(0);
        W4dIAttachmentData& burn = model.pModel->entityImpl().attachmentDataForEdit(pooled("ring"), 2);
        burn.add(MexPoint3d(0, 0, 0), pooled(""), 1, 1, 1);
        burn.add(MexPoint3d(100, 0, 0), pooled(""), 1, 1, 1);
        // Half of two points asks for one copy, so the two compete. Twenty runs make it unlikely
        // that a choice blind to distance would pass by luck.
        w4dAttachAtAttachmentPoints(*model.pModel, model.flame, 5.0, 1.0, "ring", MexPoint3d(1, 0, 0), 50);
        ASSERT_EQ(model.tracker().entries().size(), 1u);
        EXPECT_EQ(model.tracker().entries()[0]->pointIndex, 0u) << "run " << run;
    }
}
