/*
 * Picks the effect module that matches a spell's class and supplies the behaviour the modules
 * share. A spell calls create(), which settles the remote-copy flag, builds the module and then
 * its sub-spell, in that order. Later the spell asks the can-target tests and resists(), and
 * reaches the kind-specific overrides through affectActorNow() and affectCorpseNow(), which hold
 * those overrides back on a remote copy. The virtual methods here are neutral defaults: targets
 * are limited only by cover and selectability, and the effects do nothing.
 */
#include "game/logic/spells/ispelleffectormodule.hpp"

#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/enchantingmodules.hpp"
#include "game/logic/spells/fearbeacon.hpp"
#include "game/logic/spells/gooeyblob.hpp"
#include "game/logic/spells/spelleffectorkinds.hpp"
#include "game/logic/spells/teleport.hpp"
#include "game/logic/spells/tornadobeacon.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/key.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/weapondata.hpp"
#include "maths/circle2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

namespace
{
// The kinds without a module of their own yet show everything and change nothing.
VLLogISpellEffectorModule* makeForClass(VLLogISpellImpl& spell, const VLPhysSpellData& data)
{
    switch (data.spellClass())
    {
    // A summoning spell gets no module, so create() returns null for it just as for a spell
    // without data; users of the spell's module pointer must allow for null.
    case SUMMON:
        return nullptr;
    case HEAL:
        return new VLLogIHealSpellEffectorModule(spell, data);
    case DAMAGING:
        return new VLLogIDamagingSpellEffectorModule(spell, data);
    case JUDGEMENT:
        return new VLLogIJudgementSpellEffectorModule(spell, data);
    case RAISE_DEAD:
        return new VLLogIRaiseDeadSpellEffectorModule(spell, data);
    case BURY:
        return new VLLogIBurySpellEffectorModule(spell, data);
    case FEAR:
        return new VLLogIFearSpellEffectorModule(spell, data);
    case BLOODLUST:
        return new VLLogIBloodlustSpellEffectorModule(spell, data);
    case HASTE:
        return new VLLogIHasteSpellEffectorModule(spell, data);
    case INVISIBILITY:
        return new VLLogIInvisibilitySpellEffectorModule(spell, data);
    case IRON_SKIN:
        return new VLLogIIronSkinSpellEffectorModule(spell, data);
    case MAGIC_EYE:
        return new VLLogIMagicEyeSpellEffectorModule(spell, data);
    case GORGON_STARE:
        return new VLLogIGorgonStareSpellEffectorModule(spell, data);
    case LURE:
        return new VLLogILureSpellEffectorModule(spell, data);
    case PESTILENCE:
        return new VLLogIPestilenceSpellEffectorModule(spell, data);
    case DISENCHANT:
        return new VLLogIDisenchantSpellEffectorModule(spell, data);
    case SUBVERSION:
        return new VLLogISubversionSpellEffectorModule(spell, data);
    case EXCALIBUR:
        return new VLLogIExcaliburSpellEffectorModule(spell, data);
    case SCYTHIAN_BOW:
        return new VLLogIScythianBowSpellEffectorModule(spell, data);
    case MORPH:
        return new VLLogIMorphSpellEffectorModule(spell, data);
    case TORNADO:
        return new VLLogITornadoSpellEffectorModule(spell, data);
    case TELEPORT:
        return new VLLogITeleportSpellEffectorModule(spell, data);
    case GOOEY_BLOB:
        return new VLLogIGooeyBlobSpellEffectorModule(spell, data);
    default:
        return new VLLogISpellEffectorModule(spell, data);
    }
}
} // namespace

