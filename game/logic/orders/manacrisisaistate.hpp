#pragma once
// VLLogManaCrisisAIState: the computer wizard short of mana uses the mana sprites it holds while
// its outlook asks for them; without any it fetches what lies near and walks to the nearest
// place of power its race can use (free or held by an enemy, in a known, active zone of recent
// intelligence). A wizard on a place of power only summons. It does not move by itself.

#include "game/logic/orders/wizardaistate.hpp"

#include <iosfwd>

class VLLogManaCrisisAIState : public VLLogProfileAIStateI
{
public:
    VLLogManaCrisisAIState(VLLogWizard& wizard, const string& aiStateName, const VLPhysAIStateDefinition& definition);

    // "ManaCrisis.", a line end, the profile state's print.
    void print(std::ostream& out) const override;

protected:
    void doThink() override;

private:
    // The sprites used; false when the wizard holds none.
    bool useManaSprites();
    void makeForPlaceOfPower();
};
