// Network motion: the navigation-space packet of the actors driven here (rotation, room, the
// record's bytes), its reading into the copies' targets, packets dropped whole, and how a copy
// is pulled towards its target.
#include "navigation/tests/stepfixture.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/motionsync.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

using navtest::FlatTerrain;
using navtest::SeeAll;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

// Knows the copies by world id.
class CopiesTerrain : public FlatTerrain
{
public:
    bool mobileActorById(std::uint16_t id, NavMobileActor*& pActor) const override
    {
        // An unknown id returns false and leaves pActor as the caller passed it.
        const auto found = copies.find(id);
        if (found == copies.end())
            return false;
        pActor = found->second;
        return true;
    }
    std::map<std::uint16_t, NavMobileActor*> copies;
};

// A network space whose actors are driven here, or copies driven from elsewhere.
struct SyncWorld
{
    SyncWorld() : pTerrain(new CopiesTerrain)
    {
        SimManager::instance();
        W4dManager::instance().setTime(0.0);
        // The raw terrain pointer is kept beside the space so that add() can still enter copies.
        // The last argument makes this a network game, without which packets are neither written
        // nor read.
        pSpace = std::make_unique<NavManager>(pTerrain, new SeeAll, 10.0f, true);
    }
    ~SyncWorld()
    {
        // Each actor was built on a reference to the space, so the actors have to go first.
        actors.clear();
        pSpace.reset();
    }

    NavMobileActor& add(float x, float y, std::uint16_t id, bool copy)
    {
        auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(x, y, 0.0f)));
        // The id reaches the packet through the entity's client data, which is the one place an
        // actor driven here carries it.
        pEntity->clientData(id);
        actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, copy, 0));
        if (copy)
            pTerrain->copies[id] = actors.back().get();
        return *actors.back();
    }

    // The record count sits after two 8-byte doubles, low byte first: 165 is stored as A5 00.
    std::uint16_t count(const std::vector<std::uint8_t>& packet) const
    {
        return static_cast<std::uint16_t>(packet[16] | (packet[17] << 8));
    }

    W4dRoot root{1};
    CopiesTerrain* pTerrain;
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
};

// Builds the 18 bytes before the records: packet time, lead, record count. The count is written as
// given, so the caller must append that many 12-byte records or have a packet that is refused.
std::vector<std::uint8_t> header(double time, double lead, std::uint16_t count)
{
    std::vector<std::uint8_t> bytes(18);
    std::memcpy(bytes.data(), &time, 8);
    std::memcpy(bytes.data() + 8, &lead, 8);
    bytes[16] = static_cast<std::uint8_t>(count);
    bytes[17] = static_cast<std::uint8_t>(count >> 8);
    return bytes;
}
} // namespace

TEST(NavSyncPacketTest, PacketsTakeTheChangedActorsInRotationAsRoomAllows)
{
    SyncWorld world;
    for (std::uint16_t id = 1; id <= 200; ++id)
        world.add(10.0f + id, 50.0f, id, false);
    // Moves each actor from y 50 to y 60, so that all 200 count as changed and wait to be sent.
    for (auto& pActor : world.actors)
        pActor->impl().placeAt(MexPoint3d(pActor->position().x(), 60.0f, 0.0f), MexVec2(0.0f, 1.0f));

    std::vector<std::uint8_t> packet(2000);
    // 2000 bytes less the 18 of the header hold 165 whole records of 12, which makes 1998 bytes.
    // The other 35 actors wait for the next packet.
    ASSERT_EQ(world.pSpace->writeSyncPacket(packet.data(), 2000, 0.25), 1998u);
    EXPECT_EQ(world.count(packet), 165u);
    // Offset 6 in a record is the low byte of the world id, after three 16-bit coordinates.
    EXPECT_EQ(packet[18 + 6], 1u) << "the first record is the first actor";
    ASSERT_EQ(world.pSpace->writeSyncPacket(packet.data(), 2000, 0.25), 18u + 12u * 35u);
    EXPECT_EQ(packet[18 + 6], 166u) << "the next packet starts at the 166th";
    EXPECT_EQ(world.pSpace->writeSyncPacket(packet.data(), 2000, 0.25), 0u) << "nothing changed since";
    EXPECT_EQ(world.pSpace->impl().sync()->lead, 0.25);

    // Actor 4 already stands at x 14, y 60, so the heading alone differs from what was last sent.
    world.actors[3]->impl().placeAt(MexPoint3d(14.0f, 60.0f, 0.0f), MexVec2(-1.0f, 0.0f));
    // A packet that can hold no record returns 0, not a bare header. The change stays pending, as
    // the next call shows by sending it in exactly 18 + 12 bytes.
    EXPECT_EQ(world.pSpace->writeSyncPacket(packet.data(), 18, 0.25), 0u) << "no room for a record";
    ASSERT_EQ(world.pSpace->writeSyncPacket(packet.data(), 30, 0.25), 30u) << "turned on the spot";
    // x 14.00, y 60.00, z 0, world id 4, heading pi as 3141, not moving (no destination).
    const std::uint8_t expected[12] = {0x78, 0x05, 0x70, 0x17, 0x00, 0x80, 0x04, 0x00, 0x45, 0x2C, 0x00, 0x00};
    // Coordinates are hundredths, low byte first: 1400 is 0x0578. Height is offset by 0x8000. In
    // the last word 0x2C45 is the heading 3141 (0x0C45) plus the still bit 0x2000.
    EXPECT_EQ(std::memcmp(packet.data() + 18, expected, 12), 0);
    double time = 0.0;
    std::memcpy(&time, packet.data(), 8);
    EXPECT_EQ(time, 0.0);

    // The move of 0.00009 is measured against the position last sent and is too small to make a
    // record.
    world.actors[3]->impl().placeAt(MexPoint3d(14.00009f, 60.0f, 0.0f), MexVec2(-1.0f, 0.0f));
    EXPECT_EQ(world.pSpace->writeSyncPacket(packet.data(), 2000, 0.25), 0u) << "under the tolerance";
}

