/*
 * Keeps two maps, wizard to slot and race to slot, whose keys are fixed at construction;
 * afterwards just the slot values change. Both maps go through the same helpers: assign gives a
 * slot a named key, step moves it to a neighbouring one, and release frees what it holds. Taking a
 * new key frees the old one, so a slot holds at most one key in each map. When a key is stolen,
 * the map is updated before the old holder is told, so a listener may step again from inside the
 * notification.
 */
#include "game/screens/frontend/qbspplayerselection.hpp"

#include "game/screens/core/guimanager.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"

#include <ostream>
#include <vector>

namespace
{
constexpr int firstRace = 1;
constexpr int lastRace = 8;
} // namespace

VLGuiQBSPPlayerSelection::VLGuiQBSPPlayerSelection(const VLGuiQBSPOptions::Slots& slots)
    : VLGuiQBSPPlayerSelection(slots, VLPhysDataParser::instance().generalData())
{
}

VLGuiQBSPPlayerSelection::VLGuiQBSPPlayerSelection(const VLGuiQBSPOptions::Slots& slots,
                                                   const VLPhysGeneralData& generalData)
    : generalData_(generalData)
{
    // Every key is entered here as free. assign refuses a key that is not in the map, which is how
    // a wizard or race out of range is turned down.
    for (std::size_t wizard = 0; wizard < generalData_.nWizardNames(); ++wizard)
        wizards_[static_cast<int>(wizard)] = noSlot;
    for (int race = firstRace; race <= lastRace; ++race)
        races_[race] = noSlot;
    for (int slot = 0; slot < VLGuiQBSPOptions::nSlots; ++slot)
    {
        const VLGuiQBSPSlotSelection& selection = slots[static_cast<std::size_t>(slot)];
        locked_[static_cast<std::size_t>(slot)] = selection.locked;
        // A locked slot claims nothing, so its recorded wizard and race stay free for the open
        // slots.
        if (selection.locked)
            continue;
        // Without steal the earlier slot wins: if open slots 0 and 3 both record wizard 4, slot 0
        // gets it and slot 3 starts with none.
        assignWizard(slot, selection.wizardIndex, false);
        assignRace(slot, selection.race, false);
    }
}

VLGuiQBSPPlayerSelection::~VLGuiQBSPPlayerSelection() = default;

bool VLGuiQBSPPlayerSelection::setLocked(int slot, bool locked)
{
    if (!isSlot(slot))
        return false;
    // Only the flag changes: a wizard or race the slot holds stays held while it is locked.
    // Listeners are told even if the flag already had this value.
    locked_[static_cast<std::size_t>(slot)] = locked;
    notifyChange(slot, locked ? SLOT_LOCKED : SLOT_UNLOCKED);
    return true;
}

bool VLGuiQBSPPlayerSelection::isLocked(int slot, bool* pLocked) const
{
    if (!isSlot(slot))
        return false;
    *pLocked = locked_[static_cast<std::size_t>(slot)];
    return true;
}

bool VLGuiQBSPPlayerSelection::heldBy(const Holders& holders, int slot, int* pKey)
{
    // The first match is the only one, as a slot holds at most one key. *pKey stays untouched when
    // there is none.
    for (const auto& [key, holder] : holders)
        if (holder == slot)
        {
            *pKey = key;
            return true;
        }
    return false;
}

void VLGuiQBSPPlayerSelection::release(Holders& holders, int slot)
{
    for (auto& entry : holders)
        if (entry.second == slot)
            entry.second = noSlot;
}

bool VLGuiQBSPPlayerSelection::assign(Holders& holders, int slot, int key, bool steal, ChangeKind kind)
{
    const auto found = holders.find(key);
    if (!isSlot(slot) || found == holders.end())
        return false;
    const int holder = found->second;
    if (holder == slot)
        return true;
    // The refusal comes before the release, so a slot that asks in vain keeps its old key. If slot
    // 2 holds race 3 and asks for race 5 of slot 4, it keeps race 3 without steal; with steal it
    // gets race 5, and race 3 becomes free.
    if (holder != noSlot && !steal)
        return false;
    release(holders, slot);
    found->second = slot;
    if (holder != noSlot)
        notifyChange(holder, kind);
    return true;
}

