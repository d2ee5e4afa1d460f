#pragma once

// SimEnableActionAction: enables or disables every action of a name ("enable_action" or
// "disable_action", two words, then the name), itself included when the names agree.

#include "simulation/action.hpp"

#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;

class SimEnableActionAction : public SimAction
{
public:
    using PerBase = SimAction;

    static SimEnableActionAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit SimEnableActionAction(PerConstructor) : SimAction(PerConstructor{}) {}

    void print(std::ostream& out) const override;

    static const char* perClassName() { return "SimEnableActionAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimEnableActionAction& action);
    friend void perRead(PerIstream& in, SimEnableActionAction& action);

protected:
    void perform() override;

private:
    SimEnableActionAction(SimCondition* pCondition, bool enabled, const string& actionName, bool disable);

    string actionConditionKeyName_;
    bool disable_ = false;
};