TEST(NavSyncPacketTest, HeadingsTravelInThirteenBitTwosComplement)
{
    struct Case
    {
        MexVec2 heading;
        std::uint32_t bits;
        double read;
    };
    // Headings are whole thousandths of a radian, cut towards zero, and negative ones wrap at
    // 8192: -1.5708 becomes -1570, stored as 6622. The sign of a zero y decides between +pi and
    // -pi, hence the two cases facing west.
    for (const Case& c : {Case{MexVec2(-1.0f, 0.0f), 3141u, 3.141}, Case{MexVec2(-1.0f, -0.0f), 8192u - 3141u, -3.141},
                          Case{MexVec2(0.0f, -1.0f), 6622u, -1.570}, Case{MexVec2(1.0f, 0.0f), 0u, 0.0}})
    {
        const std::uint32_t word = NavSyncRecord::encodeHeading(c.heading);
        EXPECT_EQ(word, c.bits) << c.heading;
        EXPECT_NEAR(NavSyncRecord::decodeHeading(word), c.read, 1e-12) << c.heading;
    }
}

TEST(NavSyncPacketTest, ReadRecordsBecomeTheCopiesTargets)
{
    SyncWorld driver;
    NavMobileActor& walker = driver.add(20.0f, 30.0f, 7, false);
    NavMobileActor& stander = driver.add(40.0f, 30.0f, 8, false);
    walker.impl().placeAt(MexPoint3d(21.5f, 32.25f, 0.0f), MexVec2(0.0f, -1.0f));
    // The destination has to be set before the packet is written, since the record's still bit
    // depends on it.
    walker.setDestination(
        NavMobileActor::Destination(new NavExplicitDestination(&walker, MexPoint3d(50.0f, 50.0f, 0.0f), 0)));
    stander.impl().placeAt(MexPoint3d(40.0f, 30.0f, 0.0f), MexVec2(0.0f, 1.0f));
    std::vector<std::uint8_t> packet(2000);
    // Making the receiver below sets the clock back to 0, so the 4.0 found in the copy's target
    // can have come from the packet alone.
    W4dManager::instance().setTime(4.0);
    const std::uint32_t length = driver.pSpace->writeSyncPacket(packet.data(), 2000, 0.4);
    ASSERT_EQ(length, 18u + 24u);

    SyncWorld receiver;
    NavMobileActor& copy = receiver.add(0.0f, 0.0f, 7, true);
    NavMobileActor& local = receiver.add(0.0f, 0.0f, 8, false);
    // The packet is accepted although world id 8 matches no copy; that record is passed over and
    // the other still applies.
    ASSERT_TRUE(receiver.pSpace->readSyncPacket(packet.data(), length));
    EXPECT_EQ(receiver.pSpace->impl().sync()->lead, 0.4);
    const NavMotionSync& target = *copy.impl().motionSync();
    EXPECT_EQ(target.time(), 4.0);
    EXPECT_NEAR(target.position().x(), 21.5f, 1e-4f);
    EXPECT_NEAR(target.position().y(), 32.25f, 1e-4f);
    EXPECT_NEAR(target.heading().y(), -1.0f, 1e-5f);
    EXPECT_FALSE(target.still()) << "the walker has a destination";
    EXPECT_EQ(local.impl().motionSync()->time(), 0.0) << "an actor driven here is not a copy";
}

