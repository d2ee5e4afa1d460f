// Which receiver applies each logic message type; a type without one is passed over once its length
// has been checked. A family of messages adds, for each type it receives, a private member
// receiveX (VLLogReceivedMessage&) of VLLogMessageBroker defined in its own file, and its case here.
// When a receiver runs, the message holds at least its type's minimum length; the receiver calls
// drop () when the reader failed (ranges, finite values) or the sender lacks the authority
// (VLLogReceivedMessage), and does nothing, uncounted, when what the message names is not here.

#include "game/logic/services/messagebroker.hpp"

VLLogMessageBroker::Receiver VLLogMessageBroker::receiverOf(std::uint32_t type)
{
    switch (static_cast<VLLogMessageType>(type))
    {
    case VLLogMessageType::WORLD_TIME:
        return &VLLogMessageBroker::receiveWorldTime;
    case VLLogMessageType::NAVIGATION_SPACE:
        return &VLLogMessageBroker::receiveNavigationSpace;
    case VLLogMessageType::HOLD_MOTION_MODE:
        return &VLLogMessageBroker::receiveHoldMotionMode;
    case VLLogMessageType::DISPOSITION:
        return &VLLogMessageBroker::receiveDisposition;
    case VLLogMessageType::RACE_SCORE:
        return &VLLogMessageBroker::receiveRaceScores;
    case VLLogMessageType::SCORING_SYSTEM:
        return &VLLogMessageBroker::receiveScoringSystem;
    default:
        return nullptr;
    }
}
