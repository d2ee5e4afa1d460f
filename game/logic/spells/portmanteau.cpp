/*
 * Keeps a spell book's split of alignment mana, prices spells by it, and owns the ingredient shelf
 * and three talisman banks. With pricing on the split feeds back on itself: spellCost scales the
 * base cost by the alignment's share, and chargeSpell hands the result to shiftSplit, which raises
 * that share for the next spell. The amounts are parts of one total, so the total must be set
 * before a split is made. Construction fills all three bank positions and a failed read refills
 * them, so other methods index them untested.
 */
#include "game/logic/spells/portmanteau.hpp"

#include "game/logic/actors/impl/ownedpvector.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/portmanteaudata.hpp"
#include "game/data/spelldata.hpp"

#include "base/debugprint.hpp"
#include "persistence/pvector.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace
{
constexpr Alignment defaultBankAlignments[VLLogPortmanteau::nBanks] = {CHAOS, NEUTRAL, LAW};

// Relative weights, not percentages: only their ratio counts, so 2, 1, 1 gives law half of the
// total and the others a quarter each.
struct SplitWeights
{
    float law;
    float chaos;
    float neutral;
};

constexpr SplitWeights splitPresets[VLLogPortmanteau::nSplitPresets] = {
    {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {2.0f, 1.0f, 1.0f},
    {1.0f, 2.0f, 1.0f}, {1.0f, 1.0f, 2.0f}, {1.0f, 1.0f, 1.0f}};

// The general data's values that the costs use, read on first use and kept for the run.
float potentialCostChange()
{
    static const float change = VLPhysDataParser::instance().generalData().potentialSpellCostChangePercentage();
    return change;
}

std::int32_t roundingSystem()
{
    static const std::int32_t rounding = VLPhysDataParser::instance().generalData().spellCostRoundingSystem();
    return rounding;
}

// Toward zero, held within the 32-bit range (a loaded split can make any cost).
std::int64_t truncated(float value)
{
    // Converting NaN to an integer is undefined, so it becomes 0 here, which spellCost then raises
    // to its minimum of 1.
    if (std::isnan(value))
        return 0;
    // 2 to the power 31 is exact in a float, so the bounds are sharp. A cost of 3e9 comes back as
    // 2147483648 and spellCost's clamp cuts it to 2147483647.
    constexpr float limit = 2147483648.0f;
    if (value >= limit)
        return std::int64_t{1} << 31;
    if (value <= -limit)
        return -(std::int64_t{1} << 31);
    return static_cast<std::int64_t>(value);
}
} // namespace

VLLogPortmanteau::VLLogPortmanteau() : pShelf_(new VLLogIngredientShelf)
{
    total_ = static_cast<float>(VLPhysDataParser::instance().generalData().defaultAlignmentManaTotal());
    setAlignmentSplit(1.0f, 1.0f, 1.0f);
    completeBanks();
}

VLLogPortmanteau::VLLogPortmanteau(const VLPhysPortmanteauData& data) : VLLogPortmanteau()
{
    fillFromData(data);
}

VLLogPortmanteau::VLLogPortmanteau(const VLPhysPortmanteauData& data, std::uint32_t, std::uint32_t, std::uint32_t,
                                   std::uint32_t)
    : VLLogPortmanteau(data)
{
}

VLLogPortmanteau::VLLogPortmanteau(PerConstructor) : pShelf_(new VLLogIngredientShelf)
{
    completeBanks();
}

VLLogPortmanteau::~VLLogPortmanteau()
{
    deleteBanks();
    delete pShelf_;
}

void VLLogPortmanteau::deleteBanks()
{
    while (!banks_.empty())
    {
        delete banks_.back();
        banks_.pop_back();
    }
}

void VLLogPortmanteau::completeBanks()
{
    banks_.setPendingReserve(nBanks);
    // The size before the push is the position being filled: with one bank left from a read,
    // position 1 gets NEUTRAL and position 2 LAW.
    while (banks_.size() < nBanks)
        banks_.push_back(new VLLogTalismanBank(defaultBankAlignments[banks_.size()]));
}

void VLLogPortmanteau::fillFromData(const VLPhysPortmanteauData& data)
{
    // The data numbers its weights law, neutral, chaos, while the split takes law, chaos, neutral,
    // hence 0, 2, 1.
    setAlignmentSplit(data.alignmentWeight(0), data.alignmentWeight(2), data.alignmentWeight(1));

    // A list longer than the shelf leaves it empty.
    const int shelfCount = data.shelfCount();
    if (shelfCount <= static_cast<int>(VLLogIngredientShelf::capacity()))
        for (int i = 0; i < shelfCount; ++i)
            pShelf_->setSlot(static_cast<std::size_t>(i), new VLLogIngredient(data.shelfItem(i)));

    // Alignments go in before any talisman is made, since each new talisman is built with its
    // bank's alignment.
    for (std::size_t position = 0; position < nBanks; ++position)
        banks_[position]->setAlignment(data.bankAlignment(static_cast<int>(position)));
    for (std::size_t position = 0; position < nBanks; ++position)
    {
        const int bank = static_cast<int>(position);
        VLLogTalismanBank& talismans = *banks_[position];
        const std::int64_t named = data.bankCount(bank);
        // Talismans with ingredients come first, then bare ones: 3 named and 2 empty make five,
        // the first three filled. A full bank ends the loop sooner.
        const std::int64_t wanted = named + data.emptyTalismans(bank);
        for (std::int64_t made = 0; !talismans.isFull() && made < wanted; ++made)
        {
            auto* pTalisman = new VLLogTalisman(talismans.alignment());
            if (made < named)
                pTalisman->setIngredient(new VLLogIngredient(data.bankItem(bank, static_cast<int>(made))));
            talismans.add(pTalisman);
        }
    }
}

void VLLogPortmanteau::setAlignmentSplit(float lawWeight, float chaosWeight, float neutralWeight)
{
    const float sum = lawWeight + chaosWeight + neutralWeight;
    if (sum == 0.0f)
        return;
    law_ = lawWeight / sum * total_;
    chaos_ = total_ * (chaosWeight / sum);
    // Taken as the remainder, not from its weight, so that rounding in the other two doesn't pull
    // the sum away from the total.
    neutral_ = total_ - (law_ + chaos_);
}

void VLLogPortmanteau::cycleAlignmentSplit()
{
    const SplitWeights& preset = splitPresets[presetIndex_];
    setAlignmentSplit(preset.law, preset.chaos, preset.neutral);
    // The index names the preset the next call will apply, not the one in force; after the seventh
    // it wraps to 0.
    presetIndex_ = (presetIndex_ + 1) % nSplitPresets;
}

float VLLogPortmanteau::alignmentCostFactor(Alignment alignment) const
{
    const float s = alignment == LAW ? lawShare() : alignment == CHAOS ? chaosShare() : neutralShare();
    const float p = potentialCostChange();
    const float t = 1.0f / 3.0f;
    // Both branches meet at factor 1 for an even third and end at 1 - P for the whole total and 1
    // + P for none. With P at 0.2, a share of 0.5 gives 1 - 0.2 x 0.25 = 0.95, and a share of 0
    // gives 1.2.
    if (s > t)
        return 1.0f - p * (s - t) / (1.0f - t);
    return 1.0f + p * (t - s) / t;
}

std::int32_t VLLogPortmanteau::spellCost(const VLPhysSpellData& spell) const
{
    const std::int32_t base = spell.cost();
    const float c = alignmentPricing()
                        ? static_cast<float>(base) * alignmentCostFactor(static_cast<Alignment>(spell.alignment()))
                        : static_cast<float>(base);
    const std::int64_t n = truncated(c);
    const float fraction = c - static_cast<float>(n);
    bool up = false;
    // The cases differ in when a fraction adds 1. ROUND_TO_NEAREST tests strictly, so 7.5 stays 7
    // and 7.6 becomes 8. BIAS_AWAY_FROM_AVERAGE compares with the base cost: from a base of 10,
    // 10.4 goes up to 11 and 9.6 down to 9.
    switch (roundingSystem())
    {
    case ROUND_TO_NEAREST:
        up = fraction > 0.5f;
        break;
    case BIAS_AWAY_FROM_AVERAGE:
        up = fraction != 0.0f && static_cast<float>(base) < c;
        break;
    case ROUND_UP:
        up = fraction != 0.0f;
        break;
    default:
        break;
    }
    const std::int64_t cost = n + (up ? 1 : 0);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(cost, 1, std::numeric_limits<std::int32_t>::max()));
}

