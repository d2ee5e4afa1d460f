#pragma once
// What a sender's own casters and fighters could have done. A spell's effect on an actor that the
// sender does not drive is applied on the caster's computer and sent from there, without the
// caster: the receiver takes it only when a race the sender drives has a live caster of such a
// spell (a wizard's book, an actor's spell tactics and enchanted items, a spell-casting building's
// tactic, each with its sub-spells), or when the host sent it (the world's own traps may cast any
// spell of the data). A blow or a fire is bounded by the reach of those races' weapons and spells.

#include <cstdint>
#include <functional>

class VLLogActor;
class VLLogReceivedMessage;
class VLPhysSpellData;

using VLLogSpellTest = std::function<bool(const VLPhysSpellData&)>;

// Whether one of those spells passes the test.
bool vlLogSenderCanCast(const VLLogReceivedMessage& message, const VLLogSpellTest& test);

// Whether one of those spells is of the class.
bool vlLogSenderCanCastClass(const VLLogReceivedMessage& message, std::int32_t spellClass);

// The largest heal value among those spells; 0 when none heals.
std::int32_t vlLogLargestHealOfSender(const VLLogReceivedMessage& message);

// What one blow could deal the victim, of a weapon that an actor of a race the sender drives
// holds or of a spell that one casts (as above, from the caster or, for a wizard, from its race's
// casting buildings), whose reach takes the victim in: its range and the area it hits, with a slack
// for positions that differ between computers and a victim that walks while a missile flies. An
// actor of those races that has died and a corpse of theirs count by their class's weapons (and
// the dead actor by its spells): what they sent off before they fell may land after.
struct VLLogSenderReach
{
    // The most damage one such blow deals the victim; 0 when none reaches it.
    std::int32_t largestBlow = 0;
    // Whether one that reaches it sets on fire.
    bool burns = false;
};
VLLogSenderReach vlLogSenderReach(const VLLogReceivedMessage& message, const VLLogActor& victim);
