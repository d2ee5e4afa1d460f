#pragma once

// SimNotCondition: holds when another condition does not ("not" name other). It is one of the
// other condition's users.

#include "simulation/condition.hpp"

#include <iosfwd>

class UtlLineTokeniser;

class SimNotCondition : public SimCondition
{
public:
    using PerBase = SimCondition;

    ~SimNotCondition() override;
    // Null when the table has no condition of the third word's name.
    static SimNotCondition* parse(UtlLineTokeniser& tokeniser, const SimConditionTable& conditions);
    explicit SimNotCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

    double callbackInterval() override;
    void print(std::ostream& out) override;

    static const char* perClassName() { return "SimNotCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimNotCondition& condition);
    friend void perRead(PerIstream& in, SimNotCondition& condition);

protected:
    bool doIsSatisfied() override;

private:
    SimNotCondition(const string& keyName, SimCondition* pNegated);

    SimCondition* pNegated_ = nullptr;
};
