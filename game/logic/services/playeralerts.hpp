#pragma once
// The local player's alerts, each about one actor: at most ten are shown at a time in display
// slots, the others wait in a queue, oldest first. An alert expires a fixed time (the update
// interval, 7.0 s at start) after it was raised or renewed, on the simulation clock, so alerts do
// not run out while the simulation stands. Updates run as simulation events: the interval after
// the manager becomes busy, then every half interval while it stays busy; an update retires the
// expired alerts and moves waiting ones into free slots. The only kind raised so far is 0, a
// wizard that came into the local race's sight.
//
// VLLogPlayerAlerts is what the display reads: it forwards to the manager and tells its
// observers, in registration order, when the slots change. The manager observes each alerted
// actor once; an actor being deleted takes its alert with it. Alerts are not saved; a saved update
// event runs after a load beside those the manager schedules anew. Main thread only.

#include "simulation/discreteevent.hpp"

#include "containers/list.hpp"
#include "containers/vector.hpp"
#include "persistence/persistence.hpp"
#include "world/observer.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class VLLogActor;

class VLLogPlayerAlert
{
public:
    // Expires the duration after the simulation time now.
    VLLogPlayerAlert(VLLogActor* pSubject, std::int32_t kind, double duration);
    VLLogPlayerAlert(const VLLogPlayerAlert&) = delete;
    VLLogPlayerAlert& operator=(const VLLogPlayerAlert&) = delete;

    void setLifetime(double duration);
    std::int32_t kind() const { return kind_; }
    VLLogActor* subject() { return pSubject_; }
    const VLLogActor* subject() const { return pSubject_; }
    double expiry() const { return expiry_; }
    // The simulation time is not before the expiry.
    bool isExpired() const;

private:
    VLLogActor* pSubject_;
    std::int32_t kind_;
    double expiry_;
};

// The timer of the manager's updates; saved as its base event only.
class VLLogPlayerAlertManagerUpdateEventI : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    // A new event delay simulation seconds from now, handed to the simulation manager's diary.
    static void schedule(double delay);

    explicit VLLogPlayerAlertManagerUpdateEventI(double time);
    explicit VLLogPlayerAlertManagerUpdateEventI(PerConstructor);

    // The manager's update.
    void execute() override;
    void print(std::ostream&) const override {}

    static const char* className() { return "VLLogPlayerAlertManagerUpdateEventI"; }
    static const char* perClassName() { return "VLLogPlayerAlertManagerUpdateEventI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogPlayerAlertManagerUpdateEventI& event);
    friend void perRead(PerIstream& in, VLLogPlayerAlertManagerUpdateEventI& event);
};

class VLLogPlayerAlertManager : public W4dObserver
{
public:
    static constexpr std::size_t slotCount = 10;
    static constexpr double startInterval = 7.0;

    // Made on first use, when the first update event is scheduled after the interval.
    static VLLogPlayerAlertManager& instance();
    // Every alert deleted, each detaching from its actor.
    ~VLLogPlayerAlertManager() override;
    VLLogPlayerAlertManager(const VLLogPlayerAlertManager&) = delete;
    VLLogPlayerAlertManager& operator=(const VLLogPlayerAlertManager&) = delete;

    // Renews an alert of the same actor and kind; an alert of another kind for the actor drops
    // the new one; otherwise the lowest free slot or the back of the queue takes a new alert and
    // the display is told. Raising it while idle schedules an update after the interval.
    void addAlert(VLLogActor* pActor, std::int32_t kind);
    bool hasAlertFor(const VLLogActor* pActor) const;
    bool isSlotFree(std::size_t i) const { return slots_[i] == nullptr; }
    const VLLogPlayerAlert& slot(std::size_t i) const { return *slots_[i]; }
    bool slotChanged(std::size_t i) const { return changed_[i]; }
    void clearSlotChanges();
    bool isBusy() const { return used_ > 0 || !queue_.empty(); }
    std::size_t nQueued() const { return queue_.size(); }
    double updateInterval() const { return interval_; }
    void setUpdateInterval(double seconds) { interval_ = seconds; }

    // Expired queued alerts go unseen, expired slots are freed and filled from the queue (the
    // display told), and while busy the next update comes half an interval later.
    void update();
    // Every alert deleted; the display is not told.
    void clear();

    // Event 0 (the actor is deleted): its alert goes, the slots are filled, the display is told,
    // and the manager detaches. Other events keep it attached.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    friend std::ostream& operator<<(std::ostream& out, const VLLogPlayerAlertManager& manager);

private:
    VLLogPlayerAlertManager();
    void assignSlot(std::size_t i, VLLogPlayerAlert* pAlert);
    void freeSlot(std::size_t i);
    void deleteAlert(VLLogPlayerAlert* pAlert);
    // Free slots, in order, take the front of the queue while it has alerts.
    void fillSlots();
    void notifyDisplay() const;

    ctl_list<VLLogPlayerAlert*> queue_;
    ctl_vector<VLLogPlayerAlert*> slots_;
    ctl_vector<bool> changed_;
    std::int32_t used_ = 0;
    double interval_ = startInterval;
};

class VLLogPlayerAlertsObserver;

class VLLogPlayerAlerts
{
public:
    static VLLogPlayerAlerts& instance();
    VLLogPlayerAlerts(const VLLogPlayerAlerts&) = delete;
    VLLogPlayerAlerts& operator=(const VLLogPlayerAlerts&) = delete;

    std::size_t slotCount() const { return VLLogPlayerAlertManager::slotCount; }
    bool isSlotFree(std::size_t i) const;
    const VLLogPlayerAlert& slot(std::size_t i) const;
    bool slotChanged(std::size_t i) const;
    void clearSlotChanges();
    void setUpdateInterval(double seconds);

    // Appended, a second entry too; removing takes the first entry that is the observer.
    void addObserver(VLLogPlayerAlertsObserver* pObserver);
    void removeObserver(VLLogPlayerAlertsObserver* pObserver);
    bool hasObserver(const VLLogPlayerAlertsObserver* pObserver) const;
    // Every entry's alertsChanged, in the order of registration.
    void notifyObservers();

private:
    VLLogPlayerAlerts();
    ~VLLogPlayerAlerts() = default;

    VLLogPlayerAlertManager* pManager_;
    ctl_list<VLLogPlayerAlertsObserver*> observers_;
};

// What the alert display derives from: registered with the player alerts while it lives. Its
// destructor is virtual, so that one deleted through this base leaves the list as well.
class VLLogPlayerAlertsObserver
{
public:
    VLLogPlayerAlertsObserver();
    virtual ~VLLogPlayerAlertsObserver();
    VLLogPlayerAlertsObserver(const VLLogPlayerAlertsObserver&) = delete;
    VLLogPlayerAlertsObserver& operator=(const VLLogPlayerAlertsObserver&) = delete;

    virtual void alertsChanged() = 0;
};
