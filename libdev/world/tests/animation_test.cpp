// Animations and their tables: entry order, durations, repetitions, copies, links, auto play;
// composite motion; the animation data kinds on entities and links; and their stored forms.
#include "world/tests/worldfixture.hpp"

#include "motion/linearscalarplan.hpp"
#include "motion/scalarplan.hpp"
#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "utility/stringset.hpp"
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/compositemotiondata.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/linkiterator.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/scaleplan.hpp"
#include "world/simplenonuniformscaleplan.hpp"
#include "world/visibilityplan.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using w4dtest::at;
using w4dtest::BoxObject;
using w4dtest::ConstantScalar;
using w4dtest::RecordingPlan;

namespace
{
// The arguments of one Recorder::apply call, with the tag that tells which entry received it.
struct Applied
{
    std::string tag;
    W4dEntity* pEntity;
    double startTime;
    std::uint32_t repetitions;
    std::uint32_t animationId;
};

// One log for the whole test program, in the order of the calls. It outlives each test, so the
// fixture empties it before the next one starts.
std::vector<Applied>& applied()
{
    static std::vector<Applied> log;
    return log;
}

// Records every apply; lasts the given length.
class Recorder : public W4dAnimationData
{
public:
    Recorder(std::string tag, double length, std::uint32_t orderKey = 0)
        : W4dAnimationData(orderKey), tag_(std::move(tag)), length_(length)
    {
    }
    // Only logs the call and leaves the entity alone, so a test sees exactly what play() worked
    // out for the entry: target, start time and repetition count.
    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override
    {
        applied().push_back({tag_, pEntity, startTime, repetitions, animationId});
    }
    double duration() const override { return length_; }
    const char* perMostDerivedClassName() const override { return "Recorder"; }
    const void* perMostDerivedAddress() const override { return this; }

private:
    std::string tag_;
    double length_;
};

std::vector<std::string> tags()
{
    std::vector<std::string> result;
    for (const Applied& a : applied())
        result.push_back(a.tag);
    return result;
}

// Tests that use Recorder belong to this fixture; without the clearing in SetUp(), sizes and
// indexes in the log would include calls from earlier tests.
class W4dAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override { applied().clear(); }
};
} // namespace

// a, b and c share key 0, and each new one goes in front of its equals, which gives c, b, a. d has
// key 5 and follows them although it was added last.
TEST_F(W4dAnimationTest, EntriesFollowTheirOrderKeyNewestFirstAmongEqualKeys)
{
    W4dEntity entity;
    W4dEntityAnimation animation("walk");
    animation.addData(new Recorder("a", 1));
    animation.addData(new Recorder("b", 1));
    animation.addData(new Recorder("c", 1));
    animation.addData(new W4dScaleAnimationData(
        CtlCountedPtr<W4dScalePlan>(new W4dSimpleUniformScalePlan(1.0f, 2.0f, 1.0))));
    animation.addData(new Recorder("d", 1, 5));
    ASSERT_EQ(animation.nEntries(), 5u);
    EXPECT_EQ(animation.entry(4).orderKey(), 9999u) << "scale data follows every other entry";
    animation.play(&entity, 0.0, 1, 0);
    EXPECT_EQ(tags(), (std::vector<std::string>{"c", "b", "a", "d"}));
    // Scale data is not a Recorder and leaves no tag, so its effect is checked through the plan it
    // puts on the entity.
    EXPECT_TRUE(entity.entityPlan().hasScalePlan());
}

