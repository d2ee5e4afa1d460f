// The race score (type 59) and scoring system (type 62) messages.

#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/receivedmessage.hpp"

void VLLogMessageBroker::sendRaceScores(const VLLogScore& score)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::RACE_SCORE);
    const VLLogScore::Block block = score.block();
    out.bytes(block.data(), block.size());
    sendToAll(out);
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
    if (!message.reader().ok() || option > 1 || !message.senderIsHost())
    {
        message.drop();
        return;
    }
    setScoringSystemOption(static_cast<int>(option));
}
