/*
 * Turns the waits between the steps of a spell into simulation events. Each schedule function goes
 * through scheduleEvent, which stamps the event with the present simulation time plus the delay
 * and gives it to the simulation manager; when it falls due, execute calls the matching step on
 * the spell. Events aimed at an actor or corpse watch it and forget it when it goes, while events
 * aimed at a point carry an inert flag instead. The persistence constructors set no spell, so
 * execute finds nothing to do on an event built that way.
 */
#include "game/logic/spells/spellevents.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <ostream>

namespace
{
// The events are given to the simulation manager, so their due times have to be read from its own
// clock.
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// Event needs a constructor that takes the due time first and then the forwarded arguments. At
// time 12.0 a delay of 0.5 makes an event due at 12.5.
template <class Event, class... Args>
Event* scheduleEvent(double delay, Args&&... args)
{
    auto* pEvent = new Event(simulationNow() + delay, std::forward<Args>(args)...);
    // The Ptr takes the event over here, so a caller must not delete the pointer it gets back.
    SimManager::instance().add(SimDiscreteEvent::Ptr(pEvent));
    return pEvent;
}

// Writes a start line and an end line with the same name and address; none of the event's fields
// are printed.
void printEvent(std::ostream& out, const char* name, const void* address)
{
    out << name << " " << address << " start\n" << name << " " << address << " end\n";
}
} // namespace

// The actor's detonation.

VLLogIActorTargetedSpellDetonationDelay* VLLogIActorTargetedSpellDetonationDelay::schedule(
    double delay, const VLLogISpellCtdPtr& spell, VLLogActor* pVictim)
{
    return scheduleEvent<VLLogIActorTargetedSpellDetonationDelay>(delay, spell, pVictim);
}

VLLogIActorTargetedSpellDetonationDelay::VLLogIActorTargetedSpellDetonationDelay(const double& time,
                                                                                 const VLLogISpellCtdPtr& spell,
                                                                                 VLLogActor* pVictim)
    : SimDiscreteEvent(time), spell_(spell), pVictim_(pVictim)
{
    // A null victim is allowed and is simply not observed. The attach is matched by the detach in
    // the destructor.
    if (pVictim_)
        pVictim_->attach(this);
}

// Leaves pVictim_ at its null initializer, so the destructor has nothing to detach from.
VLLogIActorTargetedSpellDetonationDelay::VLLogIActorTargetedSpellDetonationDelay(PerConstructor)
    : SimDiscreteEvent(PerConstructor{})
{
}

VLLogIActorTargetedSpellDetonationDelay::~VLLogIActorTargetedSpellDetonationDelay()
{
    // beNotified clears the pointer when the victim goes first, which keeps this from reaching a
    // destroyed actor.
    if (pVictim_)
        pVictim_->detach(this);
}

void VLLogIActorTargetedSpellDetonationDelay::execute()
{
    // Either may be missing by now: the victim may have gone during the delay, and an event from a
    // saved game has no spell.
    if (pVictim_ && spell_.isSet())
        spell_->detonateOnActor(*pVictim_);
}

bool VLLogIActorTargetedSpellDetonationDelay::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    // Other events leave the victim in place and the observation running.
    if (event != 0)
        return true;
    // From here on neither execute nor the destructor touches the victim.
    pVictim_ = nullptr;
    return false;
}

void VLLogIActorTargetedSpellDetonationDelay::print(std::ostream& out) const
{
    printEvent(out, perClassName(), this);
}

void perWrite(PerOstream& out, const VLLogIActorTargetedSpellDetonationDelay& event)
{
    // Only the base part goes out, without spell or victim. perRead takes in exactly the same
    // part, so the two must be changed together.
    out << static_cast<const SimDiscreteEvent&>(event);
}

void perRead(PerIstream& in, VLLogIActorTargetedSpellDetonationDelay& event)
{
    in >> static_cast<SimDiscreteEvent&>(event);
}

// The corpse's detonation.

VLLogICorpseTargetedSpellDetonationDelay* VLLogICorpseTargetedSpellDetonationDelay::schedule(
    double delay, const VLLogISpellCtdPtr& spell, VLLogCorpse* pCorpse)
{
    return scheduleEvent<VLLogICorpseTargetedSpellDetonationDelay>(delay, spell, pCorpse);
}

VLLogICorpseTargetedSpellDetonationDelay::VLLogICorpseTargetedSpellDetonationDelay(const double& time,
                                                                                   const VLLogISpellCtdPtr& spell,
                                                                                   VLLogCorpse* pCorpse)
    : SimDiscreteEvent(time), spell_(spell), pCorpse_(pCorpse)
{
    // Same pairing as for the actor: attached here if there is a corpse, detached in the
    // destructor unless the corpse has gone first.
    if (pCorpse_)
        pCorpse_->attach(this);
}

// Neither spell nor corpse is set, so both execute and the destructor pass over it.
VLLogICorpseTargetedSpellDetonationDelay::VLLogICorpseTargetedSpellDetonationDelay(PerConstructor)
    : SimDiscreteEvent(PerConstructor{})
{
}

VLLogICorpseTargetedSpellDetonationDelay::~VLLogICorpseTargetedSpellDetonationDelay()
{
    if (pCorpse_)
        pCorpse_->detach(this);
}

void VLLogICorpseTargetedSpellDetonationDelay::execute()
{
    // A corpse that went during the delay has been cleared by beNotified, and the spell then does
    // not detonate through this event.
    if (pCorpse_ && spell_.isSet())
        spell_->detonateOnCorpse(*pCorpse_);
}

