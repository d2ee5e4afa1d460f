/*
 * Joins a rule's condition to one owned actuator, which parse or perRead supplies and perform
 * applies.
 */
#pragma once

// SimModifyMetaVariableAction: applies its actuator to a scenario variable ("modify_variable" and
// the actuator's block).

#include "simulation/action.hpp"

#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;

// Only declared here, so the destructor that deletes the actuator is defined in the source file,
// where the type is complete.
class SimModifyMetaVariableActuator;
class SimModifyMetaVariableAction : public SimAction
{
public:
    using PerBase = SimAction;

    ~SimModifyMetaVariableAction() override;
    // Null when the block gives no actuator.
    static SimModifyMetaVariableAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    // Leaves the actuator null until perRead fills it.
    explicit SimModifyMetaVariableAction(PerConstructor) : SimAction(PerConstructor{}) {}

    void print(std::ostream& out) const override;

    static const char* perClassName() { return "SimModifyMetaVariableAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimModifyMetaVariableAction& action);
    friend void perRead(PerIstream& in, SimModifyMetaVariableAction& action);

protected:
    void perform() override;

private:
    // Private, so that new actions come from parse, which passes a non-null actuator.
    SimModifyMetaVariableAction(SimCondition* pCondition, bool enabled, SimModifyMetaVariableActuator* pActuator);

    // Owned, and deleted by the destructor.
    SimModifyMetaVariableActuator* pActuator_ = nullptr;
};
