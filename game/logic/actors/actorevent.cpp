/*
 * Carries out delayed actions on actors: schedule() adds a delay to the simulation time and hands
 * the event to the simulation manager, and execute() later turns the event's type into a call on
 * the actor. The actor pointer in the impl doubles as the mark of a live observer link. The
 * constructor sets up that link, a notice from the actor clears it through disarm(), and the
 * destructor detaches only if the pointer is still set. Saving writes the impl with the event, and
 * reading rebuilds it before the link is registered again.
 */
#include "game/logic/actors/actorevent.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/teleport.hpp"
#include "game/logic/spells/tornadoride.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/objectdata.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"

#include <ostream>

class VLLogActorEventImpl
{
public:
    VLLogActorEventImpl(VLLogActor* pActor, VLLogActorEventType type) : pActor_(pActor), type_(type) {}
    VLLogActorEventImpl() = default;

    static const char* perClassName() { return "VLLogActorEventImpl"; }
    // The type is stored as its number, so renumbering the enum would change the meaning of saved
    // events. perRead() must take the fields in this same order.
    friend void perWrite(PerOstream& out, const VLLogActorEventImpl& impl)
    {
        out << impl.pActor_;
        perWriteRaw(out, static_cast<std::int32_t>(impl.type_));
    }
    friend void perRead(PerIstream& in, VLLogActorEventImpl& impl)
    {
        in >> impl.pActor_;
        std::int32_t type = 0;
        perReadRaw(in, type);
        impl.type_ = static_cast<VLLogActorEventType>(type);
    }

    VLLogActor* pActor_ = nullptr;
    VLLogActorEventType type_ = UPDATE_COMPOSITE_BOUNDING_VOLUME;
};

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// Indexed by the enum value, so a new type needs its name at the matching position and the upper
// bound in actorEventTypeText() moved along.
constexpr const char* typeNames[] = {"UPDATE_COMPOSITE_BOUNDING_VOLUME",
                                     "REMOVE_SIMPLE_HEAD_EFFECT",
                                     "AUTO_USE_OBJECT_CHECK",
                                     "UPDATE_ENCHANTMENTS",
                                     "KILL_ACTOR",
                                     "FORCE_ACTOR_UPDATE",
                                     "UPGRADE_ACTOR",
                                     "CREATE_HEAD_PING",
                                     "GROUND_IMPACT",
                                     "TORNADO_FINISH",
                                     "TELEPORT_FINISH",
                                     "HASTE_UPDATE",
                                     "FLINCH_FINISH"};
} // namespace

std::ostream& actorEventTypeText(std::ostream& out, VLLogActorEventType type)
{
    const std::int32_t code = type;
    if (code >= 0 && code <= FLINCH_FINISH)
        return out << typeNames[code];
    return out << "Unknown event type code " << code << '\n';
}

VLLogActorEvent* VLLogActorEvent::schedule(double delay, VLLogActor* pActor, VLLogActorEventType type)
{
    // With a delay of 0.7 at time 20.0 the event is due at 20.7. The Ptr takes the event over, so
    // the raw pointer must not be deleted by the caller.
    auto* pEvent = new VLLogActorEvent(simulationNow() + delay, pActor, type);
    SimManager::instance().add(SimDiscreteEvent::Ptr(pEvent));
    return pEvent;
}

VLLogActorEvent::VLLogActorEvent(const double& time, VLLogActor* pActor, VLLogActorEventType type)
    : SimDiscreteEvent(time), pImpl_(new VLLogActorEventImpl(pActor, type))
{
    // A dead actor is not observed, and its pointer is cleared so that the destructor does not
    // detach from it. A null actor is accepted and gives an event that does nothing.
    if (pActor && pActor->isDead())
        pImpl_->pActor_ = nullptr;
    else if (pActor)
        pActor->attach(this);
}

// The impl stays null until perRead() fills it, which is why the accessors and the destructor test
// it.
VLLogActorEvent::VLLogActorEvent(PerConstructor) : SimDiscreteEvent(PerConstructor{}), pImpl_(nullptr) {}

VLLogActorEvent::~VLLogActorEvent()
{
    // Without this the actor would go on notifying a deleted event.
    if (pImpl_ && pImpl_->pActor_)
        pImpl_->pActor_->detach(this);
    delete pImpl_;
}

VLLogActor* VLLogActorEvent::actor() const
{
    return pImpl_ ? pImpl_->pActor_ : nullptr;
}

VLLogActorEventType VLLogActorEvent::type() const
{
    return pImpl_ ? pImpl_->type_ : UPDATE_COMPOSITE_BOUNDING_VOLUME;
}

