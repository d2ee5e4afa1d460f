/*
 * Builds a condition that combines others already defined in the script. parse looks up the named
 * conditions and hands them with the mode to SimCondition, whose isSatisfied does the combining;
 * this class's own test answers only for an empty list.
 */
#include "simulation/anyallcondition.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimAnyAllCondition* SimAnyAllCondition::parse(UtlLineTokeniser& tokeniser, const SimConditionTable& conditions,
                                              Mode mode)
{
    ctl_pvector<SimCondition> subconditions;
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    // Token 1 is the new condition's name, so the subconditions start at token 2: in "all both a
    // b", "both" is the name and a and b are looked up.
    for (std::size_t i = 2; i < tokens.size(); ++i)
    {
        const auto entry = conditions.find(tokens[i]);
        if (entry != conditions.end() && entry->second)
            subconditions.push_back(entry->second);
    }
    // Each subcondition gains a user here, while the new condition starts with none until an
    // action or parent takes it.
    auto* pCondition = new SimAnyAllCondition(simimpl::word(tokeniser, 1), subconditions, mode);
    std::ostringstream text;
    text << (mode == ALL ? "Added: 'All' condition detected. subconditions "
                         : "Added: 'Any' condition detected. subconditions ");
    for (const SimCondition* pSubcondition : subconditions)
        text << pSubcondition->keyName() << ' ';
    text << '\n';
    simimpl::inform(text);
    return pCondition;
}

double SimAnyAllCondition::callbackInterval()
{
    return 2.1;
}

// Reached only without subconditions.
bool SimAnyAllCondition::doIsSatisfied()
{
    return false;
}

void SimAnyAllCondition::print(std::ostream& out)
{
    out << "SimAnyAllCondition ";
    SimCondition::print(out);
}

void perWrite(PerOstream& out, const SimAnyAllCondition& condition)
{
    out << static_cast<const SimCondition&>(condition);
}

void perRead(PerIstream& in, SimAnyAllCondition& condition)
{
    in >> static_cast<SimCondition&>(condition);
}
