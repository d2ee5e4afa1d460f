#pragma once

// SimManager: the simulation kernel. It owns the simulation clock, the event diary, the
// conditions manager with the scenario's rules, the registry of variable holders and the lists of
// processes, background actors and dead actors waiting to be deleted. Once per
// battle frame the game calls advanceTime, then (from its navigation step) executeDueEvents,
// then cycle, which spends a budget of real time on the background actors, the due events, the
// rules and the processes. It owns neither processes nor actors: they register themselves.

#include "simulation/discreteevent.hpp"

#include "containers/string.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;
class SimAction;
class SimActor;
class SimProcess;
class SimConditionsManager;
class SimManagerImpl;
class SimMetaVariable;
class SimTime;
class SimVariableHolder;

class SimManager
{
public:
    // The first call creates the manager and synchronises its clock.
    static SimManager& instance();

    SimManager(const SimManager&) = delete;
    SimManager& operator=(const SimManager&) = delete;

    // Moves simulation time on, unless the clock is paused.
    void advanceTime();
    void cycle();
    // Every event whose time has come, whether the clock is paused or not.
    void executeDueEvents();

    void add(const SimDiscreteEvent::Ptr& event);
    void remove(const SimDiscreteEvent::Ptr& event);
    void clearEvents();
    std::size_t eventCount() const;

    SimTime& simTime();

    // The holders register and unregister themselves.
    void add(SimVariableHolder* pHolder);
    void remove(SimVariableHolder* pHolder);
    bool isVariableDefined(const string& name) const;
    // The variable of the last registered holder that has the name; null when none has.
    SimMetaVariable* variable(const string& name) const;

    // Processes register and unregister themselves.
    void add(SimProcess* pProcess);
    void remove(SimProcess* pProcess);
    std::size_t processCount() const;
    // Called by the processes for their background actors.
    void addBackgroundActor(SimActor* pActor);
    void removeBackgroundActor(SimActor* pActor);
    // Called when an actor is first marked dead.
    void addDeadActor(SimActor* pActor);
    // Deletes the queued dead actors, also those queued meanwhile.
    void deleteDeadActors();
    // Shares the spare real time among the processes, those cheapest last time first.
    void updateProcesses(double spare);

    // The conditions manager owns the action from then on.
    void addAction(SimAction* pAction);
    void enableAction(const string& name);
    void disableAction(const string& name);
    SimConditionsManager* pConditionsManager();

    // Deletes every process with its actors and clears the rules; the events stay.
    void deleteAll();

    static const char* perClassName() { return "SimManager"; }
    friend void perWrite(PerOstream& out, const SimManager& manager);
    friend void perRead(PerIstream& in, SimManager& manager);

    friend std::ostream& operator<<(std::ostream& out, const SimManager& manager);

private:
    SimManager();
    ~SimManager();
    void initialise();
    static void tearDown();

    SimManagerImpl* pImpl_;
};
