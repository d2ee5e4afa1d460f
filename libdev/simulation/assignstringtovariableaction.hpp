#pragma once

// SimAssignStringToVariableAction: sets a scenario variable from a text ("assign_string_to_variable"
// and a block with the required keys "variable" and "value").

#include "simulation/action.hpp"

#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;

class SimMetaVariable;
class SimAssignStringToVariableAction : public SimAction
{
public:
    using PerBase = SimAction;

    // Null when a key is missing or no holder has the variable.
    static SimAssignStringToVariableAction* parse(SimCondition* pCondition, bool enabled,
                                                  UtlLineTokeniser& tokeniser);
    static const char* keyword() { return "assign_string_to_variable"; }
    explicit SimAssignStringToVariableAction(PerConstructor) : SimAction(PerConstructor{}) {}

    void print(std::ostream& out) const override;

    static const char* perClassName() { return "SimAssignStringToVariableAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimAssignStringToVariableAction& action);
    friend void perRead(PerIstream& in, SimAssignStringToVariableAction& action);

protected:
    void perform() override;

private:
    SimAssignStringToVariableAction(SimCondition* pCondition, bool enabled, SimMetaVariable* pVariable,
                                    const string& text);

    SimMetaVariable* pVariable_ = nullptr;
    string text_;
};
