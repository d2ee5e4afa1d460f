#pragma once
// What a sender's own casters could have done. A spell's effect on an actor that the sender does
// not drive is applied on the caster's computer and sent from there, without the caster: the
// receiver takes it only when a race the sender drives has a live caster of such a spell (a
// wizard's book, an actor's spell tactics and enchanted items, a spell-casting building's tactic,
// each with its sub-spells), or when the host sent it (the world's own traps may cast any spell of
// the data).

#include <cstdint>
#include <functional>

class VLLogReceivedMessage;
class VLPhysSpellData;

using VLLogSpellTest = std::function<bool(const VLPhysSpellData&)>;

// Whether one of those spells passes the test.
bool vlLogSenderCanCast(const VLLogReceivedMessage& message, const VLLogSpellTest& test);

// Whether one of those spells is of the class.
bool vlLogSenderCanCastClass(const VLLogReceivedMessage& message, std::int32_t spellClass);

// The largest heal value among those spells; 0 when none heals.
std::int32_t vlLogLargestHealOfSender(const VLLogReceivedMessage& message);