bool VLLogICorpseTargetedSpellDetonationDelay::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // Must be cleared before the corpse is gone, since the destructor would otherwise detach from
    // it.
    pCorpse_ = nullptr;
    return false;
}

void VLLogICorpseTargetedSpellDetonationDelay::print(std::ostream& out) const
{
    printEvent(out, perClassName(), this);
}

// The delivery.

VLLogISpellDeliveryDelay* VLLogISpellDeliveryDelay::schedule(double delay, const VLLogISpellCtdPtr& spell,
                                                             const MexPoint2d& point)
{
    return scheduleEvent<VLLogISpellDeliveryDelay>(delay, spell, point);
}

// Sets inert_ to false explicitly, because the member's own initializer is true. There is no
// victim to observe, only a copy of the point.
VLLogISpellDeliveryDelay::VLLogISpellDeliveryDelay(const double& time, const VLLogISpellCtdPtr& spell,
                                                   const MexPoint2d& point)
    : SimDiscreteEvent(time), spell_(spell), point_(point), inert_(false)
{
}

// inert_ keeps its initializer, true, which marks the event as one that was not scheduled with a
// spell and a point.
VLLogISpellDeliveryDelay::VLLogISpellDeliveryDelay(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}

void VLLogISpellDeliveryDelay::execute()
{
    // An inert event has no delivery point worth using, so the flag is tested along with the
    // spell.
    if (!inert_ && spell_.isSet())
        spell_->deliverAt(point_);
}

void VLLogISpellDeliveryDelay::print(std::ostream& out) const
{
    printEvent(out, perClassName(), this);
}

void perWrite(PerOstream& out, const VLLogISpellDeliveryDelay& event)
{
    // The point, the spell and the inert flag are not written; a read event gets its flag from the
    // persistence constructor.
    out << static_cast<const SimDiscreteEvent&>(event);
}

void perRead(PerIstream& in, VLLogISpellDeliveryDelay& event)
{
    in >> static_cast<SimDiscreteEvent&>(event);
}

// The impact.

VLLogISpellImpactDelay* VLLogISpellImpactDelay::schedule(double delay, const VLLogISpellCtdPtr& spell,
                                                         const MexPoint3d& point)
{
    return scheduleEvent<VLLogISpellImpactDelay>(delay, spell, point);
}

// Takes a point in three dimensions, where the delivery has only x and y.
VLLogISpellImpactDelay::VLLogISpellImpactDelay(const double& time, const VLLogISpellCtdPtr& spell,
                                               const MexPoint3d& point)
    : SimDiscreteEvent(time), spell_(spell), point_(point), inert_(false)
{
}

// Leaves the event inert, as for the delivery. Its perRead reads nothing, so the due time is not
// restored either.
VLLogISpellImpactDelay::VLLogISpellImpactDelay(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}

void VLLogISpellImpactDelay::execute()
{
    // Runs the spell's impact step at the stored point, the same step that a spell projectile
    // calls directly when its flight ends.
    if (!inert_ && spell_.isSet())
        spell_->impactAt(point_);
}

void VLLogISpellImpactDelay::print(std::ostream& out) const
{
    printEvent(out, perClassName(), this);
}

// The location's detonation.

VLLogILocationTargetedSpellDetonationDelay* VLLogILocationTargetedSpellDetonationDelay::schedule(
    double delay, const VLLogISpellCtdPtr& spell, const MexPoint3d& point)
{
    return scheduleEvent<VLLogILocationTargetedSpellDetonationDelay>(delay, spell, point);
}

// Live from the start, like the other two point events; nothing in this class sets the flag back
// to true later.
VLLogILocationTargetedSpellDetonationDelay::VLLogILocationTargetedSpellDetonationDelay(const double& time,
                                                                                       const VLLogISpellCtdPtr& spell,
                                                                                       const MexPoint3d& point)
    : SimDiscreteEvent(time), spell_(spell), point_(point), inert_(false)
{
}

VLLogILocationTargetedSpellDetonationDelay::VLLogILocationTargetedSpellDetonationDelay(PerConstructor)
    : SimDiscreteEvent(PerConstructor{})
{
}

void VLLogILocationTargetedSpellDetonationDelay::execute()
{
    // The point was fixed when the event was scheduled, so whatever stood there may have moved on
    // since.
    if (!inert_ && spell_.isSet())
        spell_->detonateAt(point_);
}

void VLLogILocationTargetedSpellDetonationDelay::print(std::ostream& out) const
{
    printEvent(out, perClassName(), this);
}

void perWrite(PerOstream& out, const VLLogILocationTargetedSpellDetonationDelay& event)
{
    // Must match perRead below, which expects the base part and nothing after it.
    out << static_cast<const SimDiscreteEvent&>(event);
}

void perRead(PerIstream& in, VLLogILocationTargetedSpellDetonationDelay& event)
{
    in >> static_cast<SimDiscreteEvent&>(event);
}

// Classes whose perWrite is empty are registered as well, since a pending event of any of the five
// can be met when a game is saved.
void vlLogRegisterSpellEvents(Persistence& persistence)
{
    persistence.registerClass<VLLogIActorTargetedSpellDetonationDelay>();
    persistence.registerClass<VLLogICorpseTargetedSpellDetonationDelay>();
    persistence.registerClass<VLLogISpellDeliveryDelay>();
    persistence.registerClass<VLLogISpellImpactDelay>();
    persistence.registerClass<VLLogILocationTargetedSpellDetonationDelay>();
}
