#pragma once
// One behaviour state of a computer wizard's AI profile: the conditions under which the state
// machine enters it, leaves it, or leaves it early, and the least mana ratio it keeps.
//     state <wander|recuperate|hunt_enemy|mana_crisis>
//     {
//     start_conditions
//     {
//     mana_ratio > 0.5          (three items: attribute, "<" or ">", value)
//     }
//     termination_conditions    (a list as above)
//     early_termination_requirements
//     minimum_mana_ratio 0.1
//     }

#include "containers/vector.hpp"
#include "game/data/aicondition.hpp"

#include <iosfwd>

class UtlLineTokeniser;
class VLPhysAIStateDefinitionImpl;

class VLPhysAIStateDefinition
{
public:
    using Conditions = ctl_vector<VLPhysAICondition>;

    // The state kind (VLPhysAIProfile::ValidState), empty lists, minimum mana ratio 0.1.
    explicit VLPhysAIStateDefinition(int stateKind);
    ~VLPhysAIStateDefinition();

    VLPhysAIStateDefinition(const VLPhysAIStateDefinition&) = delete;
    VLPhysAIStateDefinition& operator=(const VLPhysAIStateDefinition&) = delete;

    // Reads the block of the "state" line that is current; leaves the tokeniser on its "}".
    void read(UtlLineTokeniser& tokeniser);

    int stateKind() const;
    const Conditions& startConditions() const;
    const Conditions& terminationConditions() const;
    const Conditions& earlyTerminationRequirements() const;
    double minimumManaRatio() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysAIStateDefinition& definition);

private:
    VLPhysAIStateDefinitionImpl* pImpl_;
};
