#pragma once

// SimAnyAllCondition: holds when all (or any) of its subconditions hold ("all" or "any" name,
// then condition names); without subconditions it never holds.

#include "simulation/condition.hpp"

#include <iosfwd>

class UtlLineTokeniser;

class SimAnyAllCondition : public SimCondition
{
public:
    using PerBase = SimCondition;

    // Names the table does not have are passed over.
    static SimAnyAllCondition* parse(UtlLineTokeniser& tokeniser, const SimConditionTable& conditions, Mode mode);
    explicit SimAnyAllCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

    double callbackInterval() override;
    void print(std::ostream& out) override;

    static const char* perClassName() { return "SimAnyAllCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimAnyAllCondition& condition);
    friend void perRead(PerIstream& in, SimAnyAllCondition& condition);

protected:
    bool doIsSatisfied() override;

private:
    SimAnyAllCondition(const string& keyName, const ctl_pvector<SimCondition>& subconditions, Mode mode)
        : SimCondition(keyName, subconditions, mode)
    {
    }
};
