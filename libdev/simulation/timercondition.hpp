#pragma once

// SimTimerCondition: holds from a simulation time on ("timer" name seconds). A reset, made each
// time an action that it guards is enabled, moves that time to the time of the reset plus the
// time first set.

#include "simulation/condition.hpp"

#include <iosfwd>

class UtlLineTokeniser;

class SimTimerCondition : public SimCondition
{
public:
    using PerBase = SimCondition;

    static SimTimerCondition* parse(UtlLineTokeniser& tokeniser);
    void reset() override;
    double fireAtTime() const { return fireAtTime_; }
    explicit SimTimerCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

    double callbackInterval() override;
    void print(std::ostream& out) override;

    static const char* perClassName() { return "SimTimerCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimTimerCondition& condition);
    friend void perRead(PerIstream& in, SimTimerCondition& condition);

protected:
    bool doIsSatisfied() override;

private:
    SimTimerCondition(const string& keyName, double fireAtTime);

    double fireAtTime_ = 0.0;
    double originalFireAtTime_ = 0.0;
};
