/*
 * Decides which actors an enchanting, disenchanting or subverting spell may hit, and changes those
 * it hits. The canTargetActor overrides narrow the base module's test and never widen it. The
 * affectActor methods do not repeat those tests, apart from subversion's check for a caster, so
 * the tests must have passed beforehand. Iron skin and gorgon stare exclude each other: the stare
 * strips the skin, and the skin is refused under the stare.
 */
#include "game/logic/spells/enchantingmodules.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"

#include "game/data/key.hpp"

#include "game/data/spelldata.hpp"

// WithRace is settled at compile time, so each enchantment class needs only the constructor that
// its branch calls.
template <class Enchantment, std::int32_t Code, bool WithRace>
void VLLogIEnchantingSpellEffectorModule<Enchantment, Code, WithRace>::affectActor(VLLogActor& actor)
{
    const std::int32_t index = spellData().index();
    if constexpr (WithRace)
        actor.addEnchantment(new Enchantment(index, &actor, static_cast<std::int32_t>(spell().race())), false);
    else
        actor.addEnchantment(new Enchantment(index, &actor), false);
}

// The template's body is visible only in this file, so each set of arguments used by a module in
// the header needs its line here, or the program does not link.
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentBloodlustI, 1, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentHasteI, 5, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentInvisibilityI, 6, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentIronSkinI, 7, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentMagicEyeI, 12, true>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentGorgonStareI, 4, false>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentLureI, 8, true>;
template class VLLogIEnchantingSpellEffectorModule<VLLogActorEnchantmentPestilenceI, 10, true>;

bool VLLogIGorgonStareSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    return VLLogISpellEffectorModule::canTargetActor(actor) && actor.canStartActivity(VLLogActivityCode::STONE);
}

void VLLogIGorgonStareSpellEffectorModule::affectActor(VLLogActor& actor)
{
    // The skin goes before the stare is laid, so the actor does not bear both.
    if (actor.hasEnchantment(VLLogEnchantmentCode::IRON_SKIN))
        actor.removeEnchantment(VLLogEnchantmentCode::IRON_SKIN, false);
    // The qualified name calls the base version; a plain call would recurse into this method.
    VLLogIEnchantingSpellEffectorModule::affectActor(actor);
}

void VLLogIPestilenceSpellEffectorModule::onReachActor(VLLogActor& actor)
{
    // Made once, on the first actor reached, then reused.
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
    // The caster is tested first because its race is read at the end of the same condition.
    return pCaster && !actor.isWizard() && VLLogISpellEffectorModule::canTargetActor(actor) &&
           actor.race() != pCaster->race();
}

void VLLogISubversionSpellEffectorModule::affectActor(VLLogActor& actor)
{
    // The caster is fetched anew here, so it is tested again before its race is read.
    if (const VLLogActor* pCaster = spell().caster())
        actor.changeRace(pCaster->race(), false);
}
