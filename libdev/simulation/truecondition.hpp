/*
 * Declares a condition without data of its own: it overrides the test, the callback interval and
 * the printing, and leaves name and stored state to the base class. The persistence members let it
 * be saved and made again as its own type.
 */
#pragma once

// SimTrueCondition: always holds ("true" name).

#include "simulation/condition.hpp"

#include <iosfwd>

class UtlLineTokeniser;

class SimTrueCondition : public SimCondition
{
public:
    using PerBase = SimCondition;

    explicit SimTrueCondition(const string& keyName) : SimCondition(keyName) {}
    // "true" name
    static SimTrueCondition* parse(UtlLineTokeniser& tokeniser);
    explicit SimTrueCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

    double callbackInterval() override;
    void print(std::ostream& out) override;

    static const char* perClassName() { return "SimTrueCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    // Taken in this class, so it is the address of the whole object even when asked through a base
    // reference.
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimTrueCondition& condition);
    friend void perRead(PerIstream& in, SimTrueCondition& condition);

protected:
    bool doIsSatisfied() override;

};
