#pragma once
// The state machine of a computer wizard: the wander state, always present and the default, and
// the race's AI profile's recuperate, hunt enemy and mana crisis states, in that order. Each AI
// step rebuilds the states when the race's profile changed, leaves a finished state for the
// wander state, chooses a new state where the current one allows, and lets the current state
// think. The wizard owns its machine, makes it at its first AI step and deletes it when the race's
// profile is set anew.
//
// A choice draws from one generator shared by every machine, seeded through the recorder on first
// use. Not saved. Main thread only, inside the wizard's update.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <vector>

class VLLogAIStateI;
class VLLogWizard;
class VLPhysAIProfile;
class MexBasicRandom;

class VLLogWizardAIStateMachine
{
public:
    // Room for 4 states, then setProfile. A null profile leaves the wizard wandering.
    VLLogWizardAIStateMachine(VLLogWizard& wizard, const VLPhysAIProfile* pProfile, const string& aiStateName);
    ~VLLogWizardAIStateMachine();
    VLLogWizardAIStateMachine(const VLLogWizardAIStateMachine&) = delete;
    VLLogWizardAIStateMachine& operator=(const VLLogWizardAIStateMachine&) = delete;

    // The profile's states other than the wander state are made anew; the wander state is made
    // once (its minimum mana ratio from the profile's wander state) and becomes current.
    void setProfile(const VLPhysAIProfile* pProfile);

    // One AI step.
    void step();

    bool enforcesMinimumManaRatio() const;
    double minimumManaRatio() const;
    bool allowsWizardToMove() const;

    VLLogWizard& wizard() const { return *pWizard_; }
    VLLogAIStateI& currentState() const { return *pCurrentState_; }
    VLLogAIStateI& wanderState() const { return *pWanderState_; }
    // The profile's other states, in kind order.
    std::size_t nStates() const { return states_.size(); }
    VLLogAIStateI& state(std::size_t index) const { return *states_.at(index); }
    const VLPhysAIProfile* profile() const { return pProfile_; }
    const string& aiStateName() const { return aiStateName_; }

    // The generator of the state choices.
    static MexBasicRandom& random();
    static void seedRandom(int seed);

    // "AI FSM : (id <id>) : profile <profile>", a line end, "Active state " and the state.
    friend std::ostream& operator<<(std::ostream& out, const VLLogWizardAIStateMachine& machine);

private:
    void leaveIfFinished();
    void chooseState();

    VLLogWizard* pWizard_;
    VLLogAIStateI* pCurrentState_ = nullptr;
    std::unique_ptr<VLLogAIStateI> pWanderState_;
    std::vector<std::unique_ptr<VLLogAIStateI>> states_;
    const VLPhysAIProfile* pProfile_ = nullptr;
    string aiStateName_;
};
