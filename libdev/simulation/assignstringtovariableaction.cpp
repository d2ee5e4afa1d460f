/*
 * Sets a scenario variable to a fixed text when the action's condition fires. parse reads both
 * keys and finds the variable once; the action keeps the pointer, so perform assigns without
 * searching by name.
 */
#include "simulation/assignstringtovariableaction.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"
#include "utility/parser.hpp"

#include <ostream>

SimAssignStringToVariableAction::SimAssignStringToVariableAction(SimCondition* pCondition, bool enabled,
                                                                 SimMetaVariable* pVariable, const string& text)
    : SimAction(pCondition, enabled), pVariable_(pVariable), text_(text)
{
}

SimAssignStringToVariableAction* SimAssignStringToVariableAction::parse(SimCondition* pCondition, bool enabled,
                                                                        UtlLineTokeniser& tokeniser)
{
    string variableName, text;
    UtilityParser parser(tokeniser, false);
    parser.addRequiredString("variable", &variableName);
    parser.addRequiredString("value", &text);
    parser.parse();
    // Both failures return before an action is built, so the condition gains no user from a
    // rejected block.
    if (!parser.allRequiredFound())
        return nullptr;
    SimMetaVariable* pVariable = simimpl::findVariable(variableName);
    return pVariable ? new SimAssignStringToVariableAction(pCondition, enabled, pVariable, text) : nullptr;
}

void SimAssignStringToVariableAction::perform()
{
    // parse makes no action without a variable; the pointer can be null only in an action made for
    // reading whose read has not succeeded.
    if (pVariable_)
        pVariable_->value(text_);
}

void SimAssignStringToVariableAction::print(std::ostream& out) const
{
    out << "SimAssignStringToVariableAction " << static_cast<const void*>(this) << '\n';
    SimAction::print(out);
    out << "Variable " << (pVariable_ ? pVariable_->name() : string()) << '\n' << "String " << text_ << '\n';
}

void perWrite(PerOstream& out, const SimAssignStringToVariableAction& action)
{
    out << static_cast<const SimAction&>(action) << static_cast<const SimMetaVariable*>(action.pVariable_)
        << action.text_;
}

void perRead(PerIstream& in, SimAssignStringToVariableAction& action)
{
    in >> static_cast<SimAction&>(action) >> action.pVariable_ >> action.text_;
    // A missing variable fails the whole read rather than leaving an action that does nothing. A
    // stream that has already failed is left as it is.
    if (!action.pVariable_ && !in.failed())
        in.fail("a text assignment without its variable");
}
