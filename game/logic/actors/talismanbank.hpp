#pragma once
// VLLogTalismanBank: one of the three banks of a spell book, a row of talismans (owned, in
// order) of the bank's alignment. It holds up to the portmanteau data's bank capacity (6);
// callers check isFull before they add, and add itself appends whatever the count.
//
// Saved under "VLLogTalismanBank": the alignment as 4 raw bytes, then the talismans as a
// "ctl_pvector" (a raw 32-bit count, then each talisman through a pointer). Reading empties the
// bank first and appends the talismans read, which must come with their pointers; the
// alignments are kept as read.

#include "game/data/enumerations.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>
#include <string_view>

class VLLogIngredient;
class VLLogTalisman;

class VLLogTalismanBank
{
public:
    explicit VLLogTalismanBank(Alignment alignment);
    // LAW and empty; the rest is read.
    explicit VLLogTalismanBank(PerConstructor);
    // Deletes every talisman, the last first.
    ~VLLogTalismanBank();
    VLLogTalismanBank(const VLLogTalismanBank&) = delete;
    VLLogTalismanBank& operator=(const VLLogTalismanBank&) = delete;

    // The portmanteau data's talismans per bank.
    static std::size_t capacity();

    Alignment alignment() const { return alignment_; }
    // The bank's and every talisman's.
    void setAlignment(Alignment alignment);
    // LAW, CHAOS, NEUTRAL and LAW again; any other value stays. The new alignment.
    Alignment cycleAlignment();

    std::size_t size() const { return talismans_.size(); }
    // At least the capacity.
    bool isFull() const { return size() >= capacity(); }
    // i is below size.
    VLLogTalisman& at(std::size_t i) { return *talismans_[i]; }
    const VLLogTalisman& at(std::size_t i) const { return *talismans_[i]; }

    // Takes the talisman, gives it the bank's alignment and appends it.
    void add(VLLogTalisman* pTalisman);
    // Takes the talisman at i (below size) out of the bank and hands it over.
    VLLogTalisman* removeAt(std::size_t i);
    bool contains(const VLLogTalisman& talisman) const { return indexOf(talisman) != size(); }
    // size when the talisman is not in the bank.
    std::size_t indexOf(const VLLogTalisman& talisman) const;

    bool hasEmptyTalisman() const;
    // Puts the ingredient into the first empty talisman, which takes it. False when there is
    // none: the caller keeps the ingredient.
    bool putIngredient(VLLogIngredient* pIngredient);
    // Every talisman holding an ingredient of that name gives it up, and it is deleted.
    void removeIngredient(std::string_view name);

    static const char* perClassName() { return "VLLogTalismanBank"; }
    friend void perWrite(PerOstream& out, const VLLogTalismanBank& bank);
    friend void perRead(PerIstream& in, VLLogTalismanBank& bank);

    // "VLLogTalismanBank 0x... start" and "... end", each on its own line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogTalismanBank& bank);

private:
    void clear();

    Alignment alignment_;
    ctl_pvector<VLLogTalisman> talismans_;
};