VLLogISpellEffectorModule* VLLogISpellEffectorModule::create(VLLogISpellImpl& spell)
{
    if (!spell.hasSpellData())
        return nullptr;
    // The flag is only ever raised here, never cleared. A casterless spell skips this test and
    // keeps the flag it was constructed with, which is how a sub-spell inherits the state of its
    // parent.
    if (spell.hasCaster() && NetNetwork::instance().isSessionOpen() &&
        !VLLogNetwork::instance().isLocalRace(static_cast<int>(spell.caster()->race())))
        spell.setRemoteCopy(true);
    VLLogISpellEffectorModule* pModule = makeForClass(spell, *spell.spellData());
    if (!pModule)
        return nullptr;
    // Must come before makeSubSpell(), which passes the module's flag on to the sub-spell; in the
    // other order a remote copy's sub-spell would be made as a driving one and would change actors
    // here.
    pModule->setRemoteCopy(spell.isRemoteCopy());
    pModule->makeSubSpell();
    return pModule;
}

VLLogISpellEffectorModule::VLLogISpellEffectorModule(VLLogISpellImpl& spell, const VLPhysSpellData& data)
    : pSpell_(&spell), pSpellData_(&data)
{
}

VLLogISpellEffectorModule::~VLLogISpellEffectorModule()
{
    delete pSubSpell_;
}

void VLLogISpellEffectorModule::makeSubSpell()
{
    if (!pSpellData_->hasSubSpell())
        return;
    // The names of the spells whose sub-spells are being made: a chain of sub-spells that comes back
    // to one of them (a spell that names itself) would never end, and stops there.
    static std::vector<string> making;
    // Example: A names B and B names A. Making A pushes "A" and creates B, whose own module
    // arrives here during that call, finds "A" in the list and stays without a sub-spell. The
    // chain is A, then B, then ends.
    const string& name = pSpell_->name();
    const string& subSpell = pSpellData_->subSpell();
    // The spell's own name is compared separately because it is pushed only after this test, so
    // the list alone would not yet show a spell that names itself.
    if (subSpell == name || std::find(making.begin(), making.end(), subSpell) != making.end())
        return;
    // The push and pop must enclose the creation, since the nested modules are made inside that
    // call. Popping afterwards lets a later, unrelated spell use the same name as its sub-spell
    // again.
    making.push_back(name);
    pSubSpell_ = VLLogSpell::createCasterless(std::string_view(subSpell.c_str(), subSpell.length()), remoteCopy_);
    making.pop_back();
}

bool VLLogISpellEffectorModule::allowedIndoors(const MexPoint3d& point) const
{
    if (!pSpellData_->disableIndoors())
        return true;
    // The navigation space keeps no covered-everywhere flag: only the point's own cover counts.
    return !VLLogScenario::instance().navigation().isUnderCover(point);
}

bool VLLogISpellEffectorModule::affectsKindOf(const VLLogActor& actor) const
{
    return pSpellData_->affectsNonCreatures() || actor.isSelectable();
}

bool VLLogISpellEffectorModule::canTargetLocation(const MexPoint3d& point) const
{
    return allowedIndoors(point);
}

bool VLLogISpellEffectorModule::canTargetCorpse(const VLLogCorpse& corpse) const
{
    return allowedIndoors(corpse.position());
}

bool VLLogISpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    MexPoint3d position;
    actor.position(&position);
    // Both conditions must hold: a selectable creature under cover is still refused when the data
    // disable the spell indoors.
    return allowedIndoors(position) && affectsKindOf(actor);
}

bool VLLogISpellEffectorModule::showAftermath(const VLLogActor&) const
{
    return true;
}

void VLLogISpellEffectorModule::onReachActor(VLLogActor&)
{
}

std::int32_t VLLogISpellEffectorModule::enchantmentCode() const
{
    return 0;
}

void VLLogISpellEffectorModule::affectLocation(const MexPoint3d&)
{
}

void VLLogISpellEffectorModule::affectActor(VLLogActor&)
{
}

void VLLogISpellEffectorModule::affectCorpse(VLLogCorpse&)
{
}

bool VLLogISpellEffectorModule::castSubSpellAt(const VLLogActor&) const
{
    return true;
}

bool VLLogISpellEffectorModule::lastActorPredicate(const VLLogActor&) const
{
    return false;
}

