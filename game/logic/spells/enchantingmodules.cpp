#include "game/logic/spells/enchantingmodules.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/enchantmentmorph.hpp"
#include "game/logic/actors/enchantmentweapon.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include "game/data/key.hpp"

#include "game/data/spelldata.hpp"

template <class Enchantment, std::int32_t Code, bool WithRace>
void VLLogIEnchantingSpellEffectorModule<Enchantment, Code, WithRace>::affectActor(VLLogActor& actor)
{
    const std::int32_t index = spellData().index();
    if constexpr (WithRace)
        actor.addEnchantment(new Enchantment(index, &actor, static_cast<std::int32_t>(spell().race())), false);
    else
        actor.addEnchantment(new Enchantment(index, &actor), false);
}

template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentBloodlustI, 1, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentHasteI, 5, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentInvisibilityI, 6, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentIronSkinI, 7, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentMagicEyeI, 12, true>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentGorgonStareI, 4, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentLureI, 8, true>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentPestilenceI, 10, true>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentWeaponExcaliburI, 2, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentWeaponScythianBowI, 11, false>;

namespace
{
// The floating weapons' rule: the spell's race 0 or the actor's own, or one that does not hold the
// actor's race ENEMY. No indoor rule, no selectable test.
bool notAnEnemyOfTheSpellsRace(std::int32_t spellRace, const VLLogActor& actor)
{
    const auto actorRace = static_cast<std::int32_t>(actor.race());
    return spellRace == 0 || spellRace == actorRace ||
           VLLogScenario::instance().disposition(spellRace, actorRace) != Disposition::ENEMY;
}

std::string_view shapeOf(const VLLogActor& actor)
{
    return actor.hasEntity() ? std::string_view(actor.pEntity()->name().text().c_str()) : std::string_view();
}
} // namespace

bool VLLogIExcaliburSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    return notAnEnemyOfTheSpellsRace(static_cast<std::int32_t>(spell().race()), actor);
}

bool VLLogIScythianBowSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    return notAnEnemyOfTheSpellsRace(static_cast<std::int32_t>(spell().race()), actor);
}

bool VLLogIMorphSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    const auto* pCaster = dynamic_cast<const VLLogWizard*>(spell().caster());
    if (!pCaster || !VLLogISpellEffectorModule::canTargetActor(actor))
        return false;
    const std::string_view casterShape = shapeOf(*pCaster);
    const std::string_view casterClass(pCaster->physicalClassName().c_str());
    if (actor.isWizard() && std::string_view(actor.physicalClassName().c_str()) == casterClass)
    {
        if (casterShape == casterClass)
            return false;
    }
    else if (casterShape == shapeOf(actor))
        return false;
    return !pCaster->hasEnchantment(VLLogEnchantmentCode::GORGON_STARE);
}

void VLLogIMorphSpellEffectorModule::affectActor(VLLogActor& actor)
{
    auto* pCaster = dynamic_cast<VLLogWizard*>(spell().caster());
    if (!pCaster)
        return;
    pCaster->addEnchantment(new VLLogActorEnchantmentMorphI(spellData().index(), &actor, pCaster), false);
}

bool VLLogIGorgonStareSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    return VLLogISpellEffectorModule::canTargetActor(actor) && actor.canStartActivity(VLLogActivityCode::STONE);
}

void VLLogIGorgonStareSpellEffectorModule::affectActor(VLLogActor& actor)
{
    if (actor.hasEnchantment(VLLogEnchantmentCode::IRON_SKIN))
        actor.removeEnchantment(VLLogEnchantmentCode::IRON_SKIN, false);
    VLLogIEnchantingSpellEffectorModule::affectActor(actor);
}

void VLLogIPestilenceSpellEffectorModule::onReachActor(VLLogActor& actor)
{
    static const VLPhysKey infection = vlPhysKey("pestilenceinfection");
    actor.rememberSavingThrow(infection, spellData().attemptAffectToSucceedAffectDelay());
}

bool VLLogIIronSkinSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    return VLLogISpellEffectorModule::canTargetActor(actor) && !actor.hasEnchantment(VLLogEnchantmentCode::GORGON_STARE);
}

bool VLLogIDisenchantSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    return VLLogISpellEffectorModule::canTargetActor(actor) && actor.hasActiveEnchantments();
}

void VLLogIDisenchantSpellEffectorModule::affectActor(VLLogActor& actor)
{
    actor.removeAllEnchantments();
}

bool VLLogISubversionSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    const VLLogActor* pCaster = spell().caster();
    return pCaster && !actor.isWizard() && VLLogISpellEffectorModule::canTargetActor(actor) &&
           actor.race() != pCaster->race();
}

void VLLogISubversionSpellEffectorModule::affectActor(VLLogActor& actor)
{
    if (const VLLogActor* pCaster = spell().caster())
        actor.changeRace(pCaster->race(), false);
}
