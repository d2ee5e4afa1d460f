// The world-object and race messages as this computer receives them: who may send each, the ranges
// of place-of-power ids and races, the race's blob count that type 61 sets, and the held objects
// that uses, gifts and drops act on.

#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/tests/ordersworld.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/services/creationmessages.hpp"
#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <limits>

using logictest::Bytes;
using logictest::bytesOf;

namespace
{
// A message of the type with u16 fields.
Bytes message(VLLogMessageType type, std::initializer_list<std::uint16_t> fields)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, type);
    for (const std::uint16_t field : fields)
        out.u16(field);
    return bytesOf(out);
}

Bytes manaToMaster(std::uint16_t actor, std::int32_t amount)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::MANA_TO_MASTER);
    out.u16(actor);
    out.i32(amount);
    return bytesOf(out);
}

// An OBJECT_DROPPED message at a fixed place. An xAxisX other than 1 is patched into the finished
// bytes, so that a value no proper rotation holds, such as NaN, can be sent.
Bytes dropped(std::uint16_t actor, std::uint16_t object, float xAxisX = 1.0f)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::OBJECT_DROPPED);
    out.u16(actor);
    out.transform(MexTransform3d(MexEulerAngles(0.3f, 0.0f, 0.0f), MexPoint3d(5.0f, 6.0f, 0.0f)));
    out.u16(object);
    Bytes bytes = bytesOf(out);
    // NaN compares unequal to everything, so it takes this branch too. Offset 15 is the first axis
    // float: 5 of envelope, 2 of actor id, 6 of position and 2 zero bytes.
    if (xAxisX != 1.0f)
        std::memcpy(&bytes[15], &xAxisX, sizeof xAxisX);
    return bytes;
}

Bytes blobCount(std::uint16_t count, std::uint32_t race)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::RACE_BLOB_COUNT);
    out.u16(count);
    out.u32(race);
    return bytesOf(out);
}

// A goblin and a tower for each side: race 1 is the host's, race 3 the client's. Ids are stored
// rather than pointers because the messages name actors by a 16-bit id.
class ObjectMessages : public logictest::OrdersWorld
{
protected:
    void SetUp() override
    {
        OrdersWorld::SetUp();
        mine = idOf(makeActor("goblin", 1));
        theirs = idOf(makeActor("goblin", 3));
        tower = idOf(makeActor("tower", 3));
        hostTower = idOf(makeActor("tower", 1));
    }

    std::uint16_t mine = 0;
    std::uint16_t theirs = 0;
    std::uint16_t tower = 0;
    std::uint16_t hostTower = 0;
};
} // namespace

