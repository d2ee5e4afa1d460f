/*
 * Switches actions on or off by name: perform hands the name to the simulation manager, which
 * passes it to its conditions manager. One class serves both directions, which parse settles once
 * in disable_ from the first word of the line.
 */
#include "simulation/enableactionaction.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimEnableActionAction::SimEnableActionAction(SimCondition* pCondition, bool enabled, const string& actionName,
                                             bool disable)
    : SimAction(pCondition, enabled), actionConditionKeyName_(actionName), disable_(disable)
{
}

SimEnableActionAction* SimEnableActionAction::parse(SimCondition* pCondition, bool enabled,
                                                    UtlLineTokeniser& tokeniser)
{
    // Word 3 is the action's name and word 0 the keyword; a line of three words gives an empty
    // name, as word returns an empty string past the end.
    return new SimEnableActionAction(pCondition, enabled, simimpl::word(tokeniser, 3),
                                     simimpl::word(tokeniser, 0) == "disable_action");
}

void SimEnableActionAction::perform()
{
    if (disable_)
        SimManager::instance().disableAction(actionConditionKeyName_);
    else
        SimManager::instance().enableAction(actionConditionKeyName_);
}

void SimEnableActionAction::print(std::ostream& out) const
{
    SimAction::print(out);
    out << "actionConditionKeyName_ " << actionConditionKeyName_ << '\n';
}

void perWrite(PerOstream& out, const SimEnableActionAction& action)
{
    // The base part goes first; perRead must take the fields in this same order.
    out << static_cast<const SimAction&>(action) << action.actionConditionKeyName_ << action.disable_;
}

void perRead(PerIstream& in, SimEnableActionAction& action)
{
    in >> static_cast<SimAction&>(action) >> action.actionConditionKeyName_ >> action.disable_;
}
