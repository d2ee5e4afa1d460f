// Stored entity trees: round trips of entities, implementations, plans, composites and scales,
// and the bytes of a two-entity tree.
#include "world/tests/worldfixture.hpp"

#include "motion/linearmotionplan.hpp"
#include "motion/linearscalarplan.hpp"
#include "persistence/persistence.hpp"
#include "persistence/tests/perfixture.hpp"
#include "render/persistentclasses.hpp"
#include "render/scale.hpp"
#include "utility/stringset.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"
#include "world/generalscaleplans.hpp"
#include "world/iattachmentdata.hpp"
#include "world/icomposite.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/visibilityplan.hpp"

#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

using pertest::hex;
using w4dtest::at;

namespace
{
// The caller keeps the tree and may delete it as soon as this returns, since the bytes are a
// separate string. Registration comes first because storing looks classes up by name, and
// repeating it for a later tree does no harm.
std::string written(const W4dEntity* pRoot)
{
    // As the start-up does.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    return w4dtest::stored(pRoot);
}

// Registers nothing itself, so the classes must be known beforehand, which the tests get by
// calling written() first. With pError the outcome is handed to the caller; without it a failed
// read marks the test as failed but still returns, so callers check for null before going on. The
// caller owns the returned tree.
W4dEntity* readBack(const std::string& bytes, std::string* pError = nullptr)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    W4dEntity* pRoot = nullptr;
    in >> pRoot;
    if (pError)
        *pError = in.failed() ? in.errorText() : "";
    else
        EXPECT_FALSE(in.failed()) << in.errorText();
    return pRoot;
}
} // namespace

TEST(W4dEntityPersistence, ATreeWithACompositeAScaleAndPlansRoundTrips)
{
    w4dRegisterPersistentClasses();
    // The pool hands out one name for equal strings. Inserting "model" or "turret" again after
    // reading therefore gives a value that can be compared directly with the name in the restored
    // entity.
    UtlStringSet& names = W4dManager::instance().nameSet();
    W4dEntity* pRoot = new W4dEntity();
    pRoot->name("root");
    W4dEntity* pModel = new W4dEntity(pRoot, at(1, 2, 3));
    pModel->name("model");
    pModel->linkId(7);
    pModel->clientData(0x12345678u);
    pModel->ownerData(-9);
    pModel->externalId(31);
    pModel->doNotLight(true);
    pModel->visible(false);
    // The link starts without a parent; makeComposite() below hangs it under the model, so its z
    // of 4 then counts from the model's position.
    W4dEntity* pLink = new W4dEntity(nullptr, at(0, 0, 4));
    pLink->name("turret");
    W4dEntity::Entities parts;
    parts.push_back(pLink);
    pModel->makeComposite(parts);
    pModel->entityImpl()
        .attachmentDataForEdit(names.insert("smoke"), 1)
        .add(MexPoint3d(0.5f, 0, 0), names.insert("turret"), 1, 2, 3);
    // One run takes 4 seconds from z = 4 to z = 8. Starting at 10 and run 2 times, the plan ends
    // at 10 + 2 * 4 = 18, which is checked after reading.
    pLink->entityPlanForEdit().motionPlan(
        W4dEntityPlan::MotionPlanPtr(new PhysLinearMotionPlan(at(0, 0, 4), at(0, 0, 8), 4.0)), 10.0, 2, 5);
    W4dEntity* pScaled = new W4dEntity(pRoot, at(0, 0, 0));
    RenScale half;
    half.x(0.5f);
    half.y(0.5f);
    half.z(0.5f);
    half.recomputeFlags();
    pScaled->scale(half, false);

    const std::string bytes = written(pRoot);
    // The originals go before the read, so a restored pointer that still led to one of them could
    // not pass for a proper one.
    delete pRoot;

    W4dEntity* pRead = readBack(bytes);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->name().text(), "root");
    // A new child goes in front of its older siblings, so the scaled entity, made last, is the
    // first child and the model comes after it.
    W4dEntity* pScaledRead = pRead->pFirstChild();
    ASSERT_NE(pScaledRead, nullptr);
    ASSERT_TRUE(pScaledRead->hasScale());
    EXPECT_FLOAT_EQ(pScaledRead->scale().y(), 0.5f);
    // The scale holds a pointer to the plan of its own entity. Comparing addresses shows that the
    // pointer was tied to the restored plan and that no second copy was made.
    EXPECT_EQ(pScaledRead->entityImpl().pScale_->plan(), &pScaledRead->entityPlanForEdit());
    W4dEntity* pModelRead = pScaledRead->pNextSibling();
    ASSERT_NE(pModelRead, nullptr);
    EXPECT_EQ(pModelRead->pParent(), pRead);
    EXPECT_EQ(pModelRead->name().text(), "model");
    EXPECT_EQ(pModelRead->name(), names.insert("model")) << "pooled again";
    EXPECT_EQ(pModelRead->linkId(), 7u);
    EXPECT_EQ(pModelRead->clientData(), 0x12345678u);
    EXPECT_EQ(pModelRead->ownerData(), -9);
    EXPECT_EQ(pModelRead->externalId(), 31u);
    EXPECT_TRUE(pModelRead->doNotLight());
    EXPECT_FALSE(pModelRead->visible());
    EXPECT_FLOAT_EQ(pModelRead->globalTransform().position().z(), 3.0f);

    ASSERT_TRUE(pModelRead->isComposite());
    W4dEntity* pLinkRead = nullptr;
    ASSERT_TRUE(pModelRead->findLink("turret", &pLinkRead));
    EXPECT_EQ(pLinkRead->owningComposite(), pModelRead);
    EXPECT_EQ(pModelRead->composite().firstTopLevelLink(), pLinkRead);
    EXPECT_EQ(pLinkRead->pParent(), pModelRead);
    W4dEntityPlan& plan = pLinkRead->entityPlanForEdit();
    EXPECT_EQ(plan.owner(), pLinkRead);
    ASSERT_TRUE(plan.hasMotionPlan());
    EXPECT_DOUBLE_EQ(plan.endTime(), 18.0);
    // Time 16 is 6 seconds into the plan: one whole run of 4 and 2 seconds of the second, so the
    // link is halfway at z = 4 + 4 * 2 / 4 = 6. The model adds its own 3. The render has to come
    // between setting the time and reading the global transform.
    W4dManager::instance().setTime(16.0);
    W4dManager::instance().render();
    EXPECT_FLOAT_EQ(pLinkRead->globalTransform().position().z(), 3.0f + 6.0f);

    W4dIAttachmentData* pSet = nullptr;
    ASSERT_TRUE(pModelRead->entityImpl().attachmentData(names.insert("smoke"), &pSet));
    ASSERT_EQ(pSet->entries().size(), 1u);
    EXPECT_EQ(pSet->entries()[0].linkName, names.insert("turret"));
    EXPECT_FLOAT_EQ(pSet->entries()[0].sizeY, 2.0f);
    delete pRead;
}

