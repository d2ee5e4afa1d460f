/*
 * Raises, shows and retires alerts about actors on the simulation clock. addAlert puts a new alert
 * in a slot or the queue and attaches the manager to its actor; timed events call update, which
 * removes what has expired, refills slots from the queue and schedules its successor while alerts
 * remain. VLLogPlayerAlerts tells the display, which reads the slots back through it. The manager
 * owns the alerts as raw pointers, and used_ must equal the number of filled slots, because isBusy
 * and with it the timer rest on it.
 */
#include "game/logic/services/playeralerts.hpp"

#include "game/logic/actors/actor.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>
#include <ostream>

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}
} // namespace

VLLogPlayerAlert::VLLogPlayerAlert(VLLogActor* pSubject, std::int32_t kind, double duration)
    : pSubject_(pSubject), kind_(kind), expiry_(simulationNow() + duration)
{
}

void VLLogPlayerAlert::setLifetime(double duration)
{
    expiry_ = simulationNow() + duration;
}

bool VLLogPlayerAlert::isExpired() const
{
    // At the expiry itself the alert counts as expired: raised at 100 with 7.0 it expires at 107,
    // so an update at exactly 107 retires it.
    return !(simulationNow() < expiry_);
}

void VLLogPlayerAlertManagerUpdateEventI::schedule(double delay)
{
    SimManager::instance().add(SimDiscreteEvent::Ptr(new VLLogPlayerAlertManagerUpdateEventI(simulationNow() + delay)));
}

VLLogPlayerAlertManagerUpdateEventI::VLLogPlayerAlertManagerUpdateEventI(double time) : SimDiscreteEvent(time) {}

VLLogPlayerAlertManagerUpdateEventI::VLLogPlayerAlertManagerUpdateEventI(PerConstructor)
    : SimDiscreteEvent(PerConstructor{})
{
}

void VLLogPlayerAlertManagerUpdateEventI::execute()
{
    VLLogPlayerAlertManager::instance().update();
}

void perWrite(PerOstream& out, const VLLogPlayerAlertManagerUpdateEventI& event)
{
    out << static_cast<const SimDiscreteEvent&>(event);
}

void perRead(PerIstream& in, VLLogPlayerAlertManagerUpdateEventI& event)
{
    in >> static_cast<SimDiscreteEvent&>(event);
}

VLLogPlayerAlertManager& VLLogPlayerAlertManager::instance()
{
    static VLLogPlayerAlertManager manager;
    return manager;
}

VLLogPlayerAlertManager::VLLogPlayerAlertManager()
    : slots_(slotCount, nullptr), changed_(slotCount, false)
{
    // interval_ already holds startInterval, since default member initialisers run before this
    // body. If nothing is busy when the event comes, update schedules no other.
    VLLogPlayerAlertManagerUpdateEventI::schedule(interval_);
}

VLLogPlayerAlertManager::~VLLogPlayerAlertManager()
{
    clear();
}

void VLLogPlayerAlertManager::addAlert(VLLogActor* pActor, std::int32_t kind)
{
    const bool wasBusy = isBusy();
    VLLogPlayerAlert* pExisting = nullptr;
    // Slots and queue together hold at most one alert per actor; both are searched, so that the
    // actor is attached once and detached once.
    for (VLLogPlayerAlert* pAlert : slots_)
        if (pAlert && pAlert->subject() == pActor)
        {
            pExisting = pAlert;
            break;
        }
    if (!pExisting)
        for (VLLogPlayerAlert* pAlert : queue_)
            if (pAlert->subject() == pActor)
            {
                pExisting = pAlert;
                break;
            }
    if (pExisting)
    {
        // A renewal moves only the expiry; place and changed flag stay, and the display is not
        // told.
        if (pExisting->kind() == kind)
            pExisting->setLifetime(interval_);
    }
    else
    {
        auto* pAlert = new VLLogPlayerAlert(pActor, kind, interval_);
        const auto free = std::find(slots_.begin(), slots_.end(), nullptr);
        if (free != slots_.end())
            assignSlot(static_cast<std::size_t>(free - slots_.begin()), pAlert);
        else
            queue_.push_back(pAlert);
        pActor->attach(this);
        notifyDisplay();
    }
    // While busy, update schedules its own successor, so only the step from idle to busy starts a
    // timer here.
    if (!wasBusy && isBusy())
        VLLogPlayerAlertManagerUpdateEventI::schedule(interval_);
}

bool VLLogPlayerAlertManager::hasAlertFor(const VLLogActor* pActor) const
{
    const auto about = [pActor](const VLLogPlayerAlert* pAlert) { return pAlert && pAlert->subject() == pActor; };
    return std::any_of(slots_.begin(), slots_.end(), about) || std::any_of(queue_.begin(), queue_.end(), about);
}

void VLLogPlayerAlertManager::clearSlotChanges()
{
    std::fill(changed_.begin(), changed_.end(), false);
}

void VLLogPlayerAlertManager::update()
{
    // The queue goes first, so that fillSlots moves no expired alert into a slot.
    for (auto it = queue_.begin(); it != queue_.end();)
    {
        if ((*it)->isExpired())
        {
            deleteAlert(*it);
            it = queue_.erase(it);
        }
        else
            ++it;
    }
    bool freed = false;
    for (std::size_t i = 0; i < slotCount; ++i)
        if (slots_[i] && slots_[i]->isExpired())
        {
            freeSlot(i);
            freed = true;
        }
    // Queued alerts that expired were not on display, so only a freed slot needs telling. An alert
    // moved up keeps its expiry and shows for the time it has left.
    if (freed)
    {
        fillSlots();
        notifyDisplay();
    }
    // With 7.0 the next update comes 3.5 later: an alert expiring at 109, between updates at 107
    // and 110.5, goes at 110.5.
    if (isBusy())
        VLLogPlayerAlertManagerUpdateEventI::schedule(interval_ / 2.0);
}