void VLLogActorEvent::execute()
{
    VLLogActor* pActor = actor();
    // The actor may have died after the event was scheduled, so this is tested again. A non-null
    // actor also proves that pImpl_ is set for the switch below.
    if (!pActor || pActor->isDead())
        return;
    switch (pImpl_->type_)
    {
    case UPDATE_COMPOSITE_BOUNDING_VOLUME:
        if (pActor->hasEntity())
            pActor->pEntity()->updateBoundingVolume();
        break;
    case UPDATE_ENCHANTMENTS:
        pActor->updateEnchantments();
        break;
    case KILL_ACTOR:
        // Death takes the normal damage path, with its broadcast and with scoring for the last
        // enchanter's race. Immunity and death protection therefore still count: an immune actor
        // loses nothing and a protected one keeps 1 point.
        pActor->takeDamage(pActor->hitPoints(), pActor->lastEnchanterRace(), false);
        break;
    case FORCE_ACTOR_UPDATE:
        // The actor's own schedule stays as it was: the delay it answers is dropped.
        pActor->update(0.0, 0);
        break;
    case UPGRADE_ACTOR:
        pActor->upgrade();
        break;
    case AUTO_USE_OBJECT_CHECK:
        pActor->autoUseObjectCheck();
        break;
    case REMOVE_SIMPLE_HEAD_EFFECT:
        pActor->removeSimpleHeadEffect();
        break;
    case CREATE_HEAD_PING:
        pActor->createHeadPing();
        break;
    case FLINCH_FINISH:
        // Ends the activity that flinch() set when it scheduled this event.
        pActor->clearActivity(VLLogActivityCode::FLINCHING);
        break;
    // Only a mobile actor falls and hastens: another does nothing.
    case GROUND_IMPACT:
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor))
            pMobile->groundImpact();
        break;
    case HASTE_UPDATE:
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor))
            pMobile->hasteUpdate();
        break;
    case TORNADO_FINISH:
    case TELEPORT_FINISH:
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor))
        {
            // Both types finish the move first; only then is the actor added to the navigation
            // handler, if there is one.
            if (pImpl_->type_ == TORNADO_FINISH)
                tornadoReleaseActor(*pMobile);
            else
                teleportFinish(*pMobile);
            if (VLLogNavRaceHandler* pHandler = VLLogScenario::instance().navRaceHandler())
                pHandler->addActor(*pMobile);
        }
        break;
    default:
        // The other types are wired with the operations that they call.
        break;
    }
}

// Clearing the pointer also stops the destructor from detaching, so the false returned by
// beNotified() is what ends the observation.
void VLLogActorEvent::disarm()
{
    pImpl_->pActor_ = nullptr;
    time(simulationNow());
}

bool VLLogActorEvent::beNotified(W4dSubject*, std::int32_t event, std::int32_t data)
{
    // Other notices, such as changed hit points, leave the event armed.
    if (event == 0 || (event == 1 && data == 3 && type() == REMOVE_SIMPLE_HEAD_EFFECT))
    {
        disarm();
        return false;
    }
    return true;
}

void VLLogActorEvent::print(std::ostream& out) const
{
    out << "VLLogActorEvent " << static_cast<const void*>(this) << " ";
    actorEventTypeText(out, type());
    const VLLogActor* pActor = actor();
    out << " pActor_ " << static_cast<const void*>(pActor);
    if (pActor)
        out << " " << pActor->clientData() << " " << pActor->physicalData().name();
}

// perRead() reads these three parts in the same order.
void perWrite(PerOstream& out, const VLLogActorEvent& event)
{
    out << static_cast<const SimDiscreteEvent&>(event) << static_cast<const W4dObserver&>(event)
        << static_cast<const VLLogActorEventImpl*>(event.pImpl_);
}

void perRead(PerIstream& in, VLLogActorEvent& event)
{
    in >> static_cast<SimDiscreteEvent&>(event) >> static_cast<W4dObserver&>(event);
    // The old impl is dropped and the pointer cleared before reading, so a null pointer in the
    // data can be recognised afterwards.
    delete event.pImpl_;
    event.pImpl_ = nullptr;
    perReadOwnedPointer(in, event.pImpl_);
    if (!event.pImpl_)
    {
        // disarm() uses pImpl_ without a test, so an empty impl stands in. It has no actor and
        // therefore needs no observer link.
        event.pImpl_ = new VLLogActorEventImpl();
        return;
    }
    // The actor pointer may be set only when the item ends: the link is registered by where the
    // pointer lies and attached once the whole world is read.
    VLLogPersistence::instance().registerObserverLink(&event, &event.pImpl_->pActor_);
}
