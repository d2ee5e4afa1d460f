// The senders of the order, world-object and race messages between two processes on 127.0.0.1:
// the test process hosts and sends one of each (and an order announces its end with its
// command id), a child of this program (SendersChild.Run) joins and reports the bytes of every
// logic message that reached it. Every wait is bounded.

#include "game/logic/orders/commandid.hpp"
#include "game/logic/orders/tests/probeoperation.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::size_t expectedCount = 20;

// Notes the bytes of each message it is handed.
class RecordingBroker : public logictest::QuietBroker
{
public:
    ~RecordingBroker() override { NetNetwork::instance().setMessageHandler(nullptr); }
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
        if (length > 0 && pBytes[0] == 0)
            messages.push_back(logictest::hexOf(pBytes, length));
    }
    std::vector<std::string> messages;
};
} // namespace

TEST(SendersChild, Run)
{
    if (!std::getenv("VL2_SENDERS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process senders test";
    ASSERT_TRUE(logictest::openConnection());
    RecordingBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    testsupport::signalMeeting("joined");
    pumpUntil([&] { return broker.messages.size() >= expectedCount; }, 20s);
    for (const std::string& message : broker.messages)
        std::printf("M %s\n", message.c_str());
    std::fflush(stdout);
    net.setMessageHandler(nullptr);
}

TEST(Senders, EachSenderPutsItsFieldsWhereTheLayoutSaysAndTheOtherComputerGetsThem)
{
    ASSERT_TRUE(logictest::hostSession());
    RecordingBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("SendersChild.Run", {"VL2_SENDERS_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);

    broker.sendPickedUp(0x0102, 0x0304);
    broker.sendManaToMaster(0x0102, -2);
    broker.sendPlaceOfPowerReleased(7003);
    broker.sendPlaceOfPowerOccupied(6999, 0x0102); // not a place of power: not sent
    broker.sendPlaceOfPowerOccupied(7003, 0x0102);
    broker.sendCorpseGone(0x0506);
    broker.sendBehaviourTargetSet(0x0102, 0x0506);
    broker.sendBehaviourTargetCleared(0x0102);
    broker.sendUseObjectOn(0x0102, 0x0304);
    broker.sendGiveObject(0x0102, 0x0304, 0x0506);
    broker.sendDropObject(0x0102, 0x0304, MexTransform3d(MexPoint3d(1.5f, 2.25f, -1.0f)));
    broker.sendRaceBlobCount(3, 2);

    // Orders: the command ids run on from the counter; senders write the queue mode alone.
    const MexPoint3d pointP(1.5f, 2.25f, -1.0f);
    const MexPoint3d pointQ(10.0f, 20.0f, 3.0f);
    VLLogCommandId::setCounter(0x0304);
    std::vector<VLLogCommandId> ids{
        broker.sendPickUp(0x0102, pointP, 1),
        broker.sendAttack(0x0102, 0x0506, 6),
        broker.sendMoveTo(0x0102, pointQ, 0.5f, 1, true),
        broker.sendFollow(0x0102, 0x0506, 0, true),
        broker.sendMoveAndTurn(0x0102, pointP, pointQ, 0x11, 0x22, 0x33, 2),
        broker.sendCounterattack(0x0102, 0x0506, 0x0A0B0C0D, 3),
        broker.sendEatCorpse(0x0102, 0x0708, 1),
    };
    broker.sendOrderEnded(VLLogCommandId(0x0102, 0x0304));
    // An order's announcement of its end, with the id it was given.
    ordtest::ProbeOperation order("given here", nullptr);
    order.announceCommandId();
    order.setCommandId(VLLogCommandId(0x0102, 0x0400));
    order.announceCommandId();
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], VLLogCommandId(0x0102, static_cast<std::uint16_t>(0x0304 + i)));
    pumpUntil([] { return false; }, 400ms);

    const std::string out = nettest::wait(child);
    std::vector<std::string> received;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("M ", 0) == 0)
            received.push_back(line.substr(2));
    const std::string droppedTransform = "96" "00" "e1" "00" "9c" "7f" "0000" // position, 2 zero bytes
                                         "0000803f" "00000000" "00000000"     // x axis
                                         "00000000" "0000803f" "00000000";    // y axis
    const std::vector<std::string> expected{
        "000e000000" "0201" "0403",                   // 14 picked up, 9
        "000f000000" "0201" "feffffff",               // 15 mana to master, 11
        "0010000000" "5b1b",                          // 16 released, 7: 7003
        "0011000000" "0201" "0300",                   // 17 occupied, 9: 7003 less 7000
        "001b000000" "0605",                          // 27 corpse gone, 7
        "001c000000" "0201" "0605",                   // 28 behaviour target set, 9
        "001d000000" "0201",                          // 29 cleared, 7
        "002d000000" "0201" "0403",                   // 45 used, 9
        "002e000000" "0201" "0403" "0605",            // 46 given, 11
        "002f000000" "0201" + droppedTransform + "0403", // 47 dropped, 41
        "003d000000" "0200" "03000000",               // 61 blob count, 11
        "000d000000" "0201" "9600e1009c7f" "02010403" "01000000",                     // 13 pick up, 21
        "0012000000" "0201" "0605" "02010503" "02000000",                             // 18 attack, 17
        "0013000000" "0201" "e803d0072c81" "0000003f" "02010603" "01000000" "01",     // 19 move to, 26
        "0014000000" "0201" "0605" "02010703" "00000000" "01000000",                  // 20 follow, 21
        "001e000000" "0201" "9600e1009c7f" "22000000" "33000000" "e803d0072c81" "11000000" "02010803"
        "02000000",                                                                   // 30 move and turn, 39
        "0026000000" "0201" "0605" "0d0c0b0a" "02010903" "03000000",                  // 38 counterattack, 21
        "0030000000" "0201" "0807" "02010a03" "01000000",                             // 48 eat a corpse, 17
        "0015000000" "02010403" "00",  // 21 order ended, 10: no actor here to give a position
        "0015000000" "02010004" "00",  // announced, once it has an id
    };
    EXPECT_EQ(received, expected) << out;
    net.setMessageHandler(nullptr);
}
