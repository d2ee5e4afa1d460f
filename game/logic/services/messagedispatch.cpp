// Which receiver applies each logic message type; a type without one is passed over once its length
// has been checked. A family of messages adds, for each type it receives, a private member
// receiveX (VLLogReceivedMessage&) of VLLogMessageBroker defined in its own file, and its case here.
// When a receiver runs, the message holds at least its type's minimum length; the receiver calls
// drop () when the reader failed (ranges, finite values) or the sender lacks the authority
// (VLLogReceivedMessage), and does nothing, uncounted, when what the message names is not here.

#include "game/logic/services/messagebroker.hpp"

// Turns the type number from the wire into a pointer to the member function that handles it.
// Several types can share a receiver, which is handed only the message and so must tell them apart
// from that. The result is null for ACTOR_POSITION, UNUSED and every number above 63, so test it
// before calling through it.
VLLogMessageBroker::Receiver VLLogMessageBroker::receiverOf(std::uint32_t type)
{
    // The enum has a fixed 32-bit underlying type, so casting any number is well defined. An
    // unknown one such as 200 matches no case and reaches the default.
    switch (static_cast<VLLogMessageType>(type))
    {
    case VLLogMessageType::PICK_UP:
        return &VLLogMessageBroker::receivePickUp;
    case VLLogMessageType::PICKED_UP:
        return &VLLogMessageBroker::receivePickedUp;
    case VLLogMessageType::MANA_TO_MASTER:
        return &VLLogMessageBroker::receiveManaToMaster;
    case VLLogMessageType::PLACE_OF_POWER_RELEASED:
        return &VLLogMessageBroker::receivePlaceOfPowerReleased;
    case VLLogMessageType::PLACE_OF_POWER_OCCUPIED:
        return &VLLogMessageBroker::receivePlaceOfPowerOccupied;
    case VLLogMessageType::ATTACK:
        return &VLLogMessageBroker::receiveAttack;
    case VLLogMessageType::MOVE_TO:
        return &VLLogMessageBroker::receiveMoveTo;
    case VLLogMessageType::FOLLOW:
        return &VLLogMessageBroker::receiveFollow;
    // The minimum of 10 bytes covers the form without a position, so the receiver cannot take a
    // position for granted.
    case VLLogMessageType::ORDER_ENDED:
        return &VLLogMessageBroker::receiveOrderEnded;
    case VLLogMessageType::CORPSE_GONE:
        return &VLLogMessageBroker::receiveCorpseGone;
    case VLLogMessageType::BEHAVIOUR_TARGET_SET:
        return &VLLogMessageBroker::receiveBehaviourTargetSet;
    case VLLogMessageType::BEHAVIOUR_TARGET_CLEARED:
        return &VLLogMessageBroker::receiveBehaviourTargetCleared;
    case VLLogMessageType::MOVE_AND_TURN:
        return &VLLogMessageBroker::receiveMoveAndTurn;
    case VLLogMessageType::COUNTERATTACK:
        return &VLLogMessageBroker::receiveCounterattack;
    case VLLogMessageType::OBJECT_USED:
        return &VLLogMessageBroker::receiveObjectUsed;
    case VLLogMessageType::OBJECT_GIVEN:
        return &VLLogMessageBroker::receiveObjectGiven;
    case VLLogMessageType::OBJECT_DROPPED:
        return &VLLogMessageBroker::receiveObjectDropped;
    case VLLogMessageType::EAT_CORPSE:
        return &VLLogMessageBroker::receiveEatCorpse;
    case VLLogMessageType::RACE_BLOB_COUNT:
        return &VLLogMessageBroker::receiveRaceBlobCount;
    // The minimum of 11 bytes is the 5-byte envelope and three u16 fields, so all three are there
    // when the receiver runs.
    case VLLogMessageType::IMMOBILE_USED:
        return &VLLogMessageBroker::receiveImmobileUsed;
    case VLLogMessageType::WORLD_TIME:
        return &VLLogMessageBroker::receiveWorldTime;
    // The minimum of 23 bytes counts no record, so the length check says nothing about records
    // that follow; reading them relies on the reader's own bounds.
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
    // Creations and requests for wizards, mobile and immobile actors go to one receiver. All six
    // types have the same minimum of 53 bytes.
    case VLLogMessageType::CREATE_WIZARD:
    case VLLogMessageType::REQUEST_WIZARD:
    case VLLogMessageType::CREATE_MOBILE_ACTOR:
    case VLLogMessageType::REQUEST_MOBILE_ACTOR:
    case VLLogMessageType::CREATE_IMMOBILE_ACTOR:
    case VLLogMessageType::REQUEST_IMMOBILE_ACTOR:
        return &VLLogMessageBroker::receiveActorCreation;
    // The minimum is 41 bytes for CREATE_MANA_SPRITE and 40 for the other four, so code shared by
    // all five can count on 40 only.
    case VLLogMessageType::CREATE_FOOD:
    case VLLogMessageType::CREATE_ENCHANTED_ITEM:
    case VLLogMessageType::CREATE_CAMPAIGN_ARTIFACT:
    case VLLogMessageType::CREATE_MANA_SPRITE:
    case VLLogMessageType::CREATE_INGREDIENT:
        return &VLLogMessageBroker::receiveObjectPlacement;
    // Of the 71 bytes, 5 are the envelope and 64 the 512-bit spell map, which leaves 2 for the
    // rest.
    case VLLogMessageType::WIZARD_SPELLS:
        return &VLLogMessageBroker::receiveWizardSpells;
    case VLLogMessageType::ACTOR_DAMAGED:
        return &VLLogMessageBroker::receiveActorDamaged;
    // The minimum lengths in this group run from 7 bytes (DAMAGED_FORM, DIED) to 11 (activities,
    // BURIED). Before it knows the type, the receiver can count on only 2 payload bytes. A type
    // added here needs its own length in vlLogMessageMinimumLength.
    case VLLogMessageType::HIT_POINTS:
    case VLLogMessageType::MANA:
    case VLLogMessageType::REQUEST_CHANGE_RACE:
    case VLLogMessageType::CHANGE_RACE:
    case VLLogMessageType::UPGRADED:
    case VLLogMessageType::TRANSFORMATION:
    case VLLogMessageType::DAMAGED_FORM:
    case VLLogMessageType::ACTIVITY_STARTED:
    case VLLogMessageType::ACTIVITY_ENDED:
    case VLLogMessageType::BURIED:
    case VLLogMessageType::DIED:
        return &VLLogMessageBroker::receiveActorValue;
    case VLLogMessageType::REVIVED:
        return &VLLogMessageBroker::receiveRevived;
    // Both minimums, 22 and 19 bytes, count an empty effect name. A longer name is bounded only by
    // the reader's search for its 0 byte.
    case VLLogMessageType::SET_ON_FIRE:
    case VLLogMessageType::BURN_EFFECT:
        return &VLLogMessageBroker::receiveBurn;
    // A cast at a location needs at least 15 bytes, the other two 11.
    case VLLogMessageType::CAST_AT_ACTOR:
    case VLLogMessageType::CAST_AT_LOCATION:
    case VLLogMessageType::CAST_AT_CORPSE:
        return &VLLogMessageBroker::receiveCast;
    // Additions and the removal share a receiver although their minimums differ: 13, 17, 21 and 15
    // bytes for the additions, 12 for the removal.
    case VLLogMessageType::ENCHANTMENT_ADDED:
    case VLLogMessageType::RACE_ENCHANTMENT_ADDED:
    case VLLogMessageType::FEAR_ADDED:
    case VLLogMessageType::MORPH_ADDED:
    case VLLogMessageType::ENCHANTMENT_REMOVED:
        return &VLLogMessageBroker::receiveEnchantment;
    // As with NAVIGATION_SPACE, the 17 bytes checked beforehand include no record.
    case VLLogMessageType::TORNADO_CATCH:
        return &VLLogMessageBroker::receiveTornadoCatch;
    default:
        return nullptr;
    }
}
