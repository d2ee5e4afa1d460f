#pragma once

// SimConditionsManager: owns the running scenario's actions and its variable holder, and checks
// the enabled actions every 2.0 seconds of simulation time. A pass works on the list it started
// with: actions that it adds are checked in the same pass; a clear during a pass takes effect
// for everything after it, and what the pass still walks is freed when the pass ends.

#include "containers/string.hpp"
#include "persistence/constructor.hpp"

#include <cstddef>

#include <iosfwd>

class PerIstream;
class PerOstream;
class SimAction;
class SimConditionsManagerImpl;
class SimVariableHolder;

class SimConditionsManager
{
public:
    SimConditionsManager();
    explicit SimConditionsManager(PerConstructor);
    ~SimConditionsManager();

    SimConditionsManager(const SimConditionsManager&) = delete;
    SimConditionsManager& operator=(const SimConditionsManager&) = delete;

    // Takes ownership.
    void add(SimAction* pAction);
    void update();
    // Every action of that name, in list order.
    void enableAction(const string& name);
    void disableAction(const string& name);
    void checkAtNextCycle();
    SimVariableHolder& variables();
    // Deletes every action and the variables; a fresh, empty holder takes their place.
    void clear();

    std::size_t actionCount() const;

    static const char* perClassName() { return "SimConditionsManager"; }
    friend void perWrite(PerOstream& out, const SimConditionsManager& manager);
    friend void perRead(PerIstream& in, SimConditionsManager& manager);

    friend std::ostream& operator<<(std::ostream& out, const SimConditionsManager& manager);

private:
    SimConditionsManagerImpl* pImpl_;
    // The implementation a clear retired during a pass, freed when the pass ends.
    SimConditionsManagerImpl* pRetired_ = nullptr;
    bool updating_ = false;
};

// The version word that begins the simulation manager's saved section: 263, raw.
void writeSimVersion(PerOstream& out);
