/*
 * Implements a condition that starts to hold when the simulation time reaches a stored time and
 * holds from then on. Parsing turns the script's seconds into an absolute time by adding the
 * current time, and the test and the callback interval both compare that stored time with the
 * clock.
 */
#include "simulation/timercondition.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimTimerCondition::SimTimerCondition(const string& keyName, double fireAtTime)
    : SimCondition(keyName), fireAtTime_(fireAtTime), originalFireAtTime_(fireAtTime)
{
}

SimTimerCondition* SimTimerCondition::parse(UtlLineTokeniser& tokeniser)
{
    const double seconds = simimpl::leadingDecimal(simimpl::word(tokeniser, 2));
    auto* pCondition = new SimTimerCondition(simimpl::word(tokeniser, 1), simimpl::now() + seconds);
    std::ostringstream text;
    text << "Added: Timer condition " << pCondition->keyName() << " to fire at " << pCondition->fireAtTime_ << '\n';
    simimpl::inform(text);
    return pCondition;
}

double SimTimerCondition::callbackInterval()
{
    // The time left until firing: 2 at time 3 for a fire time of 5, and negative once that time
    // has passed.
    return fireAtTime_ - simimpl::now();
}

bool SimTimerCondition::doIsSatisfied()
{
    return simimpl::now() >= fireAtTime_;
}

void SimTimerCondition::reset()
{
    fireAtTime_ = simimpl::now() + originalFireAtTime_;
}

void SimTimerCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "SimTimerCondition " << static_cast<const void*>(this) << " start\n"
        << " fireAtTime_ " << fireAtTime_ << " originalFireAtTime_ " << originalFireAtTime_ << '\n';
}

void perWrite(PerOstream& out, const SimTimerCondition& condition)
{
    // The base part goes first, then the two times; perRead takes them in the same order.
    out << static_cast<const SimCondition&>(condition) << condition.fireAtTime_ << condition.originalFireAtTime_;
}

void perRead(PerIstream& in, SimTimerCondition& condition)
{
    in >> static_cast<SimCondition&>(condition) >> condition.fireAtTime_ >> condition.originalFireAtTime_;
}
