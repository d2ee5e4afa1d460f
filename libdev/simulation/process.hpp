#pragma once

// SimProcess: a group of actors that shares a budget of real processor time. Each update is one
// pass that calls the due actors in turn (an actor that wants no sleep is called again, up to
// three times in a row) until the budget is spent. A process registers with the simulation
// manager while it exists and owns its actors: deleting it deletes them, last first.

#include "persistence/constructor.hpp"
#include "simulation/impl/readlog.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

class PerIstream;
class PerOstream;
class SimActor;
class SimProcessImpl;

class SimProcess
{
public:
    SimProcess();
    // Registers nothing: the manager's list is read from the same stream.
    explicit SimProcess(PerConstructor);
    virtual ~SimProcess();

    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Called when a pass found no actor due, with the real time left.
    virtual void idle(const double&) {}

    // The actors join and leave themselves.
    void add(SimActor* pActor);
    void remove(SimActor* pActor);
    // Whether the process lists the actor (a damaged file may name a process that does not).
    bool holds(const SimActor* pActor) const;
    // After a read of every process: an actor that an earlier process lists (in listed, to which
    // this process adds its own) leaves this one's lists, and each actor listed here is this
    // process's, whichever process its own read named.
    void settleAfterRead(std::vector<const SimActor*>& listed);

    // While one lives, the processes read are noted in it.
    using ReadLog = simimpl::ReadLog<SimProcess>;

    // One pass over the actors within the budget of real seconds.
    void update(const double& budget);
    // The real seconds the last update took.
    double computationTime() const;
    std::uint32_t weight() const;
    std::size_t actorCount() const;
    std::size_t backgroundActorCount() const;

    static const char* perClassName() { return "SimProcess"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const SimProcess& process);
    friend void perRead(PerIstream& in, SimProcess& process);

    friend std::ostream& operator<<(std::ostream& out, const SimProcess& process);

private:
    void deleteActors(bool background);

    SimProcessImpl* pImpl_;
};
