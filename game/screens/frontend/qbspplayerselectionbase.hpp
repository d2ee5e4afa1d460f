#pragma once
// VLGuiQBSPPlayerSelectionBase: what the quick battle's player slots ask of the model behind them
// (slots 0 to 7, wizards by index, races 1 to 8). The model tells its listeners of a change that
// concerns a slot: the slot and the kind of change, read back with changeFor.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"

#include <iosfwd>

class VLGuiQBSPPlayerSelectionBase : public VLGuiNotifyingWidget
{
public:
    enum ChangeKind
    {
        NO_CHANGE = 0,
        SLOT_LOCKED = 1,
        SLOT_UNLOCKED = 2,
        WIZARD_TAKEN = 3,
        RACE_TAKEN = 5
    };
    static constexpr int noSlot = 9;

    VLGuiQBSPPlayerSelectionBase() = default;
    ~VLGuiQBSPPlayerSelectionBase() override = default;
    VLGuiQBSPPlayerSelectionBase(const VLGuiQBSPPlayerSelectionBase&) = delete;
    VLGuiQBSPPlayerSelectionBase& operator=(const VLGuiQBSPPlayerSelectionBase&) = delete;

    void addListener(VLGuiWidgetListener* pListener) override { listeners_.addListener(pListener); }
    void removeListener(VLGuiWidgetListener* pListener) override { listeners_.removeListener(pListener); }

    // False for an unknown slot; else the flag is stored and the listeners told.
    virtual bool setLocked(int slot, bool locked) = 0;
    // Whether the slot is known; its flag into *pLocked.
    virtual bool isLocked(int slot, bool* pLocked) const = 0;
    // A free wizard, or with steal one that another slot holds (that slot is told it lost it).
    virtual bool assignWizard(int slot, int wizard, bool steal) = 0;
    // The slot's wizard freed and the one before or after it taken; false when there is none.
    virtual bool previousWizard(int slot, bool steal) = 0;
    virtual bool nextWizard(int slot, bool steal) = 0;
    virtual bool wizardOf(int slot, int* pWizard) const = 0;
    virtual void releaseWizard(int slot) = 0;
    virtual bool assignRace(int slot, int race, bool steal) = 0;
    virtual bool nextRace(int slot, bool steal) = 0;
    virtual bool raceOf(int slot, int* pRace) const = 0;
    virtual void releaseRace(int slot) = 0;

    // True, with the kind, when the last change concerns the slot.
    bool changeFor(int slot, int* pKind) const;

protected:
    void notifyChange(int slot, ChangeKind kind);

private:
    VLGuiNotifyingWidgetHelper listeners_;
    int changedSlot_ = noSlot;
    ChangeKind changeKind_ = NO_CHANGE;
};
