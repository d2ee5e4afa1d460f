#pragma once
// VLLogTalisman: one talisman of a spell book's bank. It has the alignment of its bank and may
// hold one ingredient (owned), which then makes the spell that the ingredient's record gives at
// that alignment.
//
// Saved under "VLLogTalisman": the alignment as 4 raw bytes, then the ingredient's name as a raw
// 32-bit length and the characters, "*empty*" for an empty talisman. Reading makes a new
// ingredient of the name read unless it is "*empty*"; the alignment is kept as read.

#include "game/data/enumerations.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>
#include <memory>

class VLLogIngredient;

class VLLogTalisman
{
public:
    explicit VLLogTalisman(Alignment alignment);
    // LAW and empty; the rest is read.
    explicit VLLogTalisman(PerConstructor);
    ~VLLogTalisman();
    VLLogTalisman(const VLLogTalisman&) = delete;
    VLLogTalisman& operator=(const VLLogTalisman&) = delete;

    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment) { alignment_ = alignment; }

    bool isEmpty() const { return !pIngredient_; }
    // Null when empty.
    VLLogIngredient* ingredient() const { return pIngredient_.get(); }
    // Takes the ingredient; one held before is deleted.
    void setIngredient(VLLogIngredient* pIngredient);
    // Hands the ingredient over (null when empty); the talisman is empty afterwards.
    VLLogIngredient* takeIngredient();

    // Whether the ingredient's record gives a spell at this alignment; false when empty or the
    // ingredient has no record.
    bool hasSpell() const;
    // The name of that spell; empty when there is none.
    const string& spellName() const;

    static const char* perClassName() { return "VLLogTalisman"; }
    friend void perWrite(PerOstream& out, const VLLogTalisman& talisman);
    friend void perRead(PerIstream& in, VLLogTalisman& talisman);

    // "VLLogTalisman 0x... start" and "... end", each on its own line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogTalisman& talisman);

private:
    Alignment alignment_;
    std::unique_ptr<VLLogIngredient> pIngredient_;
};