bool VLGuiQBSPPlayerSelection::step(Holders& holders, int slot, bool steal, bool forwards, ChangeKind kind,
                                    bool checkAvailable)
{
    if (!isSlot(slot) || holders.empty())
        return false;
    std::vector<int> keys;
    for (const auto& entry : holders)
        keys.push_back(entry.first);
    const int size = static_cast<int>(keys.size());
    // For a slot that holds nothing, these values wrap to the first key going forwards and to the
    // last key going backwards.
    int start = forwards ? size : -1;
    int held = 0;
    if (heldBy(holders, slot, &held))
    {
        // The old key is freed first and is the last one the walk tries, so the slot can get it
        // back when no other key will do.
        release(holders, slot);
        for (int i = 0; i < size; ++i)
            if (keys[static_cast<std::size_t>(i)] == held)
                start = forwards ? i + 1 : i - 1;
    }
    // Adding size keeps the left side of % from being negative. Forwards from race 8, at index 7,
    // start is 8 and (8 + 8) % 8 = 0, which is race 1; backwards from index 0 it is -1 and becomes
    // the last index.
    start = (start + size) % size;

    Holders::iterator first = holders.find(keys[static_cast<std::size_t>(start)]);
    // Stealing concerns the direct neighbour alone; if that one is free, the loop below handles
    // it.
    if (first->second != noSlot && steal)
    {
        const int holder = first->second;
        first->second = slot;
        notifyChange(holder, kind);
        return true;
    }
    int at = start;
    do
    {
        auto candidate = holders.find(keys[static_cast<std::size_t>(at)]);
        if (candidate->second == noSlot && (!checkAvailable || isAvailable(candidate->first)))
        {
            candidate->second = slot;
            return true;
        }
        // Adding size - 1 goes one index back without a negative value. Of the keys 0, 1 and 2, a
        // slot on 1 stepping forwards without steal finds 2 held elsewhere, wraps round and takes
        // 0 if that is free.
        at = (at + (forwards ? 1 : size - 1)) % size;
    } while (at != start);
    // A full round found nothing, and as the old key was released above, the slot now holds none.
    return false;
}

bool VLGuiQBSPPlayerSelection::assignWizard(int slot, int wizard, bool steal)
{
    return assign(wizards_, slot, wizard, steal, WIZARD_TAKEN);
}

bool VLGuiQBSPPlayerSelection::previousWizard(int slot, bool steal)
{
    return step(wizards_, slot, steal, false, WIZARD_TAKEN, true);
}

bool VLGuiQBSPPlayerSelection::nextWizard(int slot, bool steal)
{
    return step(wizards_, slot, steal, true, WIZARD_TAKEN, true);
}

bool VLGuiQBSPPlayerSelection::wizardOf(int slot, int* pWizard) const
{
    return heldBy(wizards_, slot, pWizard);
}

void VLGuiQBSPPlayerSelection::releaseWizard(int slot)
{
    release(wizards_, slot);
}

bool VLGuiQBSPPlayerSelection::assignRace(int slot, int race, bool steal)
{
    return assign(races_, slot, race, steal, RACE_TAKEN);
}

bool VLGuiQBSPPlayerSelection::nextRace(int slot, bool steal)
{
    return step(races_, slot, steal, true, RACE_TAKEN, false);
}

bool VLGuiQBSPPlayerSelection::raceOf(int slot, int* pRace) const
{
    return heldBy(races_, slot, pRace);
}

void VLGuiQBSPPlayerSelection::releaseRace(int slot)
{
    release(races_, slot);
}

bool VLGuiQBSPPlayerSelection::isAvailable(int wizard) const
{
    // The sign is tested before the cast, which would make a negative index huge.
    if (wizard < 0 || static_cast<std::size_t>(wizard) >= generalData_.nWizardNames())
        return false;
    const string name = generalData_.wizardName(static_cast<std::size_t>(wizard)).name() + "_available";
    const SimMetaVariable* pVariable = VLGuiManager::instance().globalVariables().variable(name);
    // A variable that does not exist counts as not available, just like one with a value other
    // than 1.
    return pVariable && pVariable->value() == 1;
}

void VLGuiQBSPPlayerSelection::writeBack(VLGuiQBSPOptions& options) const
{
    for (int slot = 0; slot < VLGuiQBSPOptions::nSlots; ++slot)
        options.slots_[static_cast<std::size_t>(slot)].locked = locked_[static_cast<std::size_t>(slot)];
    // A locked slot keeps everything but its flag.
    const auto open = [this](int holder) { return holder != noSlot && !locked_[static_cast<std::size_t>(holder)]; };
    // open tests for noSlot before it reads the flag, since index 9 lies past the eight entries of
    // locked_.
    for (const auto& [wizard, holder] : wizards_)
        if (open(holder))
            options.slots_[static_cast<std::size_t>(holder)].wizardIndex = wizard;
    for (const auto& [race, holder] : races_)
        if (open(holder))
            options.slots_[static_cast<std::size_t>(holder)].race = race;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPlayerSelection& selection)
{
    out << "VLGuiQBSPPlayerSelection start" << std::endl;
    for (int slot = 0; slot < VLGuiQBSPOptions::nSlots; ++slot)
    {
        // These start values are not printed: each number is written only if its lookup succeeded.
        int wizard = -1;
        int race = 0;
        const bool hasWizard = selection.wizardOf(slot, &wizard);
        const bool hasRace = selection.raceOf(slot, &race);
        out << "slot " << slot << (selection.locked_[static_cast<std::size_t>(slot)] ? " locked" : " open");
        if (hasWizard)
            out << " wizard " << wizard;
        if (hasRace)
            out << " race " << race;
        out << std::endl;
    }
    return out << "VLGuiQBSPPlayerSelection end" << std::endl;
}