bool VLLogISpellEffectorModule::resists(VLLogActor& actor) const
{
    // The race exemption applies only to spells aimed at actors. A spell aimed at a location can
    // be resisted by its own race.
    if (pSpellData_->isTargetedAtActor() && pSpell_->race() == actor.race())
        return false;
    const VLPhysKey key = vlPhysKey(pSpell_->name().c_str());
    // A throw that is still valid settles the matter before the table is consulted, so repeated
    // hits by the same spell do not give a fresh roll while it lasts. The key comes from the
    // spell's name, so a throw against one spell does not cover another.
    if (actor.savingThrowStillValid(key))
        return true;
    return VLPhysSavingThrowTable::instance().roll(key, actor.physicalData().savingThrowModifier(key));
}

void VLLogISpellEffectorModule::affectActorNow(VLLogActor& actor)
{
    // Recorded ahead of the effect and on remote copies too, so the mark does not depend on which
    // computer drives the caster.
    if (pSpellData_->isAggressive())
        actor.setLastEnchanterRace(pSpell_->race());
    // Only the kind's own effect is held back on a remote copy; the burn step below still runs.
    if (!remoteCopy_)
        affectActor(actor);
    // Remote copies too: the burn data sends the fire to the driver of the actor's race.
    if (pSpellData_->hasBurnData())
        actor.igniteFromWeapon(pSpellData_->burnData(),
                               actor.hasEntity() ? actor.pEntity()->globalTransform().position() : MexPoint3d(),
                               pSpell_->race());
}

void VLLogISpellEffectorModule::affectCorpseNow(VLLogCorpse& corpse)
{
    // Corpses have neither an enchanter mark nor a burn step, so a remote copy does nothing at all
    // here.
    if (!remoteCopy_)
        affectCorpse(corpse);
}

void VLLogISpellEffectorModule::castSubSpell(VLLogActor& actor)
{
    // Null when the data name no sub-spell or when makeSubSpell() cut a circular chain.
    if (pSubSpell_)
        pSubSpell_->cast(&actor);
}

bool VLLogISpellEffectorModule::causesEnchantments() const
{
    return pSpellData_->causesEnchantments();
}

void VLLogISpellEffectorModule::affectActorsInRadius(const MexPoint3d& point, ctl_pvector<VLLogActor>& victims)
{
    // The caller's list is overwritten, not appended to, and the loop walks that same list, so it
    // must not be altered while the victims are being affected.
    victims = pSpell_->victimsAround(point);
    // Calls the spell's affectActor(), not this module's virtual of the same name, so each victim
    // passes through the saving throw, the delay and the sub-spell. Calling the module directly
    // would skip them all.
    for (VLLogActor* pVictim : victims)
        pSpell_->affectActor(*pVictim);
}

VLLogActor* VLLogISpellEffectorModule::casterWizard() const
{
    // The caster can be null even for a spell that began with one, because the spell forgets its
    // caster when that actor goes away.
    VLLogActor* pCaster = pSpell_->caster();
    return pCaster && pCaster->isWizard() ? pCaster : nullptr;
}

void VLLogISpellEffectorModule::dealDamage(VLLogActor& victim, std::int32_t damage) const
{
    // Without a wizard the damage is still credited to the spell's race, so a delivery that
    // outlives its caster has an owner.
    if (VLLogActor* pWizard = casterWizard())
        victim.takeDamage(damage, pWizard, false);
    else
        victim.takeDamage(damage, pSpell_->race(), false);
}

bool VLLogISpellEffectorModule::raceIsNoEnemyOf(const VLLogActor& actor) const
{
    // Race 0 and the actor's own race are answered first, so the scenario is only asked about two
    // different races. The question runs one way: how the spell's race regards the actor's, not
    // the reverse. Anything other than ENEMY counts as no enemy.
    const VLPhysRace race = pSpell_->race();
    if (race == 0 || race == actor.race())
        return true;
    return VLLogScenario::instance().race(race).dispositionTo(actor.race()) != Disposition::ENEMY;
}

std::ostream& operator<<(std::ostream& out, const VLLogISpellEffectorModule& module)
{
    out << module.className() << " " << static_cast<const void*>(&module) << " start\n";
    return out << module.className() << " " << static_cast<const void*>(&module) << " end\n";
}
