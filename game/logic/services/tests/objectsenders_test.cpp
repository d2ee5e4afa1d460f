// The world-object and race senders between two processes on 127.0.0.1: the test process hosts
// and sends one of each, a child of this program (ObjectSendersChild.Run) joins and reports the
// bytes of every logic message that reached it. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <sstream>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
// Two lowercase digits per byte in memory order, so a little-endian field reads reversed in the
// text: 0x0102 comes out as "0201".
std::string hex(const std::uint8_t* pBytes, std::uint32_t length)
{
    std::string text;
    char digits[4];
    for (std::uint32_t i = 0; i < length; ++i)
    {
        std::snprintf(digits, sizeof digits, "%02x", pBytes[i]);
        text += digits;
    }
    return text;
}

// Notes the bytes of each message it is handed.
class RecordingBroker : public logictest::QuietBroker
{
public:
    // The network keeps a bare pointer to this broker. A failed ASSERT leaves the test before its
    // last line, so the handler is taken away here as well, before the broker is gone.
    ~RecordingBroker() override { NetNetwork::instance().setMessageHandler(nullptr); }
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
        // The length is tested first because an empty message has no first byte to read. Messages
        // that start with another byte are handled but not noted, and a message is noted whether
        // or not the broker dropped it.
        if (length > 0 && pBytes[0] == 0)
            messages.push_back(hex(pBytes, length));
    }
    std::vector<std::string> messages;
};
} // namespace

TEST(ObjectSendersChild, Run)
{
    // The parent sets this variable. In an ordinary run of the whole program it is absent and the
    // test skips itself.
    if (!std::getenv("VL2_OBJECT_SENDERS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process object senders test";
    ASSERT_TRUE(logictest::openConnection());
    RecordingBroker broker;
    NetNetwork& net = NetNetwork::instance();
    // Set before joining, so that no message can arrive while nobody is listening.
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    pumpUntil([&] { return net.players().size() >= 2; }, 10s);
    testsupport::signalMeeting("joined");
    // Eleven is the parent's twelve sends less the one for place 6999. Running out of time is no
    // failure here: whatever came is printed and the parent's comparison decides.
    pumpUntil([&] { return broker.messages.size() >= 11; }, 20s);
    // The "M " prefix lets the parent pick these lines out of the test framework's own output.
    for (const std::string& message : broker.messages)
        std::printf("M %s\n", message.c_str());
    std::fflush(stdout);
    net.setMessageHandler(nullptr);
}

TEST(ObjectSenders, EachSenderPutsItsFieldsWhereTheLayoutSaysAndTheOtherComputerGetsThem)
{
    ASSERT_TRUE(logictest::hostSession());
    RecordingBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    // The child runs from a second thread because this one has to go on pumping the network while
    // the child joins. Should an ASSERT below end the test early, the future's destructor still
    // waits for that thread.
    auto child = std::async(std::launch::async, [] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=ObjectSendersChild.Run"},
                                {"VL2_OBJECT_SENDERS_ROLE=joiner"}, &out);
        return out;
    });
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);

    // The ids here have unlike high and low bytes and differ from one another, so a swapped field
    // or a wrong byte order shows in the text.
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
    // The condition is never true, so this pumps for the full 400 ms. The messages need that time
    // to leave, since the wait for the child below does not pump.
    pumpUntil([] { return false; }, 400ms);

    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    std::vector<std::string> received;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("M ", 0) == 0)
            received.push_back(line.substr(2));
    // Coordinates travel as hundredths in two bytes: 1.5 is 150, 0x0096. The z value has 0x8000
    // added, so -1.0 is 32768 - 100 = 0x7f9c. The axes are plain floats, 1.0 being 0x3f800000.
    const std::string droppedTransform = "96" "00" "e1" "00" "9c" "7f" "0000" // position, 2 zero bytes
                                         "0000803f" "00000000" "00000000"     // x axis
                                         "00000000" "0000803f" "00000000";    // y axis
    // The second byte is the message type. Comparing whole vectors also checks the order of
    // arrival and that nothing extra came. In the last entry the sender's arguments lie reversed:
    // the second in two bytes, then the first in four.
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
    };
    EXPECT_EQ(received, expected) << out;
    net.setMessageHandler(nullptr);
}