TEST(W4dEntityPersistence, APlanReadBackHasOnlyItsMotion)
{
    w4dRegisterPersistentClasses();
    W4dEntity* pRoot = new W4dEntity();
    W4dEntityPlan& plan = pRoot->entityPlanForEdit();
    plan.visibilityPlan(W4dEntityPlan::VisibilityPlanPtr(new W4dVisibilityPlan(false)), 1.0);
    const std::string bytes = written(pRoot);
    delete pRoot;
    W4dEntity* pRead = readBack(bytes);
    ASSERT_NE(pRead, nullptr);
    // The stored plan had a visibility plan, yet the restored one reports none. Code that needs
    // such a plan after loading has to set it again.
    EXPECT_FALSE(pRead->entityPlanForEdit().hasVisibilityPlan()) << "the flag without its queue";
    EXPECT_FALSE(pRead->entityPlanForEdit().hasMotionPlan());
    EXPECT_TRUE(pRead->visible());
    delete pRead;
}

TEST(W4dEntityPersistence, ScalePlansRoundTripWithFreshStamps)
{
    w4dRegisterPersistentClasses();
    // There is one value more than there are times: the plan begins at 1 and reaches 5 at time 2,
    // so its duration is 2.
    CtlCountedPtr<PhysScalarPlan> scalar(new PhysLinearScalarPlan({2.0f}, {1.0f, 5.0f}));
    W4dGeneralUniformScalePlan uniform(scalar);
    const MexTransform3d turned(MexVec3(0, 1, 0), MexVec3(-1, 0, 0), MexVec3(0, 0, 1), MexPoint3d(0, 0, 0));
    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends the writer's life before target.str() is read, so the bytes are
        // taken from a finished stream.
        PerOstream out(target);
        // Written through the base pointer, so the bytes must tell which derived class to create;
        // the reader also has just a base pointer to fill.
        const W4dScalePlan* pPlan = &uniform;
        out << pPlan;
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    W4dScalePlan* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pRead, nullptr);
    EXPECT_STREQ(pRead->perMostDerivedClassName(), "W4dGeneralUniformScalePlan");
    EXPECT_DOUBLE_EQ(pRead->duration(), 2.0);
    RenScale value;
    // Halfway through the 2 seconds the scale is 1 + (5 - 1) * 1 / 2 = 3.
    pRead->scale(1.0, &value);
    EXPECT_FLOAT_EQ(value.x(), 3.0f);
    delete pRead;
    (void)turned;
}

