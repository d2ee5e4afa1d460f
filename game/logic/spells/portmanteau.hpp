#pragma once
// VLLogPortmanteau: a character's spell book as the player arranges it. Three talisman banks
// (positions 0 left, 1 centre, 2 right), an ingredient shelf, and the alignment split: a total
// of alignment mana divided between LAW, CHAOS and NEUTRAL, which moves toward an alignment each
// time a spell of it is paid for and, with alignment pricing on, makes spells of a favoured
// alignment cheaper. Amounts, shares and cost factors are single precision, each step rounded
// to float in the order given below.
//
// Alignment pricing starts off (a quick battle's starting portmanteau may switch it on); a loaded
// portmanteau keeps the value it was saved with. The general data's potential spell cost change
// and spell cost rounding system are read on first use and kept for the run.
//
// Saved under "VLLogPortmanteau": the total and the law, chaos and neutral amounts (floats), the
// split preset index (int), the shelf through a pointer, the banks as a "ctl_pvector" (a raw
// count, then each bank through a pointer, in position order) and the pricing as a
// "UtlProperty" holding the bool. Reading fails on an amount that is not finite, a preset index
// outside 0 to 6 or a bank count other than 3 (before anything is reserved); the portmanteau
// always has three banks and a shelf afterwards.

#include "game/data/enumerations.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"
#include "utility/property.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLLogIngredient;
class VLLogIngredientShelf;
class VLLogTalisman;
class VLLogTalismanBank;
class VLPhysPortmanteauData;
class VLPhysSpellData;

class VLLogPortmanteau
{
public:
    static constexpr std::size_t nBanks = 3;
    static constexpr std::int32_t nSplitPresets = 7;

    // The general data's default alignment mana total split (1, 1, 1); empty banks CHAOS,
    // NEUTRAL and LAW by position; an empty shelf; pricing off; preset index 0.
    VLLogPortmanteau();
    // The default construction, then the split, shelf and banks of the data.
    explicit VLLogPortmanteau(const VLPhysPortmanteauData& data);
    // As from the data alone: the counts of talismans and magic items are not used here.
    VLLogPortmanteau(const VLPhysPortmanteauData& data, std::uint32_t lawTalismans, std::uint32_t neutralTalismans,
                     std::uint32_t chaosTalismans, std::uint32_t magicItems);
    // Empty banks and shelf, a zero split; the rest is read.
    explicit VLLogPortmanteau(PerConstructor);
    // Deletes the banks from the last position to the first, then the shelf.
    ~VLLogPortmanteau();
    VLLogPortmanteau(const VLLogPortmanteau&) = delete;
    VLLogPortmanteau& operator=(const VLLogPortmanteau&) = delete;

    // position is 0 to 2.
    VLLogTalismanBank& talismanBank(std::size_t position) { return *banks_[position]; }
    const VLLogTalismanBank& talismanBank(std::size_t position) const { return *banks_[position]; }
    VLLogIngredientShelf& ingredientShelf() { return *pShelf_; }
    const VLLogIngredientShelf& ingredientShelf() const { return *pShelf_; }

    // law = law weight / sum x total; chaos = total x (chaos weight / sum); neutral = total -
    // (law + chaos). Weights that sum to 0 leave the split as it is.
    void setAlignmentSplit(float lawWeight, float chaosWeight, float neutralWeight);
    float total() const { return total_; }
    float lawAmount() const { return law_; }
    float chaosAmount() const { return chaos_; }
    float neutralAmount() const { return neutral_; }
    // Amount / total; 0 while the total is 0.
    float lawShare() const { return share(law_); }
    float chaosShare() const { return share(chaos_); }
    float neutralShare() const { return share(neutral_); }
    // Sets the split of the current preset, then moves to the next: (1, 0, 0), (0, 1, 0),
    // (0, 0, 1), (2, 1, 1), (1, 2, 1), (1, 1, 2), (1, 1, 1) and round again.
    void cycleAlignmentSplit();
    std::int32_t splitPresetIndex() const { return presetIndex_; }

    bool alignmentPricing() const { return alignmentPricing_.value(); }
    // A quick battle with configurable statistics prices spells by the split.
    void setAlignmentPricing(bool on) { alignmentPricing_ = on; }
    // With s the alignment's share (NEUTRAL's for any value but LAW and CHAOS), P the potential
    // cost change and t = 1/3: 1 - P (s - t) / (1 - t) above t, else 1 + P (t - s) / t.
    float alignmentCostFactor(Alignment alignment) const;
    // The spell's "Cost", scaled by its alignment's factor while pricing is on, rounded by the
    // rounding system; at least 1.
    std::int32_t spellCost(const VLPhysSpellData& spell) const;
    // Moves the split toward the spell's alignment by its cost (before the move).
    void chargeSpell(const VLPhysSpellData& spell);
    // Moves amount toward the alignment from the two others, half from each; when the smaller
    // cannot give its half it gives what it has and the other as much as it can of the rest.
    void shiftSplit(Alignment alignment, float amount);

    bool hasFreeIngredientSlot() const;
    // Into the first empty shelf slot, which takes it. False when the shelf is full: the caller
    // keeps the ingredient.
    bool putOnShelf(VLLogIngredient* pIngredient);
    // Takes the talisman into the first bank that is not full among those of its alignment
    // (centre, right, left), then the others (left, right, centre); the bank gives it its
    // alignment. With every bank full the talisman is deleted and the answer is false.
    bool addTalisman(Alignment alignment, VLLogTalisman* pTalisman);
    // Deletes every ingredient of that name from the shelf, then from the talismans of each bank
    // in position order (the talismans stay, empty).
    void removeIngredient(std::string_view name);

    // "Law: ", the law share x 100, "%, Chaos: ", the chaos share x 100, "%, Neutral: ", the
    // neutral share x 100, "%" and a line end.
    void writeAlignmentSplit(std::ostream& out) const;

    static const char* perClassName() { return "VLLogPortmanteau"; }
    friend void perWrite(PerOstream& out, const VLLogPortmanteau& portmanteau);
    friend void perRead(PerIstream& in, VLLogPortmanteau& portmanteau);

    // "VLLogPortmanteau 0x... start" and "... end", each on its own line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogPortmanteau& portmanteau);

private:
    void fillFromData(const VLPhysPortmanteauData& data);
    float share(float amount) const { return total_ == 0.0f ? 0.0f : amount / total_; }
    void deleteBanks();
    // Banks of the default alignments in the missing positions.
    void completeBanks();

    // The fields in their order: the saved form's ids follow it (a first member shares its
    // object's id).
    UtlProperty<bool> alignmentPricing_{false};
    float total_ = 0.0f;
    float law_ = 0.0f;
    float chaos_ = 0.0f;
    float neutral_ = 0.0f;
    std::int32_t presetIndex_ = 0;
    ctl_pvector<VLLogTalismanBank> banks_;
    VLLogIngredientShelf* pShelf_ = nullptr;
};
