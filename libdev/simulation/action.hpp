#pragma once

// SimAction: what a scenario rule does once its condition holds. An action is named after its
// condition's key name; it is enabled and disabled by that name and, unless it remains even if
// fired, deleted by the conditions manager once performed.

#include "containers/string.hpp"
#include "persistence/constructor.hpp"
#include "utility/property.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
class SimCondition;

class SimAction
{
public:
    enum WinCheatMode : std::int32_t
    {
        NO_WIN_CHEAT = 0,
        DISABLE_WHEN_WIN_CHEAT = 1,
        FIRE_WHEN_WIN_CHEAT = 2
    };

    SimAction(const SimAction&) = delete;
    SimAction& operator=(const SimAction&) = delete;
    // Takes a user from the condition, deleting it when none is left.
    virtual ~SimAction();

    // Performs the action when it is enabled and its condition holds.
    bool checkAndPerform();
    bool isEnabled() const { return enabled_; }
    // Enabling resets the condition and makes the next cycle check every action.
    void setEnabled(bool enabled);
    const string& name() const { return name_; }
    SimCondition& condition() const { return *pCondition_; }
    double nextCallbackTime() const { return nextCallbackTime_; }

    bool remainsEvenIfFired() const { return remainsEvenIfFired_; }
    void remainsEvenIfFired(bool remains) { remainsEvenIfFired_ = remains; }
    WinCheatMode winCheatMode() const { return winCheatMode_; }
    void winCheatMode(WinCheatMode mode) { winCheatMode_ = mode; }

    virtual void print(std::ostream& out) const;

    static const char* perClassName() { return "SimAction"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const SimAction& action);
    friend void perRead(PerIstream& in, SimAction& action);

protected:
    // The action becomes one of the condition's users.
    SimAction(SimCondition* pCondition, bool enabled);
    explicit SimAction(PerConstructor) {}

    virtual void perform() = 0;
    virtual void onEnable() {}

private:
    UtlProperty<bool> remainsEvenIfFired_ = false;
    UtlProperty<WinCheatMode> winCheatMode_ = NO_WIN_CHEAT;
    string name_;
    SimCondition* pCondition_ = nullptr;
    double nextCallbackTime_ = 0.0;
    bool enabled_ = false;
};