void VLLogPlayerAlertManager::clear()
{
    for (std::size_t i = 0; i < slotCount; ++i)
        if (slots_[i])
            freeSlot(i);
    for (VLLogPlayerAlert* pAlert : queue_)
        deleteAlert(pAlert);
    queue_.clear();
}

bool VLLogPlayerAlertManager::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    const auto about = [pSubject](const VLLogPlayerAlert* pAlert) {
        // The cast to the base makes both pointers W4dSubject addresses before they are compared.
        return pAlert && static_cast<W4dSubject*>(const_cast<VLLogPlayerAlert*>(pAlert)->subject()) == pSubject;
    };
    // The subject detaches the manager itself once this answers.
    for (std::size_t i = 0; i < slotCount; ++i)
        if (about(slots_[i]))
        {
            // Not freeSlot, whose deleteAlert would detach the manager here as well.
            delete slots_[i];
            slots_[i] = nullptr;
            changed_[i] = true;
            --used_;
        }
    for (auto it = queue_.begin(); it != queue_.end();)
    {
        if (about(*it))
        {
            delete *it;
            it = queue_.erase(it);
        }
        else
            ++it;
    }
    fillSlots();
    notifyDisplay();
    return false;
}

void VLLogPlayerAlertManager::assignSlot(std::size_t i, VLLogPlayerAlert* pAlert)
{
    // The slot must be empty, or its old alert would be lost and the slot counted twice in used_.
    slots_[i] = pAlert;
    changed_[i] = true;
    ++used_;
}

void VLLogPlayerAlertManager::freeSlot(std::size_t i)
{
    deleteAlert(slots_[i]);
    slots_[i] = nullptr;
    changed_[i] = true;
    --used_;
}

void VLLogPlayerAlertManager::deleteAlert(VLLogPlayerAlert* pAlert)
{
    // Detach first, as the actor is reached through the alert.
    pAlert->subject()->detach(this);
    delete pAlert;
}

void VLLogPlayerAlertManager::fillSlots()
{
    // With slots 2 and 5 free and A, B, C waiting, A goes to 2, B to 5 and C stays.
    for (std::size_t i = 0; i < slotCount && !queue_.empty(); ++i)
        if (!slots_[i])
        {
            assignSlot(i, queue_.front());
            queue_.pop_front();
        }
}

void VLLogPlayerAlertManager::notifyDisplay() const
{
    VLLogPlayerAlerts::instance().notifyObservers();
}

std::ostream& operator<<(std::ostream& out, const VLLogPlayerAlertManager& manager)
{
    out << "VLLogPlayerAlertManager used " << manager.used_ << " queued " << manager.queue_.size() << " interval "
        << manager.interval_ << '\n';
    for (std::size_t i = 0; i < VLLogPlayerAlertManager::slotCount; ++i)
        if (manager.slots_[i])
            out << "  slot " << i << " kind " << manager.slots_[i]->kind() << " expiry " << manager.slots_[i]->expiry()
                << '\n';
    return out;
}

VLLogPlayerAlerts& VLLogPlayerAlerts::instance()
{
    static VLLogPlayerAlerts alerts;
    return alerts;
}

// Making the manager first means it is destroyed after this object, so its destructor must not
// notify the display, and clear does not.
VLLogPlayerAlerts::VLLogPlayerAlerts() : pManager_(&VLLogPlayerAlertManager::instance()) {}

bool VLLogPlayerAlerts::isSlotFree(std::size_t i) const
{
    return pManager_->isSlotFree(i);
}

const VLLogPlayerAlert& VLLogPlayerAlerts::slot(std::size_t i) const
{
    // Dereferences the slot, so ask isSlotFree first.
    return pManager_->slot(i);
}

bool VLLogPlayerAlerts::slotChanged(std::size_t i) const
{
    return pManager_->slotChanged(i);
}

void VLLogPlayerAlerts::clearSlotChanges()
{
    pManager_->clearSlotChanges();
}

void VLLogPlayerAlerts::setUpdateInterval(double seconds)
{
    // Applies to later alerts, renewals and schedules; expiries already set and pending events
    // keep their times.
    pManager_->setUpdateInterval(seconds);
}

void VLLogPlayerAlerts::addObserver(VLLogPlayerAlertsObserver* pObserver)
{
    observers_.push_back(pObserver);
}

void VLLogPlayerAlerts::removeObserver(VLLogPlayerAlertsObserver* pObserver)
{
    const auto it = std::find(observers_.begin(), observers_.end(), pObserver);
    if (it != observers_.end())
        observers_.erase(it);
}

bool VLLogPlayerAlerts::hasObserver(const VLLogPlayerAlertsObserver* pObserver) const
{
    return std::find(observers_.begin(), observers_.end(), pObserver) != observers_.end();
}

void VLLogPlayerAlerts::notifyObservers()
{
    // alertsChanged must not remove its own observer, as that erases the entry the loop stands on.
    for (VLLogPlayerAlertsObserver* pObserver : observers_)
        pObserver->alertsChanged();
}

VLLogPlayerAlertsObserver::VLLogPlayerAlertsObserver()
{
    VLLogPlayerAlerts::instance().addObserver(this);
}

VLLogPlayerAlertsObserver::~VLLogPlayerAlertsObserver()
{
    VLLogPlayerAlerts::instance().removeObserver(this);
}
