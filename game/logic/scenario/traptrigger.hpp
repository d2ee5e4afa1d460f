#pragma once
// The collaborators of a trap: the trigger predicates that say which actors set it off, the
// effector that holds and casts its spell without a caster, and the trigger circle that watches a
// circle of the navigation space for its client.
//
// The trigger circle reports every mobile actor that comes into its circle or goes out of it,
// asking the scenario for the actor behind the reported world id (ids that name none are
// dropped), and every corpse that lies strictly inside the circle when it joins the world objects
// store. A trap keeps the watcher's defaults (a query at every navigation step, no filter, inside
// below altitude 1.0); other owners set their own interval, filter and altitude. It is not saved:
// its owner makes it again after a load. Main thread only.

#include "navigation/circleregionwatcher.hpp"

#include "game/logic/scenario/worldobjectsstore.hpp"

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint3d;
class VLLogActor;
class VLLogCorpse;
class VLLogSpell;

class VLLogTrapTrigger
{
public:
    VLLogTrapTrigger() = default;
    explicit VLLogTrapTrigger(PerConstructor) {}
    virtual ~VLLogTrapTrigger() = default;
    VLLogTrapTrigger(const VLLogTrapTrigger&) = delete;
    VLLogTrapTrigger& operator=(const VLLogTrapTrigger&) = delete;

    virtual bool isTriggeredBy(const VLLogActor& actor) const = 0;

    static const char* perClassName() { return "VLLogTrapTrigger"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream&, const VLLogTrapTrigger&) {}
    friend void perRead(PerIstream&, VLLogTrapTrigger&) {}
};

// The actor of one world id.
class VLLogTrapTriggerActor : public VLLogTrapTrigger
{
public:
    using PerBase = VLLogTrapTrigger;

    explicit VLLogTrapTriggerActor(std::uint32_t worldId) : worldId_(worldId) {}
    explicit VLLogTrapTriggerActor(PerConstructor) {}

    bool isTriggeredBy(const VLLogActor& actor) const override;
    std::uint32_t worldId() const { return worldId_; }

    static const char* perClassName() { return "VLLogTrapTriggerActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogTrapTriggerActor& trigger);
    friend void perRead(PerIstream& in, VLLogTrapTriggerActor& trigger);

private:
    std::uint32_t worldId_ = 0;
};

// Any actor of one race.
class VLLogTrapTriggerRace : public VLLogTrapTrigger
{
public:
    using PerBase = VLLogTrapTrigger;

    explicit VLLogTrapTriggerRace(std::int32_t race) : race_(race) {}
    explicit VLLogTrapTriggerRace(PerConstructor) {}

    bool isTriggeredBy(const VLLogActor& actor) const override;
    std::int32_t race() const { return race_; }

    static const char* perClassName() { return "VLLogTrapTriggerRace"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogTrapTriggerRace& trigger);
    // A race outside 0 to 8 fails the read.
    friend void perRead(PerIstream& in, VLLogTrapTriggerRace& trigger);

private:
    std::int32_t race_ = 0;
};

// Every actor.
class VLLogTrapTriggerAny : public VLLogTrapTrigger
{
public:
    using PerBase = VLLogTrapTrigger;

    VLLogTrapTriggerAny() = default;
    explicit VLLogTrapTriggerAny(PerConstructor) {}

    bool isTriggeredBy(const VLLogActor&) const override { return true; }

    static const char* perClassName() { return "VLLogTrapTriggerAny"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const VLLogTrapTriggerAny&) {}
    friend void perRead(PerIstream&, VLLogTrapTriggerAny&) {}
};

// The trap's spell, cast without a caster; cast results are not used.
class VLLogTrapEffector
{
public:
    explicit VLLogTrapEffector(std::string_view spellName);
    explicit VLLogTrapEffector(PerConstructor) {}
    virtual ~VLLogTrapEffector();
    VLLogTrapEffector(const VLLogTrapEffector&) = delete;
    VLLogTrapEffector& operator=(const VLLogTrapEffector&) = delete;

    virtual void castAt(VLLogActor* pActor);
    virtual void castAtLocation(const MexPoint3d& point);

    // Null only for an effector made for reading and not read.
    const VLLogSpell* spell() const { return pSpell_; }
    // The spell store knows the spell.
    bool hasSpellData() const;

    static const char* perClassName() { return "VLLogTrapEffector"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const VLLogTrapEffector& effector);
    // The handle made again with the name; a name the spell store lacks fails the read.
    friend void perRead(PerIstream& in, VLLogTrapEffector& effector);

private:
    // Owned.
    VLLogSpell* pSpell_ = nullptr;
};

class VLLogTrapTriggerCircleClient
{
public:
    virtual ~VLLogTrapTriggerCircleClient() = default;
    virtual void actorEntered(VLLogActor* pActor) = 0;
    virtual void actorLeft(VLLogActor* pActor) = 0;
    virtual void corpseAdded(VLLogCorpse* pCorpse) = 0;
};

class VLLogTrapTriggerCircle : public NavCircleRegionWatcher, public VLLogWorldObjectsStoreObserver
{
public:
    // On the space, observing the scenario's world objects store; the client is not owned.
    VLLogTrapTriggerCircle(const MexCircle2d& circle, NavManager& space, VLLogTrapTriggerCircleClient* pClient);
    // Leaves the store, then the space.
    ~VLLogTrapTriggerCircle() override;

    void entered(NavLogicObject object) override;
    void left(NavLogicObject object) override;

    void objectAdded(VLLogHandHeldObject*) override {}
    void objectRemoved(VLLogHandHeldObject*) override {}
    void corpseAdded(VLLogCorpse* pCorpse) override;
    void corpseRemoved(VLLogCorpse*) override {}

    VLLogTrapTriggerCircleClient& client() const { return *pClient_; }

private:
    VLLogTrapTriggerCircleClient* pClient_;
};

std::ostream& operator<<(std::ostream& out, const VLLogTrapTriggerCircle& circle);
