#pragma once

// SimCondition: what a scenario rule waits for. A condition tests itself, or its subconditions
// (all of them, or any), at most once per simulation time. It is shared: every action and parent
// condition that refers to it is one of its users, and the one that takes the last user away
// deletes it.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class PerIstream;
class PerOstream;

class SimCondition
{
public:
    enum Mode : std::int32_t
    {
        ANY = 0,
        ALL = 1
    };

    SimCondition(const SimCondition&) = delete;
    SimCondition& operator=(const SimCondition&) = delete;
    // Takes a user from each subcondition, deleting those left without one.
    virtual ~SimCondition();

    bool isSatisfied();
    const string& keyName() const { return keyName_; }

    void addUser() { ++users_; }
    void removeUser() { --users_; }
    std::uint32_t userCount() const { return users_; }
    // Takes a user away and deletes the condition when none is left.
    static void release(SimCondition* pCondition);

    // How long the condition would like to wait before it is asked again.
    virtual double callbackInterval() = 0;
    virtual void reset() {}
    // Evaluates the condition (isSatisfied).
    virtual void print(std::ostream& out);

    static const char* perClassName() { return "SimCondition"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const SimCondition& condition);
    friend void perRead(PerIstream& in, SimCondition& condition);

protected:
    // A condition of its own test.
    explicit SimCondition(const string& keyName);
    // Over subconditions, each of which gains a user.
    SimCondition(const string& keyName, const ctl_pvector<SimCondition>& subconditions, Mode mode);
    explicit SimCondition(PerConstructor) {}

    // The condition's own test, when it has no subconditions.
    virtual bool doIsSatisfied() = 0;

    const ctl_pvector<SimCondition>& subconditions() const { return subconditions_; }

private:
    string keyName_;
    ctl_pvector<SimCondition> subconditions_;
    std::int32_t mode_ = ALL;
    std::uint32_t users_ = 0;
    double lastEvaluationTime_ = -1.0;
    bool lastResult_ = false;
};

// The conditions a scenario script has defined so far, by key name.
using SimConditionTable = std::map<string, SimCondition*>;
