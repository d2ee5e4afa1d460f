/*
 * Evaluates conditions, counts their users and compares numbers by operator code. isSatisfied
 * combines the subconditions or asks the derived class's doIsSatisfied, and keeps the answer for
 * the current simulation time. Parents add themselves as users of their subconditions when built
 * or read and release them when destroyed, so a shared condition lives until its last user goes.
 */
#include "simulation/condition.hpp"
#include "simulation/conditionoperator.hpp"

#include "simulation/impl/modepvector.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"

#include <ostream>

SimCondition::SimCondition(const string& keyName) : keyName_(keyName) {}

SimCondition::SimCondition(const string& keyName, const ctl_pvector<SimCondition>& subconditions, Mode mode)
    : keyName_(keyName), subconditions_(subconditions), mode_(mode)
{
    // A condition listed twice gains two users, which matches the destructor releasing it once per
    // entry.
    for (SimCondition* pCondition : subconditions_)
        pCondition->addUser();
}

SimCondition::~SimCondition()
{
    for (SimCondition* pCondition : subconditions_)
        release(pCondition);
}

// The pointer may be dangling afterwards, so the caller must not use it again without holding
// another user.
void SimCondition::release(SimCondition* pCondition)
{
    if (!pCondition)
        return;
    pCondition->removeUser();
    if (pCondition->userCount() == 0)
        delete pCondition;
}

bool SimCondition::isSatisfied()
{
    const double now = SimManager::instance().simTime().time();
    // Asked twice at time 12.0, the condition is tested once and the second call returns the
    // stored result, even if a variable has changed in between. The initial -1.0 matches no time
    // from 0 up, so the first call does test.
    if (now == lastEvaluationTime_)
        return lastResult_;
    bool result;
    if (!subconditions_.empty() && mode_ == ALL)
    {
        // Every subcondition is asked, so that each cache is up to date.
        result = true;
        for (SimCondition* pCondition : subconditions_)
            if (!pCondition->isSatisfied())
                result = false;
    }
    else if (!subconditions_.empty() && mode_ == ANY)
    {
        // Here too the loop does not stop at the first success, so the later subconditions are
        // also evaluated for this time.
        result = false;
        for (SimCondition* pCondition : subconditions_)
            if (pCondition->isSatisfied())
                result = true;
    }
    else
        result = doIsSatisfied();
    lastEvaluationTime_ = now;
    lastResult_ = result;
    return result;
}

void SimCondition::print(std::ostream& out)
{
    // The number after "actions" is the user count, which includes parent conditions as well as
    // actions.
    out << "SimCondition " << keyName_ << ": true? " << isSatisfied() << ' ' << static_cast<const void*>(this)
        << " actions " << users_ << '\n';
    for (SimCondition* pCondition : subconditions_)
    {
        out << "  Subcondition ";
        pCondition->print(out);
    }
}

void perWrite(PerOstream& out, const SimCondition& condition)
{
    out << condition.keyName_ << condition.subconditions_;
    perWriteRaw(out, condition.mode_);
    out << condition.users_ << condition.lastEvaluationTime_ << condition.lastResult_;
}

void perRead(PerIstream& in, SimCondition& condition)
{
    // The users are those that the item reads (each counts itself in as it reads this condition),
    // not the number the file gives; a subcondition left out is not listed.
    condition.users_ = 0;
    in >> condition.keyName_;
    simimpl::readPvector(in, condition.subconditions_, PerPointerMode::COUNTED);
    // Users are added only after the list is read, because reading a subcondition sets its own
    // count to 0 and would wipe out one added earlier.
    for (SimCondition* pSubcondition : condition.subconditions_)
        pSubcondition->addUser();
    perReadRaw(in, condition.mode_);
    // Read only to move past the saved count; the value is dropped.
    std::uint32_t savedUsers = 0;
    in >> savedUsers >> condition.lastEvaluationTime_ >> condition.lastResult_;
}

SimConditionOperator::Code SimConditionOperator::parse(const string& token)
{
    if (token == "<")
        return LESS;
    if (token == ">")
        return GREATER;
    if (token == "==" || token == "=")
        return EQUAL;
    if (token == "!=")
        return NOT_EQUAL;
    if (token == "<=")
        return LESS_OR_EQUAL;
    if (token == ">=")
        return GREATER_OR_EQUAL;
    return NONE;
}

bool SimConditionOperator::evaluate(std::int32_t left, std::int32_t right) const
{
    switch (code_.value())
    {
    case NONE:
        // Without an operator the comparison places no restriction, whatever the two numbers are.
        return true;
    case LESS:
        return left < right;
    case GREATER:
        return left > right;
    case EQUAL:
        return left == right;
    case NOT_EQUAL:
        return left != right;
    case LESS_OR_EQUAL:
        return left <= right;
    case GREATER_OR_EQUAL:
        return left >= right;
    }
    // Reached by a code outside the list, which a stream can bring in: 7, for example, gives
    // false.
    return false;
}

void perWrite(PerOstream& out, const SimConditionOperator& op)
{
    out << op.code_;
}

void perRead(PerIstream& in, SimConditionOperator& op)
{
    in >> op.code_;
}

std::ostream& operator<<(std::ostream& out, const SimConditionOperator& op)
{
    return out << "SimConditionOperator " << static_cast<std::int32_t>(op.code_.value());
}
