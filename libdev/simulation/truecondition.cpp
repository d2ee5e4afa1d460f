/*
 * Implements a condition that holds at every test and adds no saved state to its base. Parsing
 * makes it from the name in the script and reports it with its own print output.
 */
#include "simulation/truecondition.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimTrueCondition* SimTrueCondition::parse(UtlLineTokeniser& tokeniser)
{
    auto* pCondition = new SimTrueCondition(simimpl::word(tokeniser, 1));
    std::ostringstream text;
    pCondition->print(text);
    text << '\n';
    simimpl::inform(text);
    return pCondition;
}

double SimTrueCondition::callbackInterval()
{
    return 0.1;
}

bool SimTrueCondition::doIsSatisfied()
{
    return true;
}

void SimTrueCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "SimTrueCondition ";
}

void perWrite(PerOstream& out, const SimTrueCondition& condition)
{
    // The base part is the whole record, so perRead must read just that.
    out << static_cast<const SimCondition&>(condition);
}

void perRead(PerIstream& in, SimTrueCondition& condition)
{
    in >> static_cast<SimCondition&>(condition);
}
