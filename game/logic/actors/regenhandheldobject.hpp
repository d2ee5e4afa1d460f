#pragma once
// VLLogRegenHandHeldObjectI: how a collectable object of a scenario's objects block comes back
// after it was taken: its kind, place, random spread, type name (empty: any type of the kind) and
// delay, read from the line's "regen" clause. VLLogEventCreateObject makes an object from a copy
// of one when it falls due; the object made carries the record again, so the cycle repeats.
//
// A line without "regen" keeps the kind of its first token, its position and name, radius 0, the
// delay 120 s and no random place, and does not regenerate. A "radius" or "time" that ends the
// line is ignored.
//
// Clocks: the event is a diary event, due at simulation now plus the delay. Placement draws from
// one generator per run, its seed through the recorder on first use. Main thread only.
//
// The record is saved framed under "VLLogRegenHandHeldObjectI": regenerates (bool), position,
// radius (float), random place (bool), name (string), delay (double), kind (signed int). The
// event under "VLLogEventCreateObject": its SimDiscreteEvent part, then the record.

#include "game/logic/actors/handheldobjecttype.hpp"

#include "containers/string.hpp"
#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"
#include "simulation/discreteevent.hpp"
#include "utility/linetokeniser.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexTransform3d;
class VLLogHandHeldObject;

// Whether the data know a type of the name for the kind; a mana sprite needs none.
bool vlLogIsHandHeldObjectType(VLLogHandHeldObjectType kind, std::string_view name);
// An object of the kind and type made by the actor maker at the transform (a mana sprite with
// both flags false); null for a kind of none of the six or a type the data lack.
VLLogHandHeldObject* vlLogCreateHandHeldObject(VLLogHandHeldObjectType kind, std::string_view name,
                                               const MexTransform3d& transform);

class VLLogRegenHandHeldObjectI
{
public:
    // The default record: at the origin, no name, not regenerating.
    VLLogRegenHandHeldObjectI() = default;

    // A scenario object line: kind name, type name (none for a mana sprite), "position", x, y,
    // then options; the caller has checked "position" and the count.
    static VLLogRegenHandHeldObjectI parse(const UtlLineTokeniser::Tokens& tokens);

    // The delay in seconds after the game type's rule: a skirmish or multiplayer game stretches it
    // by the kind's rate (100 keeps it, 50 makes it one and a half times, 0 makes it 10,000,000).
    double regenerationDelay() const;
    // A new object of the kind at the record's place (or near it, or anywhere), carrying a copy of
    // this record; null for a kind of none of the six, or when the level has no free place.
    VLLogHandHeldObject* createObject() const;

    VLLogHandHeldObjectType objectType() const { return objectType_; }
    const MexPoint3d& position() const { return position_; }
    float radius() const { return radius_; }
    const string& objectName() const { return objectName_; }
    double delay() const { return delay_; }
    bool regenerates() const { return regenerates_; }
    bool randomLocation() const { return randomLocation_; }

    static const char* perClassName() { return "VLLogRegenHandHeldObjectI"; }
    friend void perWrite(PerOstream& out, const VLLogRegenHandHeldObjectI& record);
    friend void perRead(PerIstream& in, VLLogRegenHandHeldObjectI& record);

    // As createObject; noPlace tells a level without a free place from a kind that makes none.
    VLLogHandHeldObject* createObject(bool& noPlace) const;

private:
    // Where the object goes: the place, spread, clamped and made free; false when none is free.
    bool findPlace(MexPoint3d& place) const;

    VLLogHandHeldObjectType objectType_ = FOOD;
    MexPoint3d position_;
    float radius_ = 0.0f;
    string objectName_;
    double delay_ = 120.0;
    bool regenerates_ = false;
    bool randomLocation_ = false;
};

class VLLogEventCreateObject : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    // A new event due after the delay, handed to the simulation manager's diary, which owns it.
    static VLLogEventCreateObject* schedule(double delay, const VLLogRegenHandHeldObjectI& record);

    VLLogEventCreateObject(double delay, const VLLogRegenHandHeldObjectI& record);
    explicit VLLogEventCreateObject(PerConstructor);

    // Makes an object from the record; the object is not kept. A record whose place is taken
    // everywhere waits for its next delay.
    void execute() override;
    void print(std::ostream& out) const override;

    const VLLogRegenHandHeldObjectI& record() const { return record_; }

    static const char* perClassName() { return "VLLogEventCreateObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogEventCreateObject& event);
    friend void perRead(PerIstream& in, VLLogEventCreateObject& event);

private:
    VLLogRegenHandHeldObjectI record_;
};