// Follows one play from the computed length to the deletion of the copy. The manager's clock is
// set by hand, so the moment of deletion can be tested from both sides.
TEST_F(W4dAnimationTest, DurationRepetitionsAndAPlayedCopyDeletedAtTheEnd)
{
    W4dManager& manager = W4dManager::instance();
    manager.setTime(10.0);
    W4dEntity root;
    W4dEntity* pEntity = new W4dEntity(&root, at(5, 0, 0));
    W4dEntityAnimation animation("strike");
    animation.repetitions(3);
    animation.addData(new Recorder("long", 2.0));
    auto* pOffset = new Recorder("offset", 1.0);
    pOffset->startOffset(1.5);
    animation.addData(pOffset);
    auto* pOwn = new Recorder("own", 100.0);
    pOwn->repetitions(7);
    // With this offset a single run of the entry ends at -200 + 100 = -100, before the animation
    // starts, so its length of 100 adds nothing to the duration.
    pOwn->startOffset(-200.0);
    animation.addData(pOwn);
    // "long" ends at 2.0 and "offset" at 1.5 + 1.0 = 2.5. The later end counts, times the
    // animation's 3 repetitions: 7.5.
    EXPECT_DOUBLE_EQ(animation.duration(), 7.5);

    animation.useCopy(true);
    const double length = animation.play(pEntity, 10.0, 2, 42);
    // Playing twice doubles the 7.5. Started at 10, the play therefore ends at 25, which is when
    // the copy falls due.
    EXPECT_DOUBLE_EQ(length, 15.0);
    ASSERT_EQ(applied().size(), 3u);
    W4dEntity* pCopy = applied()[0].pEntity;
    EXPECT_NE(pCopy, pEntity);
    EXPECT_EQ(pCopy->pParent(), &root) << "a plain copy is a sibling";
    EXPECT_FLOAT_EQ(pCopy->localTransform().position().x(), 5.0f);
    for (const Applied& a : applied())
    {
        EXPECT_EQ(a.pEntity, pCopy);
        EXPECT_EQ(a.animationId, 42u);
        // "own" keeps its 7; the others get the animation's 3 times the 2 asked for.
        EXPECT_EQ(a.repetitions, a.tag == "own" ? 7u : 6u) << "an entry's own count, else own times asked";
        if (a.tag == "offset")
        {
            // The play's start time of 10 plus the entry's offset of 1.5.
            EXPECT_DOUBLE_EQ(a.startTime, 11.5);
        }
    }

    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    manager.setTime(24.9);
    queue.update();
    EXPECT_EQ(pEntity->pNextSibling(), nullptr);
    // The copy was put in front of the entity among root's children, so its next sibling is the
    // original.
    EXPECT_EQ(pCopy->pNextSibling(), pEntity) << "the copy lives until T + 15";
    manager.setTime(25.001);
    queue.update();
    EXPECT_EQ(root.pFirstChild(), pEntity);
    EXPECT_EQ(pEntity->pNextSibling(), nullptr) << "the copy is gone";
    // The manager is shared by the tests, so its clock goes back to 0 for those that follow.
    manager.setTime(0.0);
}

// With no entries the length is 0, so the copy is due at its start time of 3.0. An update just
// after that, at 3.001, must remove it.
TEST_F(W4dAnimationTest, ACopyAsChildSitsAtTheEntityAndAnEmptyAnimationStillQueuesIt)
{
    W4dManager::instance().setTime(0.0);
    W4dEntity root;
    W4dEntity* pEntity = new W4dEntity(&root, at(5, 0, 0));
    W4dEntityAnimation animation("empty");
    animation.useCopy(true);
    animation.useCopyChild(true);
    EXPECT_DOUBLE_EQ(animation.play(pEntity, 3.0, 1, 0), 0.0);
    W4dEntity* pCopy = pEntity->pFirstChild();
    ASSERT_NE(pCopy, nullptr);
    // The entity already stands at x = 5. A child that repeated its parent's local transform would
    // end up at 10, so 5 shows that the copy has no displacement of its own.
    EXPECT_FLOAT_EQ(pCopy->globalTransform().position().x(), 5.0f);
    W4dManager::instance().setTime(3.001);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(pEntity->pFirstChild(), nullptr);
    W4dManager::instance().setTime(0.0);
}

TEST_F(W4dAnimationTest, RepetitionProductsSaturateAndZeroRepetitionsReturnZero)
{
    W4dEntity entity;
    W4dEntityAnimation animation("endless");
    animation.repetitions(5000);
    animation.addData(new Recorder("a", 1.0));
    animation.play(&entity, 0.0, 1000000, 0);
    ASSERT_EQ(applied().size(), 1u);
    // The product is 5,000,000,000, above the 32-bit maximum of 4,294,967,295. Wrapped arithmetic
    // would have given 705,032,704 instead.
    EXPECT_EQ(applied()[0].repetitions, 4294967295u) << "5,000 x 1,000,000 does not wrap";

    applied().clear();
    EXPECT_DOUBLE_EQ(animation.play(&entity, 0.0, 0, 0), 0.0);
    // Zero repetitions do not skip the entry: it is still applied, with a count of 0, and only the
    // returned length is 0.
    EXPECT_EQ(applied()[0].repetitions, 0u);
}