// Sends each message from one sender and compares the drops it alone causes. Three things refuse
// one here: a sender who does not drive the actor, a client sending what is the host's to
// announce, and an id, race or axis out of range. A message about an object the actor does not
// hold, such as 77, is accepted and not counted.
TEST_F(ObjectMessages, EachComesOnlyFromWhoMaySendItWithinItsRanges)
{
    using T = VLLogMessageType;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stands for an actor this computer does not have; a corpse message about it is no drop.
    const std::uint16_t unknown = 4321;
    struct Case
    {
        const char* what;
        bool fromClient;
        Bytes message;
        std::uint32_t dropped;
    };
    // Places of power start at id 7000. A release carries the id itself, so 6999 is refused; an
    // occupation carries the distance from 7000, so 3 means 7003 and 58536 would give 65536, one
    // more than 16 bits hold. Being host is not enough for a tower's behaviour target: the host is
    // refused for the client's tower, though it may announce a pick-up by the client's goblin.
    const Case cases[] = {
        {"a pick-up by the client's goblin", true, message(T::PICKED_UP, {theirs, 77}), 0},
        {"a pick-up by the host's goblin from the client", true, message(T::PICKED_UP, {mine, 77}), 1},
        {"the host's gift to the client's goblin", false, message(T::PICKED_UP, {theirs, 77}), 0},
        {"mana for a master from the host", false, manaToMaster(theirs, 40), 0},
        {"mana for a master from the client", true, manaToMaster(theirs, 40), 1},
        {"a place released by the host", false, message(T::PLACE_OF_POWER_RELEASED, {7000}), 0},
        {"a place released by the client", true, message(T::PLACE_OF_POWER_RELEASED, {7000}), 1},
        {"a release of id 6999", false, message(T::PLACE_OF_POWER_RELEASED, {6999}), 1},
        {"a place occupied by the host", false, message(T::PLACE_OF_POWER_OCCUPIED, {theirs, 3}), 0},
        {"a place occupied by the client", true, message(T::PLACE_OF_POWER_OCCUPIED, {theirs, 3}), 1},
        {"a place id beyond 65,535", false, message(T::PLACE_OF_POWER_OCCUPIED, {theirs, 58536}), 1},
        {"a corpse gone, from anyone", true, message(T::CORPSE_GONE, {unknown}), 0},
        {"a behaviour target of the client's tower", true, message(T::BEHAVIOUR_TARGET_SET, {tower, mine}), 0},
        {"a behaviour target of the host's tower", true, message(T::BEHAVIOUR_TARGET_SET, {hostTower, theirs}), 1},
        {"the host's target for the client's tower", false, message(T::BEHAVIOUR_TARGET_SET, {tower, mine}), 1},
        {"a behaviour target of a goblin", true, message(T::BEHAVIOUR_TARGET_SET, {theirs, mine}), 0},
        {"a behaviour target cleared by its driver", true, message(T::BEHAVIOUR_TARGET_CLEARED, {tower}), 0},
        {"a behaviour target cleared by another", true, message(T::BEHAVIOUR_TARGET_CLEARED, {hostTower}), 1},
        {"an object used by the client's goblin", true, message(T::OBJECT_USED, {theirs, 77}), 0},
        {"an object used by the host's goblin, from the client", true, message(T::OBJECT_USED, {mine, 77}), 1},
        {"an object given by the client's goblin", true, message(T::OBJECT_GIVEN, {theirs, 77, mine}), 0},
        {"an object given by the host's goblin", true, message(T::OBJECT_GIVEN, {mine, 77, theirs}), 1},
        {"an object dropped by its driver", true, dropped(theirs, 77), 0},
        {"an object dropped by another", true, dropped(mine, 77), 1},
        {"a dropped object's axis not a number", true, dropped(theirs, 77, nan), 1},
        {"a blob count of race 9", false, blobCount(1, 9), 1},
    };
    for (const Case& c : cases)
    {
        receive(c.fromClient ? client : host, c.message);
        EXPECT_EQ(droppedByLast(), c.dropped) << c.what;
    }
}

TEST_F(ObjectMessages, ARaceBlobCountIsStoredFromTheHostOrTheRacesDriverOnly)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Both start at 5, so that a stored 2 or 0 can be told from a refused message.
    scenario.race(3).setGooeyBlobCount(5);
    scenario.race(4).setGooeyBlobCount(5);

    receive(client, blobCount(2, 3));
    EXPECT_EQ(scenario.race(3).gooeyBlobCount(), 2);
    receive(client, blobCount(2, 4));
    EXPECT_EQ(droppedByLast(), 1u) << "the client does not drive race 4";
    EXPECT_EQ(scenario.race(4).gooeyBlobCount(), 5);
    // The client was just refused for race 4, so this passes on the host's standing; a count of 0
    // is stored like another.
    receive(host, blobCount(0, 4));
    EXPECT_EQ(scenario.race(4).gooeyBlobCount(), 0);
    EXPECT_EQ(broker.droppedCount(), 1u);
}

