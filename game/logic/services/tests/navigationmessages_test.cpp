// Received navigation-space messages (type 31): the records of actors the sender drives reach the
// space; a record of an actor of another race loses the message its place as dropped; a record of
// an actor this computer no longer has (one that died and was deleted here while the record was on
// its way) is left out without counting.

#include "game/logic/services/tests/movingworld.hpp"

#include "game/logic/actors/mobileactor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using logictest::Bytes;

namespace
{
// A type 31 message: the envelope, the header (time, horizon, count) and a zeroed 12-byte record
// for each id (the id at offset 6).
Bytes navigationSpace(const std::vector<std::uint16_t>& ids)
{
    Bytes bytes = {0, 31, 0, 0, 0};
    bytes.resize(bytes.size() + 18, 0);
    bytes[5 + 16] = static_cast<std::uint8_t>(ids.size());
    for (std::uint16_t id : ids)
    {
        Bytes record(12, 0);
        record[6] = static_cast<std::uint8_t>(id & 0xFF);
        record[7] = static_cast<std::uint8_t>(id >> 8);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

class ReceivedNavigationSpace : public logictest::MovingWorld
{
};
} // namespace

TEST_F(ReceivedNavigationSpace, OnlyRecordsOfAnotherRacesActorCountAsDropped)
{
    ASSERT_NE(makeCreature("goblin", 601, 10.0f, 10.0f, 3), nullptr);
    ASSERT_NE(makeCreature("goblin", 5, 12.0f, 10.0f, 1), nullptr);
    const struct
    {
        std::vector<std::uint16_t> ids;
        std::uint32_t dropped;
    } cases[] = {
        {{601}, 0},
        // 777 is no actor here (any more).
        {{601, 777}, 0},
        {{777}, 0},
        // The client does not drive race 1.
        {{601, 5}, 1},
    };
    for (const auto& c : cases)
    {
        receive(client, navigationSpace(c.ids));
        EXPECT_EQ(droppedByLast(), c.dropped) << c.ids.size() << " records, the last " << c.ids.back();
    }
}