TEST_F(W4dAnimationTest, GroupsApplyToNamedLinksAndSkipMissingOnes)
{
    W4dEntity root;
    W4dEntity* pBody = new W4dEntity(&root, at(0, 0, 0));
    // Made without a parent; makeComposite() then places it under the body as a link, where the
    // group finds it by name.
    W4dEntity* pArm = new W4dEntity(nullptr, at(1, 0, 0));
    pArm->name("arm");
    W4dEntity::Entities parts;
    parts.push_back(pArm);
    pBody->makeComposite(parts);

    UtlStringSet& names = W4dManager::instance().nameSet();
    W4dEntityAnimation animation("wave");
    ctl_vector<W4dAnimationData*> entries;
    entries.push_back(new Recorder("g", 4.0));
    ctl_vector<UtlPooledString> links;
    // The body has no "tail". It comes first in the list on purpose: "arm" behind it must still be
    // reached, and the one logged call shows that it was.
    links.push_back(names.insert("tail"));
    links.push_back(names.insert("arm"));
    animation.add(entries, links);
    EXPECT_DOUBLE_EQ(animation.duration(), 4.0) << "group entries count towards the duration";
    animation.play(pBody, 1.0, 1, 0);
    ASSERT_EQ(applied().size(), 1u);
    EXPECT_EQ(applied()[0].pEntity, pArm);

    applied().clear();
    W4dEntity plain;
    animation.play(&plain, 1.0, 1, 0);
    EXPECT_TRUE(applied().empty()) << "groups need a composite";
}

// Both animations stay in the table although their names differ only in case. A search by name
// returns the one added first, while the index still reaches the second.
TEST_F(W4dAnimationTest, TablesFindNamesIgnoringCaseAndAutoPlayOnCopies)
{
    W4dManager::instance().setTime(4.0);
    auto* pTable = new W4dAnimationTable();
    auto* pFirst = new W4dEntityAnimation("Idle");
    pFirst->addData(new Recorder("first", 1.0));
    auto* pSecond = new W4dEntityAnimation("idle");
    pSecond->addData(new Recorder("second", 1.0));
    pSecond->autoPlay(true);
    pTable->add(pFirst);
    pTable->add(pSecond);

    W4dEntityAnimation* pFound = nullptr;
    EXPECT_FALSE(pTable->animation("run", &pFound));
    EXPECT_EQ(pFound, nullptr);
    ASSERT_TRUE(pTable->animation("IDLE", &pFound));
    EXPECT_EQ(pFound, pFirst);
    EXPECT_EQ(pTable->size(), 2u);
    EXPECT_EQ(pTable->animation(1), pSecond);

    W4dEntity prototype;
    // Giving the prototype its table plays nothing. The single call logged below comes from
    // constructing the copy.
    prototype.animations(W4dEntity::AnimationTablePtr(pTable));
    W4dEntity root;
    W4dEntity copy(prototype, &root, at(0, 0, 0));
    ASSERT_EQ(applied().size(), 1u);
    EXPECT_EQ(applied()[0].tag, "second");
    EXPECT_EQ(applied()[0].pEntity, &copy);
    // Auto play starts at the manager's current time, set to 4.0 above, and asks for 1,000,000
    // repetitions. "Idle" has no auto play flag and stays silent.
    EXPECT_DOUBLE_EQ(applied()[0].startTime, 4.0);
    EXPECT_EQ(applied()[0].repetitions, 1000000u);

    applied().clear();
    // The last argument holds auto play back during construction; refreshAfterLoad() then starts
    // it, once.
    W4dEntity quiet(prototype, &root, at(0, 0, 0), true);
    EXPECT_TRUE(applied().empty());
    quiet.refreshAfterLoad();
    EXPECT_EQ(applied().size(), 1u);
    W4dManager::instance().setTime(0.0);
}

