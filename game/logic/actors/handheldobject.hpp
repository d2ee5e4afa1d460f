#pragma once
// VLLogHandHeldObject: the abstract base of every collectable thing of a battle (food, artifacts,
// enchanted items, mana sprites, ingredients, talismans). A SimActor of the world's own process
// (race 0) whose subject's client data holds its world id: taken from the whole range when it is
// made (no network band), or reserved when given, and freed when it is deleted.
//
// It lies in the world (its own entity, a tracker of the actors around its place, a line-of-sight
// record, an entry in the world objects store) or is held by an actor. Its optional scenario
// variable reads 1 while it lies in the world, 2 once picked up and 0 when it left the world
// otherwise. Each race's score counts it once, however often it changes hands. Main thread only.
//
// Saved after the SimActor part: the world id (4 raw bytes), whether it lies in the world (and
// then its entity's global transform, 48 raw bytes), a "UtlProperty" frame holding the variable
// (a pointer), the no-score and quiet flags, the races that collected it (an unsigned short) and
// its regeneration record (so an object read from a save still comes back).
// A read object that lay in the world is placed there again once the whole game is read.

#include "game/logic/actors/handheldobjecttype.hpp"
#include "game/logic/actors/regenhandheldobject.hpp"

#include "simulation/actor.hpp"
#include "utility/linetokeniser.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint3d;
class MexTransform3d;
class NavImmobileSight;
class SimMetaVariable;
class VLLogActor;
class VLLogILocalActorsTracker;
class VLPhysHandHeldObjectData;
class W4dEntity;

class VLLogHandHeldObject : public SimActor
{
public:
    using PerBase = SimActor;

    VLLogHandHeldObject();
    explicit VLLogHandHeldObject(std::uint32_t worldId);
    // The id comes with the read.
    explicit VLLogHandHeldObject(PerConstructor);
    ~VLLogHandHeldObject() override;
    VLLogHandHeldObject(const VLLogHandHeldObject&) = delete;
    VLLogHandHeldObject& operator=(const VLLogHandHeldObject&) = delete;

    // The base is never due.
    double update(const double& maxCPUTime, std::uint32_t) override;

    // The kind's own condition for being taken by the actor; true.
    virtual bool isCollectableBy(const VLLogActor& actor) const;
    // The kind's record; its name is also the model's.
    virtual const VLPhysHandHeldObjectData& typeData() const = 0;
    virtual VLLogHandHeldObjectType objectType() const = 0;
    // Called by pickUp with the new holder; nothing.
    virtual void onPickedUp(VLLogActor& actor);
    // Called by placeInWorld before the object enters the world; nothing.
    virtual void onPlacedInWorld(const MexTransform3d& transform);
    // The kind's own wish to be collected by the actor; false.
    virtual bool appealsTo(const VLLogActor& actor) const;

    // Into the world at the transform, or at a free place for a "dragon" more than 0.01 away
    // (with the ground's height there); the entity snaps to the ground.
    void placeInWorld(const MexTransform3d& transform);
    // Hands the object to the actor: message 14 to the other players unless it came from the
    // network (or the object is not in the world), then onPickedUp and out of the world; a
    // regenerating record schedules its re-creation.
    void pickUp(VLLogActor& actor, bool fromNetwork);
    // Out of the store, the record, the entity and the tracker go; the observers hear event 1,
    // data 4.
    void removeFromWorld();
    bool isInWorld() const { return inWorld_; }
    // The position of the entity; only while in the world.
    MexPoint3d position() const;
    // Null while not in the world.
    VLLogILocalActorsTracker* placeTracker() { return pPlaceTracker_; }
    const VLLogILocalActorsTracker* placeTracker() const { return pPlaceTracker_; }
    std::int32_t weight() const;

    // Whether the actor may go for the object now: its race driven here in a session, the kind
    // takes it, the mobile actor can pick it up, no actor of its race already on its way here, a
    // clear line to the object raised by 1.0 and room to stand there.
    bool canBePickedUpBy(VLLogActor& actor) const;
    // Only food, enchanted items and mana sprites: by a collector now, else by the kind's appeal.
    bool isWantedBy(const VLLogActor& actor) const;

    // Races 0 to 15; false, and nothing marked, for another.
    bool wasCollectedByRace(std::int32_t race) const;
    void markCollectedByRace(std::int32_t race);
    bool noScore() const { return noScore_; }
    void setNoScore(bool on) { noScore_ = on; }
    bool isQuietPickUp() const { return quietPickUp_; }
    void setQuietPickUp(bool on) { quietPickUp_ = on; }

    // The record this object is made again from after a pick-up; the default does not regenerate
    // (so copies made from a host's announcements never do).
    const VLLogRegenHandHeldObjectI& regenData() const { return regenData_; }
    void setRegenData(const VLLogRegenHandHeldObjectI& record) { regenData_ = record; }
    double regenerationDelay() const { return regenData_.regenerationDelay(); }

    // The fade of the entity for a change of the local race's sight; seconds left of the fade.
    double updateVisibility(bool hidden);

    // "variable <name>" on a scenario object line binds the named variable, made at 0 (and
    // reported) when undefined; a line without it, or ending at it, binds none. An object already
    // in the world sets it to 1.
    void parseVariable(const UtlLineTokeniser::Tokens& tokens);
    SimMetaVariable* variable() const { return pMetaVariable_; }

    // Upper case first; FOOD for a name of no kind.
    static VLLogHandHeldObjectType handHeldObjectTypeFromName(std::string_view name);

    static const char* perClassName() { return "VLLogHandHeldObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogHandHeldObject& object);
    friend void perRead(PerIstream& in, VLLogHandHeldObject& object);

    // "VLLogHandHeldObject <address> start" and "... end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogHandHeldObject& object);

private:
    void setVariable(std::int32_t value) const;

    SimMetaVariable* pMetaVariable_ = nullptr;
    double fadeStartTime_ = 0.0;
    VLLogILocalActorsTracker* pPlaceTracker_ = nullptr;
    NavImmobileSight* pVisibility_ = nullptr;
    std::int32_t fadeState_ = 0;
    bool inWorld_ = false;
    VLLogRegenHandHeldObjectI regenData_;
    bool noScore_ = false;
    bool quietPickUp_ = false;
    std::uint16_t collectedByRaces_ = 0;
};
