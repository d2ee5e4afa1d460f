/*
 * Decides for each kind of spell effector which actors or corpses it may touch, and applies what
 * happens to them. The canTarget, showAftermath and castSubSpellAt queries change nothing; the
 * affect methods do the work, with amounts read from spellData() and the caster or race from
 * spell(). Plain damage and judgement both end in dealDamage, while the bury module hands over to
 * buryVictim, a free function that needs no effector. Healing and burying also send a message when
 * the session has a broker.
 */
#include "game/logic/spells/spelleffectorkinds.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/projectile.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

namespace
{
// May be null, so both callers test it before they send.
VLLogMessageBroker* sessionBroker()
{
    return VLLogNetwork::instance().sessionBroker();
}

Alignment alignmentOf(const VLLogActor& actor)
{
    return actor.physicalData().alignment();
}

// The time the burial holds the victim still, when it has sunk, and how far.
constexpr double buryHoldTime = 0.4;
// Counted from the start like the hold, so the descent itself takes 1.8 - 0.4 = 1.4.
constexpr double burySunkTime = 1.8;
constexpr float buryDepth = 2.0f;
} // namespace

// The base class test is not called here, unlike in the judgement and bury modules. An actor with
// no damage passes only if it is selectable and bears pestilence.
bool VLLogIHealSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    const bool needsHealing = actor.damageTaken() > 0 ||
                              (actor.isSelectable() && actor.hasEnchantment(VLLogEnchantmentCode::PESTILENCE));
    return needsHealing && raceIsNoEnemyOf(actor);
}

void VLLogIHealSpellEffectorModule::affectActor(VLLogActor& actor)
{
    // The hit points are sent here, once, whatever the heal's own broadcast would do.
    actor.setHitPoints(actor.hitPoints() + spellData().healValue(), true);
    // The value sent is read back from the actor after the change, so the message carries what the
    // actor now holds rather than the sum computed above.
    if (VLLogMessageBroker* pBroker = sessionBroker())
        pBroker->sendSetHitPoints(actor.clientData(), actor.hitPoints());
    // Selectability is not asked for here: a damaged actor that is not selectable loses its
    // pestilence too.
    if (actor.hasEnchantment(VLLogEnchantmentCode::PESTILENCE))
        actor.removeEnchantment(VLLogEnchantmentCode::PESTILENCE, false);
}

void VLLogIDamagingSpellEffectorModule::affectActor(VLLogActor& actor)
{
    dealDamage(actor, spellData().damageValue());
}

// The victims are affected first and looked at afterwards, only to decide on the splash. With no
// victims, seen stays false and nothing is shown.
void VLLogIDamagingSpellEffectorModule::affectLocation(const MexPoint3d& point)
{
    ctl_pvector<VLLogActor> victims;
    affectActorsInRadius(point, victims);
    const VLPhysRace local = static_cast<VLPhysRace>(VLLogScenario::instance().localRace());
    bool seen = false;
    for (VLLogActor* pVictim : victims)
        seen = seen || pVictim->isSeenByRace(local);
    if (seen)
        showSplashDamageEffect(MexTransform3d(point), spellData().detonationRadius());
}

bool VLLogIJudgementSpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    // Wizards are refused whatever their alignment.
    if (!VLLogISpellEffectorModule::canTargetActor(actor) || actor.isWizard())
        return false;
    const Alignment alignment = alignmentOf(actor);
    return alignment == CHAOS || alignment == NEUTRAL;
}

void VLLogIJudgementSpellEffectorModule::affectActor(VLLogActor& actor)
{
    std::int32_t damage = 0;
    switch (alignmentOf(actor))
    {
    case CHAOS:
        // Taken from the maximum, not from what is left, so a wounded creature gets the same
        // figure as an unhurt one.
        damage = actor.maxHitPoints();
        break;
    case NEUTRAL:
        // The cast drops the fraction: a proportion of 0.5 of 25 maximum hit points gives 12.
        damage = static_cast<std::int32_t>(spellData().damageProportion() * static_cast<float>(actor.maxHitPoints()));
        break;
    // Other alignments keep a damage of 0, which still goes through dealDamage.
    default:
        break;
    }
    dealDamage(actor, damage);
}