TEST(W4dCompositeMotionData, QueuesEachLinksPlanOnItsLinkOnly)
{
    UtlStringSet& names = W4dManager::instance().nameSet();
    W4dCompositeMotionData::Entries entries;
    for (auto [name, length] : {std::pair{"arm", 1.2}, std::pair{"leg", 0.8}, std::pair{"tail", 1.5}})
        entries.push_back(W4dCompositeMotionDataLinkEntry(
            names.insert(name), CtlIntrusiveCountedPtr<PhysMotionPlan>(new RecordingPlan(length))));
    W4dCompositeMotionData data(entries);
    // The longest of 1.2, 0.8 and 1.5. "tail" sets it, although the body built below has no such
    // link: the duration depends on the entries alone.
    EXPECT_DOUBLE_EQ(data.duration(), 1.5);
    EXPECT_TRUE(data.usesLinks());
    EXPECT_FALSE(W4dCompositeMotionData(W4dCompositeMotionData::Entries()).usesLinks());
    EXPECT_DOUBLE_EQ(W4dCompositeMotionData(W4dCompositeMotionData::Entries()).duration(), 0.0);

    W4dEntity root;
    W4dEntity* pBody = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pArm = new W4dEntity(nullptr, at(1, 0, 0));
    pArm->name("arm");
    W4dEntity* pLeg = new W4dEntity(nullptr, at(0, 1, 0));
    pLeg->name("leg");
    W4dEntity* pHand = new W4dEntity(nullptr, at(0, 0, 1));
    pHand->name("hand");
    W4dEntity::Entities parts;
    parts.push_back(pArm);
    parts.push_back(pLeg);
    parts.push_back(pHand);
    pBody->makeComposite(parts);

    data.apply(pBody, 0.0, 1, 0);
    EXPECT_TRUE(pArm->entityPlan().hasMotionPlan());
    EXPECT_TRUE(pLeg->entityPlan().hasMotionPlan()) << "a missing link does not stop the others";
    // The hand is a link but has no entry, and the body only passes plans on, so neither gets one.
    EXPECT_FALSE(pHand->entityPlan().hasMotionPlan());
    EXPECT_FALSE(pBody->entityPlan().hasMotionPlan());

    W4dEntity plain;
    // An entity that is not a composite has no links to search, so applying the data leaves it
    // unchanged.
    data.apply(&plain, 0.0, 1, 0);
    EXPECT_FALSE(plain.entityPlan().hasMotionPlan());
}

// In these cases an extension is a dot and three letters with something in front. "water.bm" has
// only two letters and ".tga" has no name before the dot, so both gain another ".tga".
TEST(W4dAnimationData, TextureNamesGainTgaWhenTheyHaveNoExtension)
{
    const struct
    {
        const char* given;
        const char* stored;
    } cases[] = {{"water", "water.tga"}, {"water.bmp", "water.bmp"}, {"water.bm", "water.bm.tga"},
                 {".tga", ".tga.tga"}, {"", ""}};
    for (const auto& c : cases)
    {
        const W4dUVTranslateData data(c.given, 1.0, 0, MexVec2(0, 0), MexVec2(0, 0));
        EXPECT_EQ(data.textureName(), c.stored) << c.given;
    }
}

TEST(W4dAnimationData, DurationsOfTheKinds)
{
    CtlCountedPtr<PhysScalarPlan> alpha(new ConstantScalar(0.5f, 3.0));
    EXPECT_DOUBLE_EQ(W4dMeshAlphaAnimationData(3.0, 0, alpha).duration(), 3.0);
    // No length is passed here; the 3.0 comes from the scalar plan.
    EXPECT_DOUBLE_EQ(W4dSimpleAlphaData(alpha, RenMaterial(), 0, 0).duration(), 3.0);
    EXPECT_DOUBLE_EQ(W4dSoundAnimationData("bell", 2.5).duration(), 2.5);
    // The unsigned suffix matters: 3u selects the constructor that takes a loop count, while 2.5
    // in the line above selects the one that takes a length.
    EXPECT_DOUBLE_EQ(W4dSoundAnimationData("bell", 3u).duration(), 0.0) << "a loop count does not lengthen";
    // A year of 365 days: 365 x 24 x 3,600 = 31,536,000 seconds.
    EXPECT_DOUBLE_EQ(W4dUVEnvMapData("", 0, 1.0f).duration(), 31536000.0);
    EXPECT_DOUBLE_EQ(W4dUVRotationData("", 4.0, 0, MexPoint2d(0, 0), 0.0f, 1.0f).duration(), 4.0);
    W4dEntityAnimation animation("shine");
    animation.addData(new W4dUVEnvMapData("", 0, 1.0f));
    EXPECT_GE(animation.duration(), 31536000.0) << "an environment map lasts a year";
}