namespace
{
// The stored form, piece by piece: object and pointer framing of the persistence format.
struct Bytes
{
    std::string text;
    // The builders append to text and return the object itself, so calls chain in the order in
    // which the bytes stand in the stream.
    Bytes& u8(unsigned v)
    {
        text += static_cast<char>(v);
        return *this;
    }
    // Lowest byte first, whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
    Bytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // Copies the bit pattern, not the value: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    Bytes& f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // An object in place: a 0 byte and its id.
    Bytes& object(std::uint32_t id) { return u8(0).u32(id); }
    // A pointer to an object that follows (tag 3), closed by post(id).
    Bytes& pointerToNew() { return u8(3); }
    // The id must be the one given to the object right after the matching pointerToNew(); whatever
    // that object holds lies between the two.
    Bytes& post(std::uint32_t id) { return u32(id); }
    // A null pointer, or a pointer to an object met before.
    Bytes& null() { return u8(1).u32(0); }
    // Shares its tag with the null pointer, so id 0 cannot be used for an object.
    Bytes& reference(std::uint32_t id) { return u8(1).u32(id); }
    Bytes& number(std::uint32_t id, std::uint32_t value) { return object(id).u32(value); }
    Bytes& translation(float x, float y, float z)
    {
        const float rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
        for (float f : rows)
            f32(f);
        return *this;
    }
    // An entity's implementation with identity rotation, no plans and flags 0x70.
    Bytes& implementation(std::uint32_t id, std::uint32_t ownerId, float x, float y, float z, std::uint32_t linkId,
                          const std::string& name)
    {
        // The same id appears twice in a row because ids follow addresses, and the transform
        // begins where the implementation does. The parts after it take id + 1 to id + 8 in the
        // order they are met, so one implementation uses nine ids.
        pointerToNew().object(id);
        object(id).translation(x, y, z);                    // the local transform, at the impl's address
        object(id + 1).reference(ownerId).null();           // the plan: owner, no implementation
        null().null().null().null();                        // domains, registered composite, scale, subject
        number(id + 2, linkId).number(id + 3, 0);           // link id, client data
        null().null().null();                               // visual, owning composite, composite
        // 0x10 + 0x20 + 0x40 = 0x70. Each flag takes two bytes, a 0 and then its value.
        for (int bit = 0; bit < 8; ++bit)                   // raw flags: bits 4, 5 and 6 set
            u8(0).u8(bit >= 4 && bit <= 6 ? 1 : 0);
        for (int bit = 0; bit < 3; ++bit)
            u8(0).u8(0);
        null();                                             // local lights
        // A length and then the characters, with no terminator: "ab" gives 02 00 00 00 61 62, and
        // an empty name just four zero bytes.
        u32(static_cast<std::uint32_t>(name.size()));       // the name, raw
        text += name;
        object(id + 4).null().object(id + 5).null().object(id + 6).null(); // animations, space, attachments
        number(id + 7, 0).number(id + 8, 0);                // owner data, external id
        return post(id);
    }
};
} // namespace

TEST(W4dEntityPersistence, TheBytesOfATwoEntityTree)
{
    W4dEntity* pRoot = new W4dEntity();
    W4dEntity* pChild = new W4dEntity(pRoot, at(1, 2, 3));
    pChild->name("ab");
    pChild->linkId(5);
    const std::string bytes = written(pRoot);
    delete pRoot;

    Bytes expected;
    // Objects nest where they are first met: the whole child lies inside the root, before the
    // root's own implementation, so the root's pointer is closed last.
    expected.pointerToNew().object(100).null();                   // the root; no parent
    expected.pointerToNew().object(101).reference(100);           // its child; parent the root
    expected.null().null().null();                                // no children or siblings
    expected.implementation(102, 101, 1, 2, 3, 5, "ab").post(101);
    expected.null().null();                                       // the root's siblings
    // The child's implementation used 102 to 110, so the root's starts at 111. A member added to
    // the implementation would shift this number.
    expected.implementation(111, 100, 0, 0, 0, 0, "").post(100);
    // Compared as hex so that a mismatch can be read in the test output.
    EXPECT_EQ(hex(bytes), hex(expected.text));

    W4dEntity* pRead = readBack(bytes);
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->pFirstChild(), nullptr);
    EXPECT_EQ(pRead->pFirstChild()->linkId(), 5u);
    delete pRead;
}

TEST(W4dEntityPersistence, ARootWithFiveThousandChildrenRoundTrips)
{
    // Each child nests one level deeper through its sibling pointer.
    W4dEntity* pRoot = new W4dEntity();
    for (int i = 0; i < 5000; ++i)
        new W4dEntity(pRoot, at(static_cast<float>(i), 0, 0));
    const std::string bytes = written(pRoot);
    delete pRoot;

    W4dEntity* pRead = readBack(bytes);
    ASSERT_NE(pRead, nullptr);
    int n = 0;
    // The child made last, at x = 4999, comes first and the values fall by one from there. Whole
    // numbers of this size are exact in a float, so plain equality is enough.
    float expected = 4999.0f;
    bool ordered = true;
    for (W4dEntity* pChild = pRead->pFirstChild(); pChild; pChild = pChild->pNextSibling(), expected -= 1.0f)
    {
        // Folds the checks of all children into one flag, so a wrong order gives one failure and
        // not thousands.
        ordered = ordered && pChild->localTransform().position().x() == expected && pChild->pParent() == pRead;
        ++n;
    }
    EXPECT_EQ(n, 5000);
    EXPECT_TRUE(ordered) << "newest first, as written";
    delete pRead;
}
