#pragma once
// The scenario conditions on one actor's health and one wizard's mana:
//   actor_health NAME { actor {name CLASS race RACE} | number N | operator OP | dead | attacked | damaged }
//       HP (the default): the actor's hit points compared with the number; DEAD: no actor held
//       (it was deleted, or none was found); ATTACKED and DAMAGED: the actor has taken damage
//   wizard_mana NAME { wizard {name CLASS race RACE} | number N | operator OP }
//       the wizard's mana, truncated, compared with the number; never for another actor
// A reference that does not resolve makes no condition. Actors are watched while held. The
// operator is the kernel's (0, no operator, always holds); numbers are read as atol reads them.
//
// Saved after the base condition: the actor pointer, the number as an int, the operator, and for
// the health condition the check-for code as 4 raw bytes.

#include "simulation/condition.hpp"
#include "simulation/conditionoperator.hpp"
#include "world/observer.hpp"

#include "game/logic/scripting/actionframe.hpp"

#include <cstdint>
#include <iosfwd>

class UtlLineTokeniser;
class VLLogActor;

class VLLogActorHealthCondition : public SimCondition, public W4dObserver
{
public:
    using PerBase = SimCondition;

    enum CheckFor : std::int32_t
    {
        HP = 1,
        DEAD = 2,
        ATTACKED = 3,
        DAMAGED = 4
    };

    static SimCondition* parse(UtlLineTokeniser& tokeniser);
    explicit VLLogActorHealthCondition(PerConstructor);
    ~VLLogActorHealthCondition() override;

    VLLogActor* actor() const { return held_.get(); }
    CheckFor checkFor() const { return checkFor_; }
    std::int32_t amount() const { return amount_; }

    double callbackInterval() override { return 0.45; }
    void print(std::ostream& out) override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogActorHealthCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActorHealthCondition& condition);
    friend void perRead(PerIstream& in, VLLogActorHealthCondition& condition);

protected:
    bool doIsSatisfied() override;

private:
    explicit VLLogActorHealthCondition(const string& name);

    vlscript::HeldActor held_{this};
    CheckFor checkFor_ = HP;
    std::int32_t amount_ = -1;
    SimConditionOperator operator_;
};

class VLLogWizardManaCondition : public SimCondition, public W4dObserver
{
public:
    using PerBase = SimCondition;

    static SimCondition* parse(UtlLineTokeniser& tokeniser);
    explicit VLLogWizardManaCondition(PerConstructor);
    ~VLLogWizardManaCondition() override;

    VLLogActor* wizard() const { return held_.get(); }

    double callbackInterval() override { return 1.15; }
    void print(std::ostream& out) override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogWizardManaCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogWizardManaCondition& condition);
    friend void perRead(PerIstream& in, VLLogWizardManaCondition& condition);

protected:
    bool doIsSatisfied() override;

private:
    explicit VLLogWizardManaCondition(const string& name);

    vlscript::HeldActor held_{this};
    std::int32_t amount_ = -1;
    SimConditionOperator operator_;
};

namespace vlscript
{
// The second word as atol reads it (0 without one), clamped into 32 bits.
std::int32_t integerAt(const Tokens& tokens, std::size_t index);
// The report of a new condition: its print and a line end.
void reportCondition(SimCondition& condition);
} // namespace vlscript