void VLLogPortmanteau::chargeSpell(const VLPhysSpellData& spell)
{
    shiftSplit(static_cast<Alignment>(spell.alignment()), static_cast<float>(spellCost(spell)));
}

void VLLogPortmanteau::shiftSplit(Alignment alignment, float amount)
{
    float& own = alignment == LAW ? law_ : alignment == CHAOS ? chaos_ : neutral_;
    float& o1 = alignment == LAW ? chaos_ : law_;
    float& o2 = alignment == LAW || alignment == CHAOS ? neutral_ : chaos_;
    const float half = amount / 2.0f;
    float& smaller = o1 < o2 ? o1 : o2;
    float& other = o1 < o2 ? o2 : o1;
    if (smaller >= half)
    {
        own += amount;
        o1 -= half;
        o2 -= half;
        return;
    }
    // With law 60, chaos 10, neutral 30 and 30 to move toward LAW, chaos can't give 15, so it
    // gives its 10 and neutral gives min(20, 30) = 20, leaving 90, 0, 10. If both run short, less
    // than the full amount moves. The smaller part must be added before it is cleared.
    const float take = std::min(amount - smaller, other);
    own += take + smaller;
    smaller = 0.0f;
    other -= take;
}

bool VLLogPortmanteau::hasFreeIngredientSlot() const
{
    return pShelf_->hasFreeSlot();
}

