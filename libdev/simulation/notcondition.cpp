/*
 * Inverts another condition and keeps that condition in use for as long as the inverse lives. The
 * constructor and perRead each add one use, and the destructor gives it back through release, so
 * the two must stay paired.
 */
#include "simulation/notcondition.hpp"

#include "simulation/impl/scripttext.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

SimNotCondition::SimNotCondition(const string& keyName, SimCondition* pNegated)
    : SimCondition(keyName), pNegated_(pNegated)
{
    // Needs a non-null condition; parse makes sure of that before it calls the constructor.
    pNegated_->addUser();
}

SimNotCondition::~SimNotCondition()
{
    SimCondition::release(pNegated_);
}

SimNotCondition* SimNotCondition::parse(UtlLineTokeniser& tokeniser, const SimConditionTable& conditions)
{
    // A condition that the script has not defined cannot be negated.
    const auto entry = conditions.find(simimpl::word(tokeniser, 2));
    // A name listed with a null condition is refused like an unknown name.
    if (entry == conditions.end() || !entry->second)
        return nullptr;
    // Word 1 is the new name and word 2 the condition negated: "not quiet alarm" makes quiet hold
    // while alarm does not.
    auto* pCondition = new SimNotCondition(simimpl::word(tokeniser, 1), entry->second);
    std::ostringstream text;
    text << "Added: 'Not' condition " << pCondition->keyName() << " which is not " << entry->second->keyName()
         << '\n';
    simimpl::inform(text);
    return pCondition;
}

double SimNotCondition::callbackInterval()
{
    return 1.54;
}

bool SimNotCondition::doIsSatisfied()
{
    // With nothing to negate the result is false, not true, so a damaged rule does not fire
    // through this condition.
    return pNegated_ && !pNegated_->isSatisfied();
}

void SimNotCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "SimNotCondition " << static_cast<const void*>(this) << " start\n";
}

void perWrite(PerOstream& out, const SimNotCondition& condition)
{
    out << static_cast<const SimCondition&>(condition) << static_cast<const SimCondition*>(condition.pNegated_);
}

void perRead(PerIstream& in, SimNotCondition& condition)
{
    in >> static_cast<SimCondition&>(condition);
    perReadCountedPointer(in, condition.pNegated_);
    // Counts this condition as a user, as the constructor does, to match the release in the
    // destructor.
    if (condition.pNegated_)
        condition.pNegated_->addUser();
    // A damaged file may give no condition to negate: the condition then never holds.
    if (!condition.pNegated_ && !in.failed())
        in.fail("a 'not' condition without the condition it negates");
}
