#pragma once

// SimActor: anything that is given processor time now and then. Each actor belongs to one
// process, which calls it in turn when it is due; update answers how many simulated seconds it
// wants to sleep. An actor is a subject (usually bound to the entity that shows it) and an
// observer. A dead actor is never called again and is deleted by the simulation manager.
// Background actors are updated by the manager in every cycle instead.

#include "simulation/impl/readlog.hpp"
#include "utility/property.hpp"
#include "world/observer.hpp"
#include "world/subject.hpp"

#include <cstdint>
#include <iosfwd>

class SimProcess;
class W4dEntity;

class SimActor : public W4dSubject, public W4dObserver
{
public:
    // Joins the process.
    explicit SimActor(SimProcess* pProcess);
    SimActor(SimProcess* pProcess, W4dEntity* pEntity);
    // The background form: the third argument only selects it.
    SimActor(SimProcess* pProcess, W4dEntity* pEntity, int background);
    // Joins no process: the process's lists are read from the same stream.
    explicit SimActor(PerConstructor);
    // Leaves its process.
    ~SimActor() override;

    SimActor(const SimActor&) = delete;
    SimActor& operator=(const SimActor&) = delete;

    // Simulated seconds until the actor wants its next call. The second argument is always 0.
    virtual double update(const double& maxCPUTime, std::uint32_t) = 0;
    // Once, just before a dead actor is deleted.
    virtual void beforeDelete() {}
    virtual void print(std::ostream&) const {}

    // Stops observing.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // While one lives, the actors read are noted in it (a reader that fails frees with their
    // processes those that no process took).
    using ReadLog = simimpl::ReadLog<SimActor>;

    SimProcess& process() const { return *pProcess_; }
    bool hasProcess() const { return pProcess_ != nullptr; }
    void changeProcess(SimProcess* pProcess);

    bool isDead() const { return dead_; }
    // Marking an actor dead queues it for deletion by the manager (the first time only).
    void isDead(bool dead);
    // Dead without queueing (its process is deleting it).
    void markDead() { dead_ = true; }

    bool isActive() const { return active_; }
    void isActive(bool active) { active_ = active; }
    bool isBackground() const { return background_; }

    double nextUpdateTime() const { return nextUpdateTime_; }
    void setNextUpdateTime(double time) { nextUpdateTime_ = time; }

    static const char* perClassName() { return "SimActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimActor& actor);
    friend void perRead(PerIstream& in, SimActor& actor);
    // A process settles which actors a read gave it.
    friend class SimProcess;

    friend std::ostream& operator<<(std::ostream& out, const SimActor& actor);

private:
    UtlProperty<bool> active_ = true;
    SimProcess* pProcess_ = nullptr;
    // Kept in saved games; nothing reads it.
    std::uint32_t reserved_ = 1;
    double nextUpdateTime_ = 0.0;
    bool dead_ = false;
    bool background_ = false;
};
