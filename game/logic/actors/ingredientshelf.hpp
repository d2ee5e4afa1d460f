#pragma once
// VLLogIngredientShelf: the row of 18 slots where a spell book keeps the ingredients that are in
// no talisman. The slots exist from construction on; each holds an owned ingredient or nothing.
// Slot indexes are 0 to 17.
//
// Saved under "VLLogIngredientShelf": the 18 slots in order, each as its ingredient's name or
// "*empty*", a raw 32-bit length and the characters. Reading makes a new ingredient for every
// name other than "*empty*" in its slot.

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>
#include <string_view>

class VLLogIngredient;

class VLLogIngredientShelf
{
public:
    VLLogIngredientShelf();
    explicit VLLogIngredientShelf(PerConstructor);
    // Deletes the ingredient of every filled slot.
    ~VLLogIngredientShelf();
    VLLogIngredientShelf(const VLLogIngredientShelf&) = delete;
    VLLogIngredientShelf& operator=(const VLLogIngredientShelf&) = delete;

    static constexpr std::size_t capacity() { return 18; }

    bool isSlotEmpty(std::size_t i) const { return slots_[i] == nullptr; }
    // Null when empty.
    VLLogIngredient* slot(std::size_t i) const { return slots_[i]; }
    // Takes the ingredient; one in the slot before is deleted.
    void setSlot(std::size_t i, VLLogIngredient* pIngredient);
    // Hands the slot's ingredient over (null when empty) and empties the slot.
    VLLogIngredient* takeSlot(std::size_t i);
    // The slot holding the ingredient; 0 also when it is on no slot.
    std::size_t indexOf(const VLLogIngredient& ingredient) const;

    bool hasFreeSlot() const;
    // Into the lowest empty slot, which takes it. False when the shelf is full: the caller keeps
    // the ingredient.
    bool putOnShelf(VLLogIngredient* pIngredient);
    // Every ingredient of that name leaves its slot and is deleted.
    void removeByName(std::string_view name);

    static const char* perClassName() { return "VLLogIngredientShelf"; }
    friend void perWrite(PerOstream& out, const VLLogIngredientShelf& shelf);
    friend void perRead(PerIstream& in, VLLogIngredientShelf& shelf);

    // "VLLogIngredientShelf 0x... start" and "... end", each on its own line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogIngredientShelf& shelf);

private:
    ctl_pvector<VLLogIngredient> slots_;
};
