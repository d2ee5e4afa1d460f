#pragma once

// SimMetaVariableCondition: compares a scenario variable's number with a value ("test" name and a
// block of "variable", "operator" and "value").

#include "simulation/condition.hpp"

#include <iosfwd>

class UtlLineTokeniser;
#include "simulation/conditionoperator.hpp"

class SimMetaVariable;
class SimMetaVariableCondition : public SimCondition
{
public:
    using PerBase = SimCondition;

    // Null when a key is missing, no holder has the variable or the operator is no operator.
    static SimMetaVariableCondition* parse(UtlLineTokeniser& tokeniser);
    explicit SimMetaVariableCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

    double callbackInterval() override;
    void print(std::ostream& out) override;

    static const char* perClassName() { return "SimMetaVariableCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimMetaVariableCondition& condition);
    friend void perRead(PerIstream& in, SimMetaVariableCondition& condition);

protected:
    bool doIsSatisfied() override;

private:
    SimMetaVariableCondition(const string& keyName, SimMetaVariable* pVariable, SimConditionOperator op,
                             std::int32_t value);

    SimMetaVariable* pVariable_ = nullptr;
    SimConditionOperator operator_;
    std::int32_t value_ = 0;
};
