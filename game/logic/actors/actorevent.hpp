#pragma once
// VLLogActorEvent: a one-shot piece of work on one actor at a simulation time, run by the
// simulation manager's event diary. The event watches its actor, so an actor deleted before the
// event is due disarms it: the event then falls due at the diary's next pass and does nothing.
// Replacing or removing an actor's simple head effect disarms a pending removal of the old one.
//
// Saved under "VLLogActorEvent": the SimDiscreteEvent part (the time), the W4dObserver part, then
// a pointer to the "VLLogActorEventImpl": the actor (a pointer, null allowed) and the type (4 raw
// bytes). A read event observes its actor again once the whole world has been read.

#include "simulation/discreteevent.hpp"
#include "world/observer.hpp"

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogActor;
class VLLogActorEventImpl;

enum VLLogActorEventType : std::int32_t
{
    UPDATE_COMPOSITE_BOUNDING_VOLUME = 0,
    REMOVE_SIMPLE_HEAD_EFFECT = 1,
    AUTO_USE_OBJECT_CHECK = 2,
    UPDATE_ENCHANTMENTS = 3,
    KILL_ACTOR = 4,
    FORCE_ACTOR_UPDATE = 5,
    UPGRADE_ACTOR = 6,
    CREATE_HEAD_PING = 7,
    GROUND_IMPACT = 8,
    TORNADO_FINISH = 9,
    TELEPORT_FINISH = 10,
    HASTE_UPDATE = 11,
    FLINCH_FINISH = 12
};

// The type's name; "Unknown event type code n" and a line end for any other value.
std::ostream& actorEventTypeText(std::ostream& out, VLLogActorEventType type);

class VLLogActorEvent : public SimDiscreteEvent, public W4dObserver
{
public:
    using PerBase = SimDiscreteEvent;

    // An event delay simulation seconds from now, handed to the event diary, which owns it; the
    // pointer returned is only for looking at it.
    static VLLogActorEvent* schedule(double delay, VLLogActor* pActor, VLLogActorEventType type);

    // Observes the actor, unless the actor is dead already (the event then holds none).
    VLLogActorEvent(const double& time, VLLogActor* pActor, VLLogActorEventType type);
    explicit VLLogActorEvent(PerConstructor);
    // Stops observing an actor that it still holds.
    ~VLLogActorEvent() override;

    // Nothing without a live actor; otherwise the type's action.
    void execute() override;
    void print(std::ostream& out) const override;
    // Event 0, and event 1 with data 3 on a head-effect removal, disarm the event.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Null once the actor is gone or the event was disarmed.
    VLLogActor* actor() const;
    VLLogActorEventType type() const;

    static const char* className() { return "VLLogActorEvent"; }
    static const char* perClassName() { return "VLLogActorEvent"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActorEvent& event);
    friend void perRead(PerIstream& in, VLLogActorEvent& event);

private:
    void disarm();

    VLLogActorEventImpl* pImpl_;
};