TEST_F(ObjectMessages, EachHasItsLengthAndOneByteShortIsDropped)
{
    using T = VLLogMessageType;
    // A length is the envelope's 5 bytes plus the fields: 9 is two u16s, 11 is three u16s or one
    // and a 32-bit value, 41 is two u16s around a 32-byte transform.
    const std::pair<T, std::uint32_t> lengths[] = {
        {T::PICKED_UP, 9},        {T::MANA_TO_MASTER, 11},  {T::PLACE_OF_POWER_RELEASED, 7},
        {T::PLACE_OF_POWER_OCCUPIED, 9}, {T::CORPSE_GONE, 7}, {T::BEHAVIOUR_TARGET_SET, 9},
        {T::BEHAVIOUR_TARGET_CLEARED, 7}, {T::OBJECT_USED, 9}, {T::OBJECT_GIVEN, 11},
        {T::OBJECT_DROPPED, 41},  {T::RACE_BLOB_COUNT, 11}};
    for (const auto& [type, length] : lengths)
    {
        EXPECT_EQ(vlLogMessageMinimumLength(static_cast<std::uint32_t>(type)), length);
        // The client's own tower and goblin, so that only the length can drop it.
        VLLogMessageBuffer buffer;
        VLLogMessageWriter out(buffer, type);
        out.u16(type == T::BEHAVIOUR_TARGET_SET || type == T::BEHAVIOUR_TARGET_CLEARED ? tower : theirs);
        // Zero bytes fill the message to its full length, from which one byte is then taken.
        while (out.length() < length)
            out.u8(0);
        Bytes shorter = bytesOf(out);
        shorter.pop_back();
        receive(client, shorter);
        EXPECT_EQ(droppedByLast(), 1u) << static_cast<std::uint32_t>(type);
    }
}

TEST_F(ObjectMessages, UsesGiftsAndDropsActOnTheObjectsTheActorsHold)
{
    VLLogActor* pTheirs = nullptr;
    VLLogActor* pMine = nullptr;
    ASSERT_TRUE(VLLogMessageBroker::actorFromId(theirs, &pTheirs));
    ASSERT_TRUE(VLLogMessageBroker::actorFromId(mine, &pMine));
    auto* pBread = new VLLogFoodObject("bread");
    pBread->setQuietPickUp(true);
    pBread->pickUp(*pTheirs, false);
    // Messages carry an object's id in 16 bits, and clientData is where the bread keeps it.
    const auto breadId = static_cast<std::uint16_t>(pBread->clientData());

    receive(client, message(VLLogMessageType::OBJECT_USED, {theirs, breadId}));
    EXPECT_EQ(pBread->usesLeft(), 1u);
    receive(client, message(VLLogMessageType::OBJECT_GIVEN, {theirs, breadId, mine}));
    EXPECT_EQ(pBread->owner(), pMine);
    // The client may speak for theirs, so the sender is no obstacle; the gift has no effect
    // because the bread is already with mine.
    receive(client, message(VLLogMessageType::OBJECT_GIVEN, {theirs, breadId, theirs}));
    EXPECT_EQ(pBread->owner(), pMine) << "a gift of an object the giver no longer holds changes nothing";
    // This world has no level to put the bread on: it only leaves its holder.
    receive(host, dropped(mine, breadId));
    EXPECT_FALSE(pBread->hasOwner());
    EXPECT_TRUE(pMine->inventory().isEmpty());
    // Nobody holds the bread any more, so the test has to delete it.
    delete pBread;

    // The host's food and artifacts arrive under their ids (made, though no level here shows
    // them); a client's are dropped.
    const auto placement = [](VLLogMessageType type, std::uint32_t id, const char* name) {
        // Food and artifacts share this record; the message type tells them apart, and typeName
        // picks the kind, such as apple or crown.
        VLLogObjectPlacementRecord record;
        record.transform = MexTransform3d(MexPoint3d(5.0f, 6.0f, 0.0f));
        record.id = id;
        record.typeName = string(name);
        VLLogMessageBuffer buffer;
        return bytesOf(vlLogWriteObjectPlacement(buffer, type, record));
    };
    // Goes first, while 3001 is still unused, so that the refusal is due to the sender and not to
    // the id.
    receive(client, placement(VLLogMessageType::CREATE_FOOD, 3001, "apple"));
    EXPECT_EQ(droppedByLast(), 1u);
    receive(host, placement(VLLogMessageType::CREATE_FOOD, 3001, "apple"));
    receive(host, placement(VLLogMessageType::CREATE_CAMPAIGN_ARTIFACT, 3002, "crown"));
    // The id being taken is the sign that the object was made, as there is no level to find it in.
    EXPECT_TRUE(VLLogScenarioImpl::instance().isIdInUse(3001));
    EXPECT_TRUE(VLLogScenarioImpl::instance().isIdInUse(3002));
}