TEST(NavSyncPacketTest, APacketShorterThanItsRecordsOrWithoutFiniteTimesIsDroppedWhole)
{
    SyncWorld world;
    NavMobileActor& copy = world.add(0.0f, 0.0f, 9, true);
    std::vector<std::uint8_t> good = header(2.0, 0.3, 1);
    // x and y are 10000, that is 100.00, z is 0, the world id is 9, and the word 0x2000 is heading
    // 0 with the still bit set.
    const std::uint8_t record[12] = {0x10, 0x27, 0x10, 0x27, 0x00, 0x80, 0x09, 0x00, 0x00, 0x20, 0x00, 0x00};
    good.insert(good.end(), record, record + 12);

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The first is cut inside the header, the second one byte short of its single record.
    std::vector<std::vector<std::uint8_t>> bad = {std::vector<std::uint8_t>(good.begin(), good.begin() + 17),
                                                  std::vector<std::uint8_t>(good.begin(), good.end() - 1)};
    for (const auto& [time, lead] : {std::pair{nan, 0.3}, std::pair{2.0, infinity}, std::pair{-infinity, 0.3}})
    {
        bad.push_back(header(time, lead, 1));
        bad.back().insert(bad.back().end(), record, record + 12);
    }
    for (const auto& packet : bad)
    {
        EXPECT_FALSE(world.pSpace->readSyncPacket(packet.data(), packet.size())) << packet.size();
        EXPECT_EQ(copy.impl().motionSync()->time(), 0.0);
        // The lead is 0.3 before any packet is accepted, and the infinite one must not replace it.
        EXPECT_EQ(world.pSpace->impl().sync()->lead, 0.3);
    }
    // The same record is taken once length and times are right, so the refusals above were due to
    // those.
    ASSERT_TRUE(world.pSpace->readSyncPacket(good.data(), good.size()));
    EXPECT_EQ(copy.impl().motionSync()->position(), MexPoint3d(100.0f, 100.0f, 0.0f));
    EXPECT_TRUE(copy.impl().motionSync()->still());

    // A space of a game without a network reads and writes nothing.
    navtest::StepWorld alone;
    std::vector<std::uint8_t> out(100);
    alone.add(5.0f, 5.0f);
    EXPECT_FALSE(alone.pSpace->readSyncPacket(good.data(), good.size()));
    EXPECT_EQ(alone.pSpace->writeSyncPacket(out.data(), 100, 0.3), 0u);
}

TEST(NavMotionSyncTest, ACopyIsPulledWithinWhatItsTopSpeedCoversInTime)
{
    SyncWorld world;
    NavMobileActor& mover = world.add(100.0f, 100.0f, 1, true);
    mover.setSpeed(4.0f);
    NavMobileActor& stander = world.add(200.0f, 100.0f, 2, true);
    std::vector<std::uint8_t> packet = header(10.0, 0.3, 2);
    NavSyncRecord record;
    // Hundredths again: 103.00, while the mover stands at 100.
    record.x = 10300; // 3.0 ahead of the mover
    record.y = 10000;
    record.z = 32768;
    record.worldId = 1;
    record.word = NavSyncRecord::encodeHeading(MexVec2(0.0f, 1.0f));
    std::uint8_t bytes[12];
    record.write(bytes);
    packet.insert(packet.end(), bytes, bytes + 12);
    record.x = 20500;
    record.worldId = 2;
    // The record is reused for the stander with a target of 205.00; the still bit is what makes
    // its copy follow the other rule.
    record.word |= NavSyncRecord::stillBit;
    record.write(bytes);
    packet.insert(packet.end(), bytes, bytes + 12);
    ASSERT_TRUE(world.pSpace->readSyncPacket(packet.data(), packet.size()));

    // Lead 0.3, age 0.5: the moving copy is given the age, 0.5 s at 4.0.
    W4dManager::instance().setTime(10.5);
    // The mover may be at most 0.5 x 4.0 = 2.0 from its target. It is 3.0 away, so it is pulled
    // 1.0 forward to 101 and not all the way, and its target stays unreached.
    world.pSpace->update();
    EXPECT_NEAR(mover.position().x(), 101.0f, 1e-4f) << "2.0 from its target";
    EXPECT_NEAR(mover.impl().heading().y(), 1.0f, 1e-6f);
    EXPECT_FALSE(mover.impl().motionSync()->reached());
    EXPECT_EQ(stander.position().x(), 205.0f) << "standing and older than the lead: on the target";
    EXPECT_TRUE(stander.impl().motionSync()->reached());

    // Puts the stander 1.0 off a target it has already reached, to show that a reached target no
    // longer pulls.
    stander.impl().placeAt(MexPoint3d(204.0f, 100.0f, 0.0f), MexVec2(1.0f, 0.0f));
    W4dManager::instance().setTime(11.0);
    world.pSpace->update();
    EXPECT_EQ(stander.position().x(), 204.0f) << "not moved again until its next record";
    const float before = mover.position().x();
    W4dManager::instance().setTime(10.6);
    // At age 0.6 the reach is 0.6 x 4.0 = 2.4, more than the 2.0 left after the first pull, so
    // apply() changes nothing and returns false.
    EXPECT_FALSE(mover.impl().motionSync()->apply(mover.impl())) << "within reach: left alone";
    EXPECT_EQ(mover.position().x(), before);
}
