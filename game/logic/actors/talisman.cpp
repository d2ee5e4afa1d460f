/*
 * Holds one owned ingredient and answers spell questions from that ingredient's data record at the
 * talisman's alignment. The spell itself is not stored, so setting another alignment changes the
 * answer of hasSpell and spellName.
 */
#include "game/logic/actors/talisman.hpp"

#include "game/logic/actors/impl/emptyslot.hpp"
#include "game/logic/actors/ingredient.hpp"

#include "game/data/ingredientdata.hpp"
#include "game/data/spelldata.hpp"

#include "base/debugprint.hpp"
#include "persistence/fundamental.hpp"

VLLogTalisman::VLLogTalisman(Alignment alignment) : alignment_(alignment) {}

VLLogTalisman::VLLogTalisman(PerConstructor) : alignment_(LAW) {}

// Defined here, where the ingredient's type is complete, because the header only declares it and
// the unique_ptr has to delete it.
VLLogTalisman::~VLLogTalisman() = default;

void VLLogTalisman::setIngredient(VLLogIngredient* pIngredient)
{
    // Setting the ingredient already held must do nothing: a reset with the same pointer would
    // delete it and keep the dangling address.
    if (pIngredient != pIngredient_.get())
        pIngredient_.reset(pIngredient);
}

VLLogIngredient* VLLogTalisman::takeIngredient()
{
    return pIngredient_.release();
}

bool VLLogTalisman::hasSpell() const
{
    return pIngredient_ && pIngredient_->data() && pIngredient_->data()->hasSpell(alignment_);
}

const string& VLLogTalisman::spellName() const
{
    static const string none;
    const VLPhysSpellData* pSpell =
        pIngredient_ && pIngredient_->data() ? pIngredient_->data()->spell(alignment_) : nullptr;
    return pSpell ? pSpell->name() : none;
}

void perWrite(PerOstream& out, const VLLogTalisman& talisman)
{
    perWriteRaw(out, static_cast<std::int32_t>(talisman.alignment_));
    vlLogWriteSlot(out, talisman.pIngredient_.get());
}

void perRead(PerIstream& in, VLLogTalisman& talisman)
{
    std::int32_t alignment = 0;
    perReadRaw(in, alignment);
    // Returning before the assignments leaves the talisman as it was when the alignment cannot be
    // read.
    if (in.failed())
        return;
    talisman.alignment_ = static_cast<Alignment>(alignment);
    talisman.pIngredient_ = vlLogReadSlot(in);
}

std::ostream& operator<<(std::ostream& out, const VLLogTalisman& talisman)
{
    baseWriteDebugStart(out, "VLLogTalisman", &talisman);
    baseWriteDebugEnd(out, "VLLogTalisman", &talisman);
    return out;
}
