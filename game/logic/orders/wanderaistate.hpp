#pragma once
// VLLogWanderAIState: the computer wizard's default state. An idle wizard fetches what lies near
// it, then goes to the centre of one of the safe zones its race knows, drawn at random (a wizard
// on a place of power only after summoning a creature to hold it). It may move by itself.
//
// The zone draw comes from one generator of the wander states, shared by every wizard and seeded
// (through the recorder) on first use; it is not saved.

#include "game/logic/orders/wizardaistate.hpp"

#include <iosfwd>

class MexBasicRandom;

class VLLogWanderAIState : public VLLogAIStateI
{
public:
    VLLogWanderAIState(VLLogWizard& wizard, const string& aiStateName);

    bool allowsWizardToMove() const override { return true; }
    bool isDefault() const override { return true; }
    // "Wander.", a line end, the base print.
    void print(std::ostream& out) const override;

    // The wander states' zone draw.
    static MexBasicRandom& random();

protected:
    void doThink() override;
};
