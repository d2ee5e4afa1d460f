/*
 * Gives the victim an overhead weapon at the start and deletes it at the end, the subclass
 * choosing which.
 */
#include "game/logic/actors/enchantmentweapon.hpp"

#include "game/logic/actors/actor.hpp"

bool VLLogActorEnchantmentWeaponI::isSameKind(const VLLogActorEnchantmentI& other) const
{
    const VLLogEnchantmentCode code = other.code();
    return code == VLLogEnchantmentCode::SCYTHIAN_BOW || code == VLLogEnchantmentCode::EXCALIBUR;
}

// Sword on sword gives true, bow on sword false. pNew must not be null.
bool VLLogActorEnchantmentWeaponI::absorb(VLLogActorEnchantmentI* pNew)
{
    return pNew->code() == code();
}

// Shared by both weapons, since deletion needs no kind.
void VLLogActorEnchantmentWeaponI::remove()
{
    if (VLLogActor* pVictim = victim())
        pVictim->deleteOverheadWeapon();
}

void VLLogActorEnchantmentWeaponExcaliburI::apply()
{
    if (VLLogActor* pVictim = victim())
        pVictim->createOverheadWeapon(0);
}

void VLLogActorEnchantmentWeaponScythianBowI::apply()
{
    if (VLLogActor* pVictim = victim())
        pVictim->createOverheadWeapon(1);
}
