#pragma once
// The scenario action that hands one race's wizard over to another race in place of its own:
//   replace_race_wizard  race NAME | get_wizard_from_race NAME | maintain_stats BOOL
// The target race's wizard (the old one) stops, hides and moves to race 0; the source race's
// wizard joins the target race and takes the old one's place on the map, its inventory and its
// character's name, and with maintain_stats (true when absent) its maximum hit points, health
// ratio, mana and limits. Without an old wizard the
// new one stands at (50, 50, 0) and its character takes an empty name. When the old wizard was
// the local player's, the new character becomes the player character and the overlay hook runs.
// A source race equal to the target race does nothing. Unknown race names are race 0 (no
// controller): a target 0 replaces nothing, a source 0 takes the old wizard out only.
//
// Saved after the base action: the target and the source race (4 raw bytes each), the flag. The
// in-game screen is never saved; it is null until the screens set it.

#include "simulation/action.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;
class VLGuiIngame;

class VLGuiActionReplaceRaceWizardI : public SimAction
{
public:
    using PerBase = SimAction;
    // Rebuilds the battle overlay of the screen after the local player's wizard was replaced.
    using OverlayRebuild = std::function<void(VLGuiIngame*)>;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                            VLGuiIngame* pIngame);
    explicit VLGuiActionReplaceRaceWizardI(PerConstructor) : SimAction(PerConstructor{}) {}

    std::int32_t targetRace() const { return targetRace_; }
    std::int32_t sourceRace() const { return sourceRace_; }
    bool maintainsStats() const { return maintainStats_; }
    VLGuiIngame* ingame() const { return pIngame_; }

    // One hook for every action, empty until the in-game screen sets it.
    static void setOverlayRebuild(OverlayRebuild rebuild);

    // "VLGuiActionReplaceRaceWizardI replace wizard of race TARGET with wizard of race SOURCE ",
    // then the base print.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiActionReplaceRaceWizardI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiActionReplaceRaceWizardI& action);
    friend void perRead(PerIstream& in, VLGuiActionReplaceRaceWizardI& action);

protected:
    void perform() override;

private:
    VLGuiActionReplaceRaceWizardI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame);

    VLGuiIngame* pIngame_ = nullptr;
    std::int32_t targetRace_ = 0;
    std::int32_t sourceRace_ = 0;
    bool maintainStats_ = true;
};
