// Basic and flexible bounding volumes: defaults, equality, fixed capsules and persistence.

#include "render/boundingvolume.hpp"

#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

// The shapes that are not offered can still be asked for: sausage() and box2d() answer with zero
// shapes, so a caller must use the has functions to tell absent from empty.
TEST(RenBoundingVolume, NewBasicVolumeIsZeroWithoutOptionalShapes)
{
    const RenBasicBoundingVolume volume;
    EXPECT_EQ(volume.box().minCorner(), MexPoint3d(0, 0, 0));
    EXPECT_EQ(volume.box().maxCorner(), MexPoint3d(0, 0, 0));
    EXPECT_TRUE(volume.box().firstFlag());
    EXPECT_FALSE(volume.box().secondFlag());
    EXPECT_EQ(volume.sphere().radius(), 0.0f);
    EXPECT_FALSE(volume.hasBox2d());
    EXPECT_FALSE(volume.hasCircle2d());
    EXPECT_FALSE(volume.hasSausage());
    EXPECT_EQ(volume.sausage().radius(), 0.0f);
    EXPECT_EQ(volume.box2d().maxCorner(), MexPoint2d(0, 0));
}

// Both flags are set on the source box, yet the second reads back false: setBox does not carry it
// over.
TEST(RenBoundingVolume, SetBoxTakesTheCornersAndTheFirstFlag)
{
    MexAlignedBox3d box(-1, -2, -3, 1, 2, 3);
    box.firstFlag(true);
    box.secondFlag(true);
    RenBasicBoundingVolume volume;
    volume.setBox(box);
    EXPECT_EQ(volume.box().maxCorner(), MexPoint3d(1, 2, 3));
    EXPECT_TRUE(volume.box().firstFlag());
    EXPECT_FALSE(volume.box().secondFlag());
}

// Equality is about which shapes a volume offers, not their extents. Two basic volumes with
// different boxes are equal, and a flexible volume without a sausage equals a basic one although
// the classes differ.
TEST(RenBoundingVolume, EqualityComparesTheShapesOffered)
{
    RenBasicBoundingVolume small;
    RenBasicBoundingVolume large;
    large.setBox(MexAlignedBox3d(0, 0, 0, 9, 9, 9));
    EXPECT_TRUE(small == large);
    const RenFlexiBoundingVolume withSausage(true);
    const RenFlexiBoundingVolume without(false);
    EXPECT_TRUE(withSausage != without);
    EXPECT_TRUE(without == small);
}

// Once the sausage is fixed, a later setSausage is ignored without an error: radius 3 is offered
// and 0.5 stays.
TEST(RenBoundingVolume, FixedSausageIsLeftAlone)
{
    RenFlexiBoundingVolume volume(true);
    volume.setSausage(MexSausage3d(MexLine3d(MexPoint3d(0, 0, 0), MexPoint3d(0, 0, 2)), 0.5f));
    volume.setSausageFixed(true);
    volume.setSausage(MexSausage3d(MexLine3d(MexPoint3d(1, 1, 1), MexPoint3d(5, 5, 5)), 3));
    EXPECT_EQ(volume.sausage().radius(), 0.5f);
    EXPECT_EQ(volume.sausage().axis().end2(), MexPoint3d(0, 0, 2));

    // The clone must hold its own sausage, since copy and original are destroyed separately; hence
    // the check on the addresses.
    const std::unique_ptr<RenBoundingVolume> copy(volume.clone());
    EXPECT_TRUE(copy->hasSausage());
    EXPECT_EQ(copy->sausage().radius(), 0.5f);
    EXPECT_NE(&copy->sausage(), &volume.sausage());
}

TEST(RenBoundingVolume, VolumesRoundTripThroughTheAbstractPointer)
{
    // Both classes are registered before anything is streamed, because the reader has to create
    // the right class from a base pointer.
    Persistence::instance().registerClass<RenBasicBoundingVolume>();
    Persistence::instance().registerClass<RenFlexiBoundingVolume>();

    RenFlexiBoundingVolume flexi(true);
    flexi.setBox(MexAlignedBox3d(-1, -1, -1, 2, 3, 4));
    flexi.setSphere(MexSphere3d(MexPoint3d(0.5f, 1, 1.5f), 3));
    flexi.setSausage(MexSausage3d(MexLine3d(MexPoint3d(0, 0, -1), MexPoint3d(0, 0, 4)), 1.25f));
    // The fixed flags come after the shapes, as a sausage that is already fixed would not take its
    // new value.
    flexi.setSausageFixed(true);
    flexi.setSphereFixed(true);
    RenBasicBoundingVolume basic;
    basic.setBox(MexAlignedBox3d(1, 2, 3, 4, 5, 6));

    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        // The inner scope ends the writer before a reader is opened on the same buffer.
        PerOstream out(buffer);
        out << static_cast<const RenBoundingVolume*>(&flexi) << static_cast<const RenBoundingVolume*>(&basic);
    }
    RenBoundingVolume* pFlexi = nullptr;
    RenBoundingVolume* pBasic = nullptr;
    {
        PerIstream in(buffer);
        in >> pFlexi >> pBasic;
        // A failed read stops the test here, before the pointers are used.
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    // The reader allocates the objects and the caller owns them, so they are handed to owners
    // before any assertion can leave the test.
    const std::unique_ptr<RenBoundingVolume> ownFlexi(pFlexi);
    const std::unique_ptr<RenBoundingVolume> ownBasic(pBasic);
    // The dynamic types are proved first, which makes the static_cast below valid.
    ASSERT_NE(dynamic_cast<RenFlexiBoundingVolume*>(pFlexi), nullptr);
    ASSERT_NE(dynamic_cast<RenBasicBoundingVolume*>(pBasic), nullptr);
    const auto& readFlexi = static_cast<const RenFlexiBoundingVolume&>(*pFlexi);
    EXPECT_TRUE(readFlexi.sausageFixed());
    EXPECT_TRUE(readFlexi.sphereFixed());
    ASSERT_TRUE(readFlexi.hasSausage());
    EXPECT_EQ(readFlexi.sausage().radius(), 1.25f);
    EXPECT_EQ(readFlexi.sausage().axis().end2(), MexPoint3d(0, 0, 4));
    EXPECT_EQ(readFlexi.box().maxCorner(), MexPoint3d(2, 3, 4));
    EXPECT_EQ(readFlexi.sphere().centre(), MexPoint3d(0.5f, 1, 1.5f));
    EXPECT_EQ(readFlexi.sphere().radius(), 3.0f);
    EXPECT_EQ(pBasic->box().minCorner(), MexPoint3d(1, 2, 3));
    EXPECT_FALSE(pBasic->box().secondFlag());
}
