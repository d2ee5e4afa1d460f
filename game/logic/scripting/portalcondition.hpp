#pragma once
// VLLogActorLeftViaPortalCondition ("actor_left_via_portal"): holds once the named actor has
// left the battle through the named entry/exit portal, and from then on:
//   actor_left_via_portal NAME      (exactly two words)
//   {                               (alone on its line)
//     portal_name PORTAL
//     actor_name CLASS
//     actor_race_name RACE
//   }
// A missing attribute, an unknown portal, race or actor is reported and makes no condition. An
// actor that dies first is dropped: the condition then never holds.
//
// Saved after the base condition: the portal and the actor pointers, and the flag.

#include "game/logic/scenario/scenarioimpl.hpp"
#include "simulation/condition.hpp"
#include "world/observer.hpp"

#include "game/logic/scripting/actionframe.hpp"

#include <cstdint>
#include <iosfwd>

class UtlLineTokeniser;
class VLLogActor;
class VLLogEntryExitPortal;

class VLLogActorLeftViaPortalCondition : public SimCondition, public W4dObserver, public VLLogScenarioActorObserver
{
public:
    using PerBase = SimCondition;

    static constexpr const char* keyword() { return "actor_left_via_portal"; }
    static SimCondition* parse(UtlLineTokeniser& tokeniser);
    explicit VLLogActorLeftViaPortalCondition(PerConstructor);
    // Leaves the scenario's actor observers.
    ~VLLogActorLeftViaPortalCondition() override;

    VLLogEntryExitPortal* portal() const { return pPortal_; }
    VLLogActor* actor() const { return held_.get(); }
    bool hasLeft() const { return left_; }

    double callbackInterval() override { return 1.0; }
    // Its own text alone.
    void print(std::ostream& out) override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    void actorAdded(VLLogActor*) override {}
    void actorRemoved(VLLogActor*) override {}
    void actorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds) override;

    static const char* perClassName() { return "VLLogActorLeftViaPortalCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActorLeftViaPortalCondition& condition);
    friend void perRead(PerIstream& in, VLLogActorLeftViaPortalCondition& condition);

protected:
    bool doIsSatisfied() override { return left_; }

private:
    explicit VLLogActorLeftViaPortalCondition(const string& name);
    void listen();

    VLLogEntryExitPortal* pPortal_ = nullptr;
    vlscript::HeldActor held_{this};
    bool left_ = false;
    bool listening_ = false;
};