// The three entities cover the cases: a composite without a visual, a link with one, and a link
// without. Only the second may receive a mesh plan, which shows that a body being skipped does not
// end the walk.
TEST(W4dAnimationData, MeshKindsSkipEntitiesWithoutAVisualAndGoOnToTheLinks)
{
    W4dEntity root;
    W4dEntity* pBody = new W4dEntity(&root, at(0, 0, 0));
    W4dEntity* pArm = new W4dEntity(nullptr, at(1, 0, 0));
    pArm->physicalObject(new BoxObject());
    W4dEntity* pBare = new W4dEntity(nullptr, at(0, 1, 0));
    W4dEntity::Entities parts;
    parts.push_back(pArm);
    parts.push_back(pBare);
    pBody->makeComposite(parts);

    W4dMeshAlphaAnimationData data(2.0, 0, CtlCountedPtr<PhysScalarPlan>(new ConstantScalar(0.25f, 2.0)));
    data.apply(pBody, 0.0, 1, 0);
    EXPECT_FALSE(pBody->entityPlan().hasMeshPlan());
    EXPECT_TRUE(pArm->entityPlan().hasMeshPlan());
    EXPECT_FALSE(pBare->entityPlan().hasMeshPlan());

    float value = 0.0f;
    std::uint32_t maxLOD = 9;
    std::uint32_t nObsolete = 0;
    // Asked at 1.0, within the plan's 2.0 seconds, the arm must report the constant 0.25 given to
    // the plan.
    EXPECT_EQ(pArm->entityPlan().meshAlpha(1.0, 0, &value, &maxLOD, &nObsolete), W4dEntityPlan::EVALUATED);
    EXPECT_FLOAT_EQ(value, 0.25f);

    // Visibility needs no visual and does not go on to links.
    CtlCountedPtr<W4dVisibilityPlan> visibility(new W4dVisibilityPlan(false));
    W4dVisibilityAnimationData(visibility).apply(pBody, 0.0, 1, 0);
    EXPECT_TRUE(pBody->entityPlan().hasVisibilityPlan());
    EXPECT_FALSE(pArm->entityPlan().hasVisibilityPlan());

    // Scale on a composite reaches the links through the propagation.
    W4dScaleAnimationData(CtlCountedPtr<W4dScalePlan>(new W4dSimpleUniformScalePlan(1.0f, 2.0f, 1.0)))
        .apply(pBody, 0.0, 1, 0);
    EXPECT_TRUE(pArm->entityPlan().hasScalePlan());
}

