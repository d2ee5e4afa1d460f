// A model's navigation space data: the visitor's view, sharing by copies and the stored form.
#include "world/tests/worldfixture.hpp"

#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "world/entity.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/persistentclasses.hpp"
#include "world/spacedata.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using w4dtest::at;

namespace
{
// Writes each visited item as one line of text, so that comparing the whole list checks the items'
// order and values together. visitEntity() leads the entity's space data through these methods.
class Recorder : public W4dSpaceVisitor
{
public:
    void circle(const MexCircle2d& c, float lo, float hi, std::uint32_t mask, std::int32_t importance) override
    {
        items.push_back("circle " + std::to_string(c.radius()) + " " + std::to_string(lo) + " " +
                        std::to_string(hi) + " " + std::to_string(mask) + " " + std::to_string(importance));
    }
    // Keeps x of one end and y of the other, enough to notice swapped ends.
    void barrier(const MexPoint2d& a, const MexPoint2d& b, std::int32_t open, float, float, std::uint32_t,
                 std::int32_t importance) override
    {
        items.push_back("barrier " + std::to_string(a.x()) + " " + std::to_string(b.y()) + " " +
                        std::to_string(open) + " " + std::to_string(importance));
    }
    // Reads the third point, so a polygon must have at least three.
    void polygon(const Points& points, float, float, std::uint32_t mask, std::int32_t) override
    {
        items.push_back("polygon " + std::to_string(points.size()) + " " + std::to_string(points[2].x()) + " " +
                        std::to_string(mask));
    }
    // The returned number becomes the beacon's id, and arc() is later given the ids of its two
    // ends. Beacons must therefore be visited before the arcs that join them.
    std::uint32_t beacon(const MexPoint2d& p, float) override
    {
        items.push_back("beacon " + std::to_string(p.x()));
        return nextId++;
    }
    void arc(std::uint32_t from, std::uint32_t to, std::int32_t oneWay) override
    {
        items.push_back("arc " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(oneWay));
    }

    std::vector<std::string> items;
    std::uint32_t nextId = 7;
};

// Items are visited in the order they are added, so both beacons go in before the arc that points
// to them. All are made with new and handed to the data; nothing here deletes them.
void fill(W4dSpaceData& data)
{
    W4dSpaceBeacon* pA = new W4dSpaceBeacon(MexPoint2d(1, 0), 1.0f);
    W4dSpaceBeacon* pB = new W4dSpaceBeacon(MexPoint2d(2, 0), 1.0f);
    data.add(new W4dSpaceCircleObstacle(MexCircle2d(MexPoint2d(0, 0), 1.5f), 0.0f, 3.0f, 5u, 1));
    data.add(new W4dSpaceBarrierObstacle(MexPoint2d(4, 0), MexPoint2d(5, 6), 2, 0.0f, 1.0f, 0u, 2));
    W4dSpacePolygonObstacle::Points points;
    points.emplace_back(0.0f, 0.0f);
    points.emplace_back(1.0f, 0.0f);
    points.emplace_back(1.0f, 1.0f);
    data.add(new W4dSpacePolygonObstacle(points, 0.0f, 2.0f, 9u, 0));
    data.add(pA);
    data.add(pB);
    data.add(new W4dSpaceArc(pA, pB, 1));
}

// What a Recorder with its first id at 7 writes for fill(). The barrier's 4 is its first point's x
// and the 6 its second point's y; the arc's 7 and 8 are the ids handed to the two beacons.
const std::vector<std::string> filled = {
    "circle 1.500000 0.000000 3.000000 5 1", "barrier 4.000000 6.000000 2 2", "polygon 3 1.000000 9",
    "beacon 1.000000", "beacon 2.000000", "arc 7 8 1"};

TEST(W4dSpaceDataTest, ItemsGoToTheVisitorInOrderAndCopiesShareThem)
{
    W4dEntity model;
    Recorder none;
    none.visitEntity(model);
    EXPECT_TRUE(none.items.empty());
    // Visiting a model without space data must not create any. This has to be checked before
    // spaceDataForEdit() below, which does create it.
    EXPECT_FALSE(model.entityImpl().hasSpaceData());

    fill(model.entityImpl().spaceDataForEdit());
    W4dEntity copy(model, nullptr, at(1, 2, 3));
    // Asking for the data to edit does not split it from the model's, so a change made through a
    // copy shows in the model and in its other copies.
    EXPECT_EQ(&copy.entityImpl().spaceDataForEdit(), &model.entityImpl().spaceDataForEdit());
    Recorder first;
    first.visitEntity(copy);
    EXPECT_EQ(first.items, filled);
    // Each visit hands out the ids the beacons got in that visit.
    Recorder second;
    second.nextId = 20;
    second.visitEntity(model);
    EXPECT_EQ(second.items.back(), "arc 20 21 1");
}

TEST(W4dSpaceDataTest, StoredWithTheModelAndReadBackWithFreshIds)
{
    // Both sets of classes are registered before anything is stored or read back.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntity model;
    fill(model.entityImpl().spaceDataForEdit());
    Recorder visited;
    visited.visitEntity(model);
    const std::string bytes = w4dtest::stored(&model);

    std::string error;
    W4dEntity* const pRead = w4dtest::restored(bytes, &error);
    ASSERT_NE(pRead, nullptr) << error;
    ASSERT_TRUE(pRead->entityImpl().hasSpaceData());
    // The ids are not stored: an unvisited beacon reads back with 0.
    Recorder zero;
    // Starting at 0 makes this visit's ids differ from the 7 and 8 that the model's beacons got
    // before it was stored.
    zero.nextId = 0;
    zero.visitEntity(*pRead);
    EXPECT_EQ(zero.items.back(), "arc 0 1 1");
    Recorder again;
    again.visitEntity(*pRead);
    // This visit starts at 7 again and replaces the 0 and 1 of the visit before.
    EXPECT_EQ(again.items, filled);
    // Written again, the same bytes.
    EXPECT_EQ(w4dtest::stored(pRead), bytes);
    delete pRead;
}
} // namespace
