#pragma once
// VLGuiQBSPPlayerSelection: who holds which wizard and race in the eight player slots of a quick
// battle, each wizard and each race in at most one slot. Stepping skips wizards held elsewhere and
// wizards that are not available (the global variable "<wizard name>_available" exists and holds
// 1); with steal, a step onto a held wizard or race takes it, and its old holder is told (kind 3
// or 5), so that it can step on itself.
//
// Built from a record's slots in slot order: a wizard or race that an earlier open slot holds is
// not given again, and the later slot stays without it. writeBack stores every slot's flag and
// the wizards and races held; a slot holding none keeps the record's old value.

#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspplayerselectionbase.hpp"

#include <array>
#include <iosfwd>
#include <map>

class VLPhysGeneralData;

class VLGuiQBSPPlayerSelection : public VLGuiQBSPPlayerSelectionBase
{
public:
    // The wizards of the game's general data.
    explicit VLGuiQBSPPlayerSelection(const VLGuiQBSPOptions::Slots& slots);
    // The wizards of the given general data, which must outlive the model.
    VLGuiQBSPPlayerSelection(const VLGuiQBSPOptions::Slots& slots, const VLPhysGeneralData& generalData);
    ~VLGuiQBSPPlayerSelection() override;

    bool setLocked(int slot, bool locked) override;
    bool isLocked(int slot, bool* pLocked) const override;
    bool assignWizard(int slot, int wizard, bool steal) override;
    bool previousWizard(int slot, bool steal) override;
    bool nextWizard(int slot, bool steal) override;
    bool wizardOf(int slot, int* pWizard) const override;
    void releaseWizard(int slot) override;
    bool assignRace(int slot, int race, bool steal) override;
    bool nextRace(int slot, bool steal) override;
    bool raceOf(int slot, int* pRace) const override;
    void releaseRace(int slot) override;

    void writeBack(VLGuiQBSPOptions& options) const;

    bool isAvailable(int wizard) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPlayerSelection& selection);

private:
    // Wizard or race to the slot holding it (noSlot when free), ordered by key.
    using Holders = std::map<int, int>;

    static bool isSlot(int slot) { return slot >= 0 && slot < VLGuiQBSPOptions::nSlots; }
    static bool heldBy(const Holders& holders, int slot, int* pKey);
    static void release(Holders& holders, int slot);
    bool assign(Holders& holders, int slot, int key, bool steal, ChangeKind kind);
    // One step of the slot through the keys, forwards or backwards; wizards check availability.
    bool step(Holders& holders, int slot, bool steal, bool forwards, ChangeKind kind, bool checkAvailable);

    const VLPhysGeneralData& generalData_;
    std::array<bool, VLGuiQBSPOptions::nSlots> locked_{};
    Holders wizards_;
    Holders races_;
};
