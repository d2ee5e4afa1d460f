/*
 * Manages a row of owned talismans through plain pointers, so each path either deletes a talisman
 * or hands it to the caller. The bank's alignment is copied into its talismans whenever it is set
 * and whenever one is added, because a talisman looks up its spell by its own copy. Reading a
 * saved bank replaces both the alignment and the row.
 */
#include "game/logic/actors/talismanbank.hpp"

#include "game/logic/actors/impl/ownedpvector.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/talisman.hpp"

#include "game/data/portmanteaudata.hpp"

#include "base/debugprint.hpp"
#include "persistence/pvector.hpp"

#include <algorithm>

VLLogTalismanBank::VLLogTalismanBank(Alignment alignment) : alignment_(alignment)
{
    talismans_.setPendingReserve(capacity());
}

VLLogTalismanBank::VLLogTalismanBank(PerConstructor) : VLLogTalismanBank(LAW) {}

VLLogTalismanBank::~VLLogTalismanBank()
{
    clear();
}

void VLLogTalismanBank::clear()
{
    while (!talismans_.empty())
    {
        delete talismans_.back();
        talismans_.pop_back();
    }
}

std::size_t VLLogTalismanBank::capacity()
{
    static const std::size_t talismans = VLPhysPortmanteauData::bankCapacity;
    return talismans;
}

void VLLogTalismanBank::setAlignment(Alignment alignment)
{
    alignment_ = alignment;
    // Without this loop the talismans would go on giving the spells of the former alignment.
    for (VLLogTalisman* pTalisman : talismans_)
        pTalisman->setAlignment(alignment);
}

Alignment VLLogTalismanBank::cycleAlignment()
{
    switch (alignment_)
    {
    case LAW:
        setAlignment(CHAOS);
        break;
    case CHAOS:
        setAlignment(NEUTRAL);
        break;
    case NEUTRAL:
        setAlignment(LAW);
        break;
    // A saved alignment is read as a bare number, so a value outside the three can get here.
    default:
        break;
    }
    return alignment_;
}

void VLLogTalismanBank::add(VLLogTalisman* pTalisman)
{
    pTalisman->setAlignment(alignment_);
    talismans_.push_back(pTalisman);
}

VLLogTalisman* VLLogTalismanBank::removeAt(std::size_t i)
{
    // The pointer is fetched before the erase closes the gap. Later talismans move down by one:
    // after removeAt(0) the one at 1 is at 0, so indices held from before are stale.
    VLLogTalisman* pTalisman = talismans_[i];
    talismans_.erase(talismans_.begin() + static_cast<std::ptrdiff_t>(i));
    return pTalisman;
}

std::size_t VLLogTalismanBank::indexOf(const VLLogTalisman& talisman) const
{
    // Compares addresses, so another talisman with the same ingredient does not match.
    return static_cast<std::size_t>(std::find(talismans_.begin(), talismans_.end(), &talisman) - talismans_.begin());
}

bool VLLogTalismanBank::hasEmptyTalisman() const
{
    return std::any_of(talismans_.begin(), talismans_.end(),
                       [](const VLLogTalisman* pTalisman) { return pTalisman->isEmpty(); });
}

bool VLLogTalismanBank::putIngredient(VLLogIngredient* pIngredient)
{
    const auto empty = std::find_if(talismans_.begin(), talismans_.end(),
                                    [](const VLLogTalisman* pTalisman) { return pTalisman->isEmpty(); });
    if (empty == talismans_.end())
        return false;
    (*empty)->setIngredient(pIngredient);
    return true;
}

void VLLogTalismanBank::removeIngredient(std::string_view name)
{
    // The search goes on after a match, and the emptied talismans stay in the row, ready for
    // putIngredient.
    for (VLLogTalisman* pTalisman : talismans_)
        if (!pTalisman->isEmpty() && pTalisman->ingredient()->name() == name)
            delete pTalisman->takeIngredient();
}

void perWrite(PerOstream& out, const VLLogTalismanBank& bank)
{
    perWriteRaw(out, static_cast<std::int32_t>(bank.alignment_));
    out << bank.talismans_;
}

void perRead(PerIstream& in, VLLogTalismanBank& bank)
{
    std::int32_t alignment = 0;
    perReadRaw(in, alignment);
    if (in.failed())
        return;
    bank.alignment_ = static_cast<Alignment>(alignment);
    // A failure up to here has left the old row untouched; from this point its talismans are gone.
    bank.clear();
    vlLogReadOwnedPvector(in, bank.talismans_, static_cast<std::uint32_t>(VLLogTalismanBank::capacity()),
                          "VLLogTalismanBank: a talisman is missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogTalismanBank& bank)
{
    baseWriteDebugStart(out, "VLLogTalismanBank", &bank);
    baseWriteDebugEnd(out, "VLLogTalismanBank", &bank);
    return out;
}