bool VLLogIJudgementSpellEffectorModule::showAftermath(const VLLogActor& actor) const
{
    return actor.hitPoints() == 0;
}

bool VLLogIJudgementSpellEffectorModule::castSubSpellAt(const VLLogActor& actor) const
{
    // Looks at alignment alone, so it can hold for actors that canTargetActor turns away.
    return alignmentOf(actor) == LAW;
}

namespace
{
// A corpse that rises or has risen lies flat no longer for the spell: only a lying or dying one is
// raised.
bool isRaisable(const VLLogCorpse& corpse)
{
    return corpse.state() == VLLogCorpse::LYING || corpse.state() == VLLogCorpse::DYING;
}
} // namespace

bool VLLogIRaiseDeadSpellEffectorModule::canTargetCorpse(const VLLogCorpse& corpse) const
{
    const VLPhysObjectData* pClass = corpse.classData();
    // A corpse without class data cannot be told to be a wizard's and is accepted.
    return isRaisable(corpse) && !(pClass && pClass->actorType() == ActorType::WIZARD);
}

void VLLogIRaiseDeadSpellEffectorModule::affectCorpse(VLLogCorpse& corpse)
{
    VLLogActor* pCaster = spell().caster();
    // The state is tested again because the corpse may have begun to rise between targeting and
    // effect; without a caster there is nobody to raise it for.
    if (pCaster && isRaisable(corpse))
        corpse.raise(pCaster);
}

bool VLLogIBurySpellEffectorModule::canTargetActor(const VLLogActor& actor) const
{
    return VLLogISpellEffectorModule::canTargetActor(actor) && actor.bodyType() == 0;
}

bool VLLogIBurySpellEffectorModule::showAftermath(const VLLogActor& actor) const
{
    return actor.hitPoints() == 0;
}

void VLLogIBurySpellEffectorModule::affectActor(VLLogActor& actor)
{
    if (actor.bodyType() != 0)
        return;
    // Sent before the local burial, while the victim still has its hit points.
    if (VLLogMessageBroker* pBroker = sessionBroker())
        pBroker->sendBuried(actor.clientData(), static_cast<std::int32_t>(spell().race()));
    buryVictim(actor, spell().race());
}

void buryVictim(VLLogActor& victim, VLPhysRace race)
{
    // A live victim's death flag is clear already; a dead one, waiting for its deletion, is not
    // brought back to be buried.
    if (victim.isDead())
        return;
    const double now = worldTimeNow();
    // A victim without an entity skips the motion and the tombstone and only takes the damage.
    if (victim.hasEntity())
    {
        W4dEntity& entity = *victim.pEntity();
        const MexTransform3d held = entity.localTransform();
        MexPoint3d sunkPosition = held.position();
        sunkPosition.setZ(sunkPosition.z() - buryDepth);
        // Copied from the held transform so that the rotation stays; only z changes, for example
        // from 5.0 to 3.0.
        MexTransform3d sunk = held;
        sunk.position(sunkPosition);
        // The same transform at both ends is what keeps the victim still until buryHoldTime.
        auto* pPlan = new PhysLinearMotionPlan(held, held, buryHoldTime);
        pPlan->add(sunk, burySunkTime);
        entity.entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(pPlan), now, 1);

        // Stays 0.0 if the stone has no such animation, and its deletion is then due at now.
        double duration = 0.0;
        if (W4dEntity* pStone = VLLogActorMaker::makeEntityAtGivenHeight("bury_victim_tombstone",
                                                                        entity.globalTransform()))
        {
            W4dEntityAnimation* pAnimation = nullptr;
            if (pStone->hasAnimations() && findEntityPlan(*pStone, "stone", &pAnimation))
                duration = pAnimation->play(pStone, now, 1, 0);
            W4dDeletionQueue::instance().add(pStone, now + duration);
        }
    }
    victim.takeDamage(victim.hitPoints(), race, true);
}
