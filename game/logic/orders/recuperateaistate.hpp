#pragma once
// VLLogRecuperateAIState: the wounded computer wizard eats food it carries (one a step), fetches
// food, summons help while it is outmatched or below a quarter of its health (up to the game's
// difficulty + 2 summons a step), and with a teleport spell jumps to a free place inside the
// level's inner area (15 % to 85 % of each length). It does not move by itself.
//
// The escape draws come from one generator of the recuperate states, shared by every wizard and
// seeded (through the recorder) on first use; it is not saved.

#include "game/logic/orders/wizardaistate.hpp"

#include <iosfwd>

class MexBasicRandom;

class VLLogRecuperateAIState : public VLLogProfileAIStateI
{
public:
    VLLogRecuperateAIState(VLLogWizard& wizard, const string& aiStateName, const VLPhysAIStateDefinition& definition);

    // "Recuperate.", a line end, the profile state's print.
    void print(std::ostream& out) const override;

    // The recuperate states' escape draws.
    static MexBasicRandom& random();

protected:
    void doThink() override;

private:
    void eat();
    void summonHelp();
    void escape();
};
