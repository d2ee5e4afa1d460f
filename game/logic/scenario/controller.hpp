#pragma once
// VLLogController: the SimActor of a race in the race's process, on a root entity of its own (id
// 768, outside the world's scene). It knows the race's number and type and holds the race's
// wizard, which it observes and forgets when the wizard is deleted, and an optional brain (owned).
// Without a brain its update asks to be called again after 2.0 s of simulation time.
//
// Saved under "VLLogController": the SimActor part, then a pointer to its "VLLogControllerImpl":
// the brain (declared "VLLogBrain", null when none), the wizard (declared "VLLogActor", null when
// none), the race and the race type as 4 raw bytes each. Main thread only.

#include "game/logic/scenario/enumerations.hpp"
#include "simulation/actor.hpp"

#include "game/data/race.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>

class VLLogActor;
class VLLogBrain;
class VLLogControllerImpl;
class VLLogProcess;

class VLLogController : public SimActor
{
public:
    using PerBase = SimActor;

    VLLogController(VLLogProcess* pProcess, VLLogRaceType type);
    // The implementation comes from reading.
    explicit VLLogController(PerConstructor);
    // Deletes the brain.
    ~VLLogController() override;

    // 2.0 without a brain, else the brain's answer.
    double update(const double& maxCPUTime, std::uint32_t) override;
    // Event 0 (the wizard going away) forgets the wizard and detaches.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // "Controller for race RACE_n <type> hasWizard 0|1 hasBrain 0|1", a new line, the brain's print.
    void print(std::ostream& out) const override;

    bool hasWizard() const;
    // Null when none.
    VLLogActor* wizard() const;
    // Observes the wizard in place of the one held; not null (clearWizard removes it).
    void setWizard(VLLogActor* pWizard);
    void clearWizard();

    bool hasBrain() const;
    VLLogBrain* brain() const;
    // Deletes the brain held.
    void setBrain(VLLogBrain* pBrain);

    VLPhysRace race() const;
    VLLogRaceType raceType() const;

    static const char* perClassName() { return "VLLogController"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogController& controller);
    friend void perRead(PerIstream& in, VLLogController& controller);

    // The common start and end lines with the implementation's address.
    friend std::ostream& operator<<(std::ostream& out, const VLLogController& controller);

private:
    VLLogControllerImpl* pImpl_;
};
