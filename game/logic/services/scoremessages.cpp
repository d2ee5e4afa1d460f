// The race score (type 59) and scoring system (type 62) messages.

#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/receivedmessage.hpp"

#include <cstring>

void VLLogMessageBroker::sendRaceScores(const VLLogScore& score)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::RACE_SCORE);
    // The race number travels inside the block, at raceOffset, so no field of its own is written.
    const VLLogScore::Block block = score.block();
    out.bytes(block.data(), block.size());
    sendToAll(out);
}

void VLLogMessageBroker::receiveRaceScores(VLLogReceivedMessage& message)
{
    VLLogScore::Block block;
    message.reader().bytes(block.data(), block.size());
    std::int32_t race = 0;
    std::memcpy(&race, block.data() + VLLogScore::raceOffset, sizeof race);
    // ok() is asked first, so race counts only when the whole block was read. Race 0 is refused
    // even from the host, who may send any of 1 to 8; others may send only a race they drive.
    if (!message.reader().ok() || race < 1 || race > 8 ||
        !(message.senderIsHost() || message.senderDrivesRace(race)))
    {
        message.drop();
        return;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Without races a valid message is ignored, not counted as dropped.
    if (scenario.hasRaces())
        scenario.raceScore(race).assign(block);
}

void VLLogMessageBroker::sendScoringSystem(int option)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::SCORING_SYSTEM);
    out.u32(static_cast<std::uint32_t>(option));
    sendToAll(out);
}

void VLLogMessageBroker::receiveScoringSystem(VLLogReceivedMessage& message)
{
    const std::uint32_t option = message.reader().u32();
    // The value is unsigned, so an option of -1, sent as 4294967295, fails the upper bound too.
    if (!message.reader().ok() || option > 1 || !message.senderIsHost())
    {
        message.drop();
        return;
    }
    setScoringSystemOption(static_cast<int>(option));
}
