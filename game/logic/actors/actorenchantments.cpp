// The actor's side of its enchantments: the collection made on first use and the operations
// handed to it.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"

// Makes the collection for the first enchantment; until then the queries answer false and the
// removals do nothing. A null enchantment is ignored.
void VLLogActor::addEnchantment(VLLogActorEnchantmentI* pEnchantment, bool noBroadcast)
{
    if (!pEnchantment)
        return;
    if (!pImpl_->pEnchantments_)
        pImpl_->pEnchantments_ = new VLLogActorEnchantmentCollectionI(this);
    // The hook runs before the add, so it still sees the collection without the new enchantment.
    onEnchantmentAdded(pEnchantment);
    pImpl_->pEnchantments_->add(pEnchantment, noBroadcast);
}

bool VLLogActor::hasEnchantment(VLLogEnchantmentCode code) const
{
    return pImpl_->pEnchantments_ && pImpl_->pEnchantments_->hasCode(code);
}

bool VLLogActor::hasActiveEnchantments() const
{
    return pImpl_->pEnchantments_ && pImpl_->pEnchantments_->isNotEmpty();
}

void VLLogActor::removeEnchantment(VLLogEnchantmentCode code, bool noBroadcast)
{
    if (pImpl_->pEnchantments_)
        pImpl_->pEnchantments_->removeCode(code, noBroadcast);
}

void VLLogActor::removeAllEnchantments()
{
    if (pImpl_->pEnchantments_)
        pImpl_->pEnchantments_->removeAll();
}

void VLLogActor::updateEnchantments()
{
    // Reached from the UPDATE_ENCHANTMENTS event as well, which may fall due when there is no
    // collection.
    if (pImpl_->pEnchantments_)
        pImpl_->pEnchantments_->removeExpired();
}

// Null until the first enchantment was added, so test it or ask hasActiveEnchantments() first, as
// die() does.
VLLogActorEnchantmentCollectionI* VLLogActor::enchantments() const
{
    return pImpl_->pEnchantments_;
}
