/*
 * Tests a scenario variable against a fixed number. parse reads the block, looks the variable up
 * among the registered holders and builds the condition only when all parts are good;
 * doIsSatisfied then reads the variable afresh at each test, so changes made by actions count at
 * once. The condition points to the variable without owning it, so the variable must outlive it.
 */
#include "simulation/metavariablecondition.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimMetaVariableCondition::SimMetaVariableCondition(const string& keyName, SimMetaVariable* pVariable,
                                                   SimConditionOperator op, std::int32_t value)
    : SimCondition(keyName), pVariable_(pVariable), operator_(op), value_(value)
{
}

SimMetaVariableCondition* SimMetaVariableCondition::parse(UtlLineTokeniser& tokeniser)
{
    // Taken first, because readVariableItems reads on through the same tokeniser.
    const string keyName = simimpl::word(tokeniser, 1);
    string variableName, operatorWord;
    std::int32_t value = 0;
    if (!simimpl::readVariableItems(tokeniser, &variableName, &operatorWord, &value))
        return nullptr;
    SimMetaVariable* pVariable = simimpl::findVariable(variableName);
    const SimConditionOperator::Code code = SimConditionOperator::parse(operatorWord);
    // Both checks come before the allocation, so a refused block leaves nothing to free.
    if (!pVariable || code == SimConditionOperator::NONE)
        return nullptr;
    auto* pCondition = new SimMetaVariableCondition(keyName, pVariable, SimConditionOperator(code), value);
    std::ostringstream text;
    pCondition->print(text);
    // print has already ended its line, so this leaves a blank line in the report.
    text << '\n';
    simimpl::inform(text);
    return pCondition;
}

double SimMetaVariableCondition::callbackInterval()
{
    return 0.87;
}

bool SimMetaVariableCondition::doIsSatisfied()
{
    // Without a variable the test is false whatever the operator, even for "not equal".
    return pVariable_ && operator_.evaluate(pVariable_->value(), value_);
}

void SimMetaVariableCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "SimMetaVariableCondition ";
    if (pVariable_)
        out << *pVariable_;
    out << ' ' << operator_ << ' ' << value_ << '\n';
}

void perWrite(PerOstream& out, const SimMetaVariableCondition& condition)
{
    out << static_cast<const SimCondition&>(condition) << static_cast<const SimMetaVariable*>(condition.pVariable_)
        << condition.operator_ << condition.value_;
}

void perRead(PerIstream& in, SimMetaVariableCondition& condition)
{
    in >> static_cast<SimCondition&>(condition) >> condition.pVariable_ >> condition.operator_ >> condition.value_;
    // An earlier failure keeps its own message. The condition stays usable without its variable:
    // it does not hold, and print leaves the variable out.
    if (!condition.pVariable_ && !in.failed())
        in.fail("a variable test without its variable");
}
