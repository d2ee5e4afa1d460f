/*
 * Feeds hand-made byte messages to a message broker and checks that logic messages wait in its
 * buffer until the battle is set running, and from then on apply at once. A broker registers
 * itself with the network and logic network singletons when made and leaves both when destroyed.
 * It therefore lives in an inner block, with the last checks after it.
 */
#include "game/screens/core/messagebroker.hpp"

#include "game/logic/services/network.hpp"

#include "network/network.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
void receive(VLGuiMessageBroker& broker, const std::vector<std::uint8_t>& message)
{
    broker.messageReceived(3, message.data(), static_cast<std::uint32_t>(message.size()));
}
} // namespace

TEST(VLGuiMessageBroker, KeepsLogicMessagesUntilTheBattleRuns)
{
    NetNetwork& network = NetNetwork::instance();
    {
        VLGuiMessageBroker broker(nullptr); // the logic messages need no store
        EXPECT_TRUE(network.hasMessageHandler());
        EXPECT_EQ(VLLogNetwork::instance().messageBroker(), &broker);
        EXPECT_TRUE(broker.isBuffering());

        receive(broker, {0, 32, 0, 0});      // a logic message too short for its envelope
        receive(broker, {1, 4, 0, 0, 0, 9}); // the screens' own message
        EXPECT_EQ(broker.bufferedCount(), 1u) << "only logic messages go to the logic broker";
        EXPECT_EQ(broker.droppedCount(), 0u);
        const std::uint8_t* pBytes = nullptr;
        std::uint32_t length = 0;
        EXPECT_FALSE(broker.fillBandwidth(&pBytes, &length, 2000)) << "no navigation packets before the battle";

        // Starting the battle empties the buffer through the normal path: the one kept message
        // moves from the buffered count to the dropped count.
        broker.setGameRunning(true, nullptr);
        EXPECT_FALSE(broker.isBuffering());
        EXPECT_EQ(broker.bufferedCount(), 0u);
        EXPECT_EQ(broker.droppedCount(), 1u) << "the kept message was applied (and found too short)";
        receive(broker, {0, 32, 0, 0});
        EXPECT_EQ(broker.droppedCount(), 2u) << "while the battle runs messages apply at once";

        broker.setGameRunning(false, nullptr);
        EXPECT_TRUE(broker.isBuffering());
    }
    EXPECT_FALSE(network.hasMessageHandler());
    EXPECT_FALSE(VLLogNetwork::instance().hasMessageBroker());
}
