// Which receiver applies each logic message type. Each family of messages adds its receivers here
// as it is built; a type without one is passed over once its length has been checked.

#include "game/logic/services/messagebroker.hpp"

VLLogMessageBroker::Receiver VLLogMessageBroker::receiverOf(std::uint32_t type)
{
    switch (static_cast<VLLogMessageType>(type))
    {
    case VLLogMessageType::WORLD_TIME:
        return &VLLogMessageBroker::receiveWorldTime;
    case VLLogMessageType::SCORING_SYSTEM:
        return &VLLogMessageBroker::receiveScoringSystem;
    default:
        return nullptr;
    }
}