// Sends a table with eight plain entries and one group through the stored form and checks that
// order, settings and durations survive. The group does not count in nEntries().
TEST(W4dAnimationTable, StoredWithTheEntityAndReadBackWithEveryKind)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    UtlStringSet& names = W4dManager::instance().nameSet();
    auto* pTable = new W4dAnimationTable();
    auto* pAnimation = new W4dEntityAnimation("auto_");
    pAnimation->autoPlay(true);
    pAnimation->repetitions(2);
    pAnimation->useCopy(true);
    auto* pSound = new W4dSoundAnimationData("bell", 2.5);
    pSound->startOffset(0.5);
    pSound->repetitions(3);
    pAnimation->addData(pSound);
    pAnimation->addData(new W4dUVTranslateData("water", 4.0, 1, MexVec2(1, 0), MexVec2(0, 0)));
    pAnimation->addData(new W4dUVRotationData("", 1.0, 0, MexPoint2d(0.5f, 0.5f), 0.0f, 1.0f));
    pAnimation->addData(new W4dUVEnvMapData("", 0, 1.0f));
    pAnimation->addData(new W4dUVTXWTranslateData("icons_a.tga", 2.0, 0, 0, 1));
    ctl_vector<float> times;
    // One time and two values describe a single stretch of 3 seconds from 0 to 1, matching the
    // length given to the alpha data below.
    times.push_back(3.0f);
    ctl_vector<float> values;
    values.push_back(0.0f);
    values.push_back(1.0f);
    pAnimation->addData(new W4dMeshAlphaAnimationData(
        3.0, 0, CtlCountedPtr<PhysScalarPlan>(new PhysLinearScalarPlan(times, values))));
    pAnimation->addData(new W4dVisibilityAnimationData(CtlCountedPtr<W4dVisibilityPlan>(new W4dVisibilityPlan(true))));
    pAnimation->addData(new W4dScaleAnimationData(
        CtlCountedPtr<W4dScalePlan>(new W4dSimpleUniformScalePlan(1.0f, 2.0f, 6.0))));
    ctl_vector<W4dAnimationData*> entries;
    W4dCompositeMotionData::Entries motion;
    // The link entry has no plan, so the stored form must also carry a null plan pointer.
    motion.push_back(W4dCompositeMotionDataLinkEntry(names.insert("arm"), CtlIntrusiveCountedPtr<PhysMotionPlan>()));
    entries.push_back(new W4dCompositeMotionData(motion));
    ctl_vector<UtlPooledString> links;
    links.push_back(names.insert("arm"));
    pAnimation->add(entries, links);
    pTable->add(pAnimation);
    pTable->add(new W4dEntityAnimation("die"));

    W4dEntity entity;
    entity.animations(W4dEntity::AnimationTablePtr(pTable));
    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends the output stream before the bytes are taken from target, so
        // anything it might write on closing is included.
        PerOstream out(target);
        out << static_cast<const W4dEntity*>(&entity);
    }
    const std::string bytes = target.str();

    std::string error;
    W4dEntity* const pRead = w4dtest::restored(bytes, &error);
    ASSERT_NE(pRead, nullptr) << error;
    // Checked before the double dereference below, which goes through the returned pointer and
    // then the counted pointer it points to.
    ASSERT_TRUE(pRead->animations()->isSet());
    const W4dAnimationTable& table = **pRead->animations();
    ASSERT_EQ(table.size(), 2u);
    W4dEntityAnimation* pBack = table.animation(0);
    EXPECT_EQ(pBack->name(), "auto_");
    EXPECT_TRUE(pBack->autoPlay());
    EXPECT_EQ(pBack->repetitions(), 2u);
    ASSERT_EQ(pBack->nEntries(), 8u);
    // The environment map's year is the longest entry, and the animation's 2 repetitions double
    // it.
    EXPECT_DOUBLE_EQ(pBack->duration(), 2 * 31536000.0);
    std::vector<std::string> kinds;
    for (std::size_t i = 0; i < pBack->nEntries(); ++i)
        kinds.push_back(pBack->entry(i).perMostDerivedClassName());
    EXPECT_EQ(kinds.back(), "W4dScaleAnimationData");
    // Added last among the entries before the scale data, so it stands first. A reader that added
    // the stored entries one by one would reverse equal keys and put the sound here.
    EXPECT_EQ(kinds.front(), "W4dVisibilityAnimationData");
    // The sound was added first, so it comes last among its equals, at 6, just before the scale
    // data at 7.
    const W4dAnimationData& sound = pBack->entry(6);
    EXPECT_STREQ(sound.perMostDerivedClassName(), "W4dSoundAnimationData");
    EXPECT_DOUBLE_EQ(sound.startOffset(), 0.5);
    EXPECT_EQ(sound.repetitions(), 3u);
    EXPECT_DOUBLE_EQ(sound.duration(), 2.5);
    EXPECT_EQ(table.animation(1)->name(), "die");
    // The restored entity is a separate object from the one written, and the test owns it.
    delete pRead;
}