bool VLLogPortmanteau::putOnShelf(VLLogIngredient* pIngredient)
{
    return pShelf_->putOnShelf(pIngredient);
}

// Ownership passes in every case, so the caller must not use the pointer after a false answer.
bool VLLogPortmanteau::addTalisman(Alignment alignment, VLLogTalisman* pTalisman)
{
    constexpr std::size_t sameFirst[] = {1, 2, 0};
    constexpr std::size_t othersNext[] = {0, 2, 1};
    for (const std::size_t position : sameFirst)
        if (banks_[position]->alignment() == alignment && !banks_[position]->isFull())
        {
            banks_[position]->add(pTalisman);
            return true;
        }
    for (const std::size_t position : othersNext)
        if (banks_[position]->alignment() != alignment && !banks_[position]->isFull())
        {
            banks_[position]->add(pTalisman);
            return true;
        }
    delete pTalisman;
    return false;
}

void VLLogPortmanteau::removeIngredient(std::string_view name)
{
    // The name is read again for each bank after the shelf has deleted its matches, so it must
    // view text that outlives them.
    pShelf_->removeByName(name);
    for (VLLogTalismanBank* pBank : banks_)
        pBank->removeIngredient(name);
}

void VLLogPortmanteau::writeAlignmentSplit(std::ostream& out) const
{
    out << "Law: " << lawShare() * 100.0f << "%, Chaos: " << chaosShare() * 100.0f
        << "%, Neutral: " << neutralShare() * 100.0f << "%" << std::endl;
}

void perWrite(PerOstream& out, const VLLogPortmanteau& portmanteau)
{
    out << portmanteau.total_ << portmanteau.law_ << portmanteau.chaos_ << portmanteau.neutral_;
    out << portmanteau.presetIndex_;
    out << static_cast<const VLLogIngredientShelf*>(portmanteau.pShelf_);
    out << portmanteau.banks_;
    out << portmanteau.alignmentPricing_;
}

void perRead(PerIstream& in, VLLogPortmanteau& portmanteau)
{
    in >> portmanteau.total_ >> portmanteau.law_ >> portmanteau.chaos_ >> portmanteau.neutral_;
    const float amounts[] = {portmanteau.total_, portmanteau.law_, portmanteau.chaos_, portmanteau.neutral_};
    if (!in.failed() && !std::all_of(std::begin(amounts), std::end(amounts), [](float a) { return std::isfinite(a); }))
        in.fail("VLLogPortmanteau: an alignment amount is not finite");
    in >> portmanteau.presetIndex_;
    // cycleAlignmentSplit uses this value as a table index without testing it, so the range is
    // checked here.
    if (!in.failed() && (portmanteau.presetIndex_ < 0 || portmanteau.presetIndex_ >= VLLogPortmanteau::nSplitPresets))
        in.fail("VLLogPortmanteau: the split preset index is outside 0 to 6");
    if (!in.failed())
        vlLogReadOwnedBody(in, portmanteau.pShelf_, "VLLogPortmanteau: the ingredient shelf is missing");
    if (!in.failed())
    {
        // The portmanteau already holds banks from its construction; they go before the saved ones
        // are read. An earlier failure skips this and keeps them.
        portmanteau.deleteBanks();
        const std::uint32_t three = VLLogPortmanteau::nBanks;
        vlLogReadOwnedPvector(in, portmanteau.banks_, three, "VLLogPortmanteau: a talisman bank is missing", &three,
                              "VLLogPortmanteau: the talisman bank count is not 3");
    }
    in >> portmanteau.alignmentPricing_;
    // After a failure the index and banks are put back in range for the other methods: an index of
    // 9 becomes 6, -1 becomes 0, and missing positions get default banks.
    if (in.failed())
    {
        portmanteau.presetIndex_ = std::clamp(portmanteau.presetIndex_, 0, VLLogPortmanteau::nSplitPresets - 1);
        portmanteau.completeBanks();
    }
}

std::ostream& operator<<(std::ostream& out, const VLLogPortmanteau& portmanteau)
{
    baseWriteDebugStart(out, "VLLogPortmanteau", &portmanteau);
    baseWriteDebugEnd(out, "VLLogPortmanteau", &portmanteau);
    return out;
}
