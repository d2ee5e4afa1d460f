#pragma once
// The scenario actions on a wizard's spell book and on usable actors:
//   remove_from_portmanteau  actor {name CLASS race RACE} | ingredient NAME
//                            the wizard's portmanteau loses every ingredient of the name (an actor
//                            that is no wizard is left alone)
//   use_actor                actor {race RACE  class or name CLASS  [instance NAME]} | lock | unlock
//                            uses the immobile actor, or locks it against use, or unlocks it; the
//                            reference picks the first actor of the race of that class (and
//                            instance name)
// Saved after the base action: the actor pointer, then the ingredient (a string) or the mode (4
// raw bytes).

#include "simulation/action.hpp"
#include "world/observer.hpp"

#include "game/logic/scripting/actionframe.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;
class VLLogActor;
class VLLogImmobileActor;

class VLLogActionRemoveFromPortmanteau : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionRemoveFromPortmanteau(PerConstructor);
    ~VLLogActionRemoveFromPortmanteau() override;

    VLLogActor* actor() const { return held_.get(); }
    const string& ingredient() const { return ingredient_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogActionRemoveFromPortmanteau"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionRemoveFromPortmanteau& action);
    friend void perRead(PerIstream& in, VLLogActionRemoveFromPortmanteau& action);

protected:
    void perform() override;

private:
    VLLogActionRemoveFromPortmanteau(SimCondition* pCondition, bool enabled);

    vlscript::HeldActor held_{this};
    string ingredient_;
};

class VLLogActionUseActor : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    enum Mode : std::int32_t
    {
        USE = 0,
        LOCK = 1,
        UNLOCK = 2
    };

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionUseActor(PerConstructor);
    ~VLLogActionUseActor() override;

    VLLogActor* actor() const { return held_.get(); }
    Mode mode() const { return mode_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogActionUseActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionUseActor& action);
    friend void perRead(PerIstream& in, VLLogActionUseActor& action);

protected:
    void perform() override;

private:
    VLLogActionUseActor(SimCondition* pCondition, bool enabled);

    vlscript::HeldActor held_{this};
    Mode mode_ = USE;
};
