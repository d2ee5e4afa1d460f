// A spell on its way from the cast to its effect: the location chain (delivery on the ground,
// impact, detonation on the spot or as a growing circle), the avoidance area, the actor and
// corpse chains with their saving throws and sub-spells, and the display of the effect models.
//
// Clocks: the delays are simulation events (simulation time); the growing circle is stepped on
// world time and starts at the world time now; avoidance areas expire at world time; effect
// models play and go on world time.

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/spellareaeffect.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/spellimpacteffector.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/spelldata.hpp"
#include "maths/circle2d.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racefilter.hpp"
#include "network/network.hpp"
#include "terrain/levelingame.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"

#include <memory>

namespace
{
// How far from an effect an actor friendly to the local race makes it visible.
constexpr float effectWitnessRadius = 3.0f;
// How high an avoidance area reaches above the ground at its centre.
constexpr float avoidanceAreaHeight = 100.0f;

// The attachment point of the effect placements on the target: centre, top, base.
std::int32_t attachmentPointOf(SpellEffectPlacement placement)
{
    // Only three placements reach this function from showEffectOnActor, so the default of 0 stands
    // for AT_TARGET_TOP.
    switch (placement)
    {
    case AT_TARGET_CENTRE:
        return 2;
    case AT_TARGET_BASE:
        return 1;
    default:
        return 0;
    }
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}
} // namespace

// The location chain.

void VLLogISpellImpl::deliverAt(const MexPoint2d& groundPoint)
{
    if (!pSpellData_)
        return;
    // Stays 0 when there is no level or the point lies outside it, as a random burst point near
    // the edge may.
    float z = 0.0f;
    if (const LevelInGame* pLevel = VLLogScenario::instance().gameData().level())
        if (pLevel->contains(groundPoint.x(), groundPoint.y()))
            z = pLevel->terrainHeight(groundPoint.x(), groundPoint.y());
    const MexPoint3d point(groundPoint.x(), groundPoint.y(), z);
    if (pSpellData_->hasDeliveryEffect())
        showEffectAt(point, pSpellData_->deliveryEffect());
    // A delay of exactly 0 goes on in the same call, so a spell with no delays runs from delivery
    // to detonation before deliverAt returns. Otherwise an event carries a counted pointer, so the
    // spell outlives its caller's handle while it waits.
    const double delay = pSpellData_->deliveryToImpactDelay();
    if (delay == 0.0)
        impactAt(point);
    else
        VLLogISpellImpactDelay::schedule(delay, countedPointer(), point);
}

void VLLogISpellImpl::impactAt(const MexPoint3d& point)
{
    if (!pSpellData_)
        return;
    if (pSpellData_->hasImpactEffect())
        showEffectAt(point, pSpellData_->impactEffect());
    // Made at impact and not at detonation, so the area already stands while the detonation delay
    // runs.
    if (pSpellData_->hasAvoidanceArea())
        createAvoidanceArea(point);
    const double delay = pSpellData_->impactToLogicalDetonationDelay();
    if (delay == 0.0)
        detonateAt(point);
    else
        VLLogILocationTargetedSpellDetonationDelay::schedule(delay, countedPointer(), point);
}

void VLLogISpellImpl::detonateAt(const MexPoint3d& point)
{
    if (!pSpellData_)
        return;
    // Without an area effect the module acts once, on the location itself. With one, the module's
    // location call is not made and each actor the circle reaches goes through affectActor
    // instead.
    if (!pSpellData_->isAreaEffect())
    {
        if (pModule_)
            pModule_->affectLocation(point);
        return;
    }
    const float initial = pSpellData_->areaEffectInitialRadius();
    const float final = pSpellData_->areaEffectFinalRadius();
    const float interval = pSpellData_->areaEffectExpansionInterval();
    // An interval of 0 or less reaches the final radius at the first step.
    const bool atOnce = !(interval > 0.0f);
    const float start = atOnce ? final : initial;
    // Growth is in units per second: from 2 to 10 in 4 seconds gives 2. The atOnce case also keeps
    // an interval of 0 out of the division; the circle then starts at its final radius.
    const float growth = atOnce ? 0.0f : (final - initial) / interval;
    // The navigation space owns it from here.
    new VLLogISpellAreaEffectDetonation(countedPointer(), point, worldTimeNow(), start, final, growth);
}

void VLLogISpellImpl::createAvoidanceArea(const MexPoint3d& point)
{
    // The space deletes the area when it expires.
    auto* pArea = new NavAvoidanceArea(VLLogScenario::instance().navigation(), MexPoint2d(point.x(), point.y()),
                                       pSpellData_->avoidanceRadius(), avoidanceAreaHeight,
                                       pSpellData_->avoidanceDanger());
    // Set in world time, the same clock as the growing circle, not the simulation time of the
    // delay events.
    pArea->setExpiryTime(worldTimeNow() + pSpellData_->avoidanceDuration());
    // The exemption names the races friendly to the spell's race, which leaves the area in force
    // for the others. Without this flag nobody is exempt, the caster's own side included.
    if (pSpellData_->avoidanceEnemiesOnly())
        pArea->setExemption(CtlCountedPtr<NavRaceFilter>(
            new NavRaceMaskFilter(VLLogAIHelper::friendlyRaceMask(static_cast<std::int32_t>(race_)))));
}

// The actor and corpse chains.

void VLLogISpellImpl::affectActor(VLLogActor& actor)
{
    if (!pSpellData_)
        return;
    // The sub-spell goes after the chain, unless the actor went meanwhile.
    const std::uint32_t id = actor.clientData();
    // An actor the module cannot target gets no effects and no saving throw, but may still receive
    // the sub-spell below.
    if (pModule_ && pModule_->canTargetActor(actor))
    {
        // Called before the saving throw, so the module hears of the actor even if it then
        // resists. The attempted effects are shown in both cases too.
        pModule_->onReachActor(actor);
        if (pSpellData_->hasVictimAttemptedEffect())
            showEffectOnActor(pSpellData_->victimAttemptedEffect(), actor);
        if (pSpellData_->hasVictimAttemptedAuxilliaryEffect())
            showEffectOnActor(pSpellData_->victimAttemptedAuxilliaryEffect(), actor);
        // Resisting stops only this spell's own effect; the sub-spell is still considered
        // afterwards.
        if (pModule_->resists(actor))
            actor.playMagicResistanceEffect();
        else
        {
            // Recorded before the delay, so the enchanter's race is already known when the effect
            // lands.
            if (pSpellData_->isAggressive())
                actor.setLastEnchanterRace(race_);
            const double delay = pSpellData_->attemptAffectToSucceedAffectDelay();
            if (delay == 0.0)
                detonateOnActor(actor);
            else
                VLLogIActorTargetedSpellDetonationDelay::schedule(delay, countedPointer(), &actor);
        }
    }
    const VLLogScenario& scenario = VLLogScenario::instance();
    // The detonation may have removed the actor, so it is looked up again by the id saved at the
    // start. Comparing addresses also rules out another actor that has since taken that id.
    if (!pModule_ || !pModule_->hasSubSpell() || !scenario.hasActor(id) || &scenario.actor(id) != &actor)
        return;
    // Where the main effect is delayed, the sub-spell is cast now and so comes before it.
    if (pModule_->castSubSpellAt(actor))
        pModule_->castSubSpell(actor);
}

void VLLogISpellImpl::detonateOnActor(VLLogActor& actor)
{
    if (!pSpellData_)
        return;
    // Spells that cause enchantments show no succeeded effect from here, even if their data names
    // one.
    if (!pSpellData_->causesEnchantments() && pSpellData_->hasVictimSucceededEffect())
        showEffectOnActor(pSpellData_->victimSucceededEffect(), actor);
    if (pModule_)
        pModule_->affectActorNow(actor);
    // Asked after affectActorNow, so the module can answer according to what the effect did.
    if (pSpellData_->hasVictimAftermathEffect() && pModule_ && pModule_->showAftermath(actor))
        showEffectOnActor(pSpellData_->victimAftermathEffect(), actor);
}

void VLLogISpellImpl::affectCorpse(VLLogCorpse& corpse)
{
    if (!pSpellData_)
        return;
    // Shown before the module is asked, unlike in the actor chain, so even a corpse the module
    // refuses shows the attempt. Corpses have no saving throw and no sub-spell.
    if (pSpellData_->hasVictimAttemptedEffect())
        showWorldEffect(corpse.position(), pSpellData_->victimAttemptedEffect());
    if (!pModule_ || !pModule_->canTargetCorpse(corpse))
        return;
    const double delay = pSpellData_->attemptAffectToSucceedAffectDelay();
    if (delay == 0.0)
        detonateOnCorpse(corpse);
    else
        VLLogICorpseTargetedSpellDetonationDelay::schedule(delay, countedPointer(), &corpse);
}

void VLLogISpellImpl::detonateOnCorpse(VLLogCorpse& corpse)
{
    if (!pSpellData_)
        return;
    if (pSpellData_->hasVictimSucceededEffect())
        showWorldEffect(corpse.position(), pSpellData_->victimSucceededEffect());
    if (pModule_)
        pModule_->affectCorpseNow(corpse);
}

ctl_pvector<VLLogActor> VLLogISpellImpl::victimsAround(const MexPoint3d& point) const
{
    ctl_pvector<VLLogActor> victims;
    if (!pSpellData_)
        return victims;
    // An area spell uses the radius its circle ends with, not the present one; other spells use
    // their detonation radius.
    const float radius =
        pSpellData_->isAreaEffect() ? pSpellData_->areaEffectFinalRadius() : pSpellData_->detonationRadius();
    const VLLogScenario& scenario = VLLogScenario::instance();
    ctl_pvector<NavMobileActor> found;
    scenario.navigation().actorsInCircle(MexCircle2d(MexPoint2d(point.x(), point.y()), radius), false, found);
    const float radius2 = radius * radius;
    for (NavMobileActor* pFound : found)
    {
        const std::uint32_t id = pFound->entity().clientData();
        // Entities whose client data belongs to no scenario actor are skipped, since looking them
        // up would find nothing.
        if (!scenario.hasActor(id))
            continue;
        VLLogActor& actor = scenario.actor(id);
        const MexPoint3d at = positionOf(actor);
        const float dx = at.x() - point.x();
        const float dy = at.y() - point.y();
        // The navigation query only gathers candidates; the actor's own position decides, with
        // height ignored. At radius 5 an actor offset by 3 and 4 is kept (25 <= 25), one offset by
        // 4 and 4 is dropped (32).
        if (dx * dx + dy * dy <= radius2)
            victims.push_back(&actor);
    }
    return victims;
}

// The effect display.

bool VLLogISpellImpl::effectVisibleAt(const MexPoint3d& point) const
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    const std::int32_t local = scenario.localRace();
    // The local player sees the effect if the caster is of the local race or is seen by it. A
    // missing caster leaves it to the witnesses near the point.
    if (pCaster_ && (static_cast<std::int32_t>(pCaster_->race()) == local ||
                     pCaster_->isSeenByRace(static_cast<VLPhysRace>(local))))
        return true;
    // The mask holds the races to leave out, so only actors friendly to the local race count as
    // witnesses, and one is enough.
    const NavRaceMaskFilter others(VLLogAIHelper::nonFriendlyRaceMask(local));
    ctl_pvector<NavMobileActor> witnesses;
    return scenario.navigation().actorsInCircle(MexCircle2d(MexPoint2d(point.x(), point.y()), effectWitnessRadius),
                                                false, &others, witnesses) != 0;
}

void VLLogISpellImpl::showEffectAt(const MexPoint3d& point, const VLPhysBasicSpellEffectData& effect) const
{
    // Only this way of showing an effect tests visibility; showWorldEffect and showEffectOnActor
    // do not, so effects on victims and corpses appear regardless.
    if (effectVisibleAt(point))
        showEffectModel(point, effect);
}

void VLLogISpellImpl::showWorldEffect(const MexPoint3d& point, const VLPhysEnhancedSpellEffectData& effect) const
{
    showEffectModel(MexPoint3d(point.x(), point.y(), point.z() + effect.zShift()), effect);
}

void VLLogISpellImpl::showEffectOnActor(const VLPhysEnhancedSpellEffectData& effect, VLLogActor& actor) const
{
    switch (effect.placement())
    {
    case AT_LOCATION:
        showWorldEffect(positionOf(actor), effect);
        break;
    case AT_TARGET_CENTRE:
    case AT_TARGET_TOP:
    case AT_TARGET_BASE:
        // The model is tied to the actor, so it moves along with it, whereas AT_LOCATION leaves it
        // standing where the actor was.
        actor.attachEffect(effect.effectName().c_str(), effect.animationName().c_str(),
                           attachmentPointOf(effect.placement()), effect.zShift(), 1, !effect.facesCamera(), false);
        break;
    case APPLIED_TO_TARGET:
        // No model is made here: the animation plays on the target's own entity, so an actor
        // without one shows nothing.
        if (W4dEntityAnimation* pAnimation = effect.animation(); pAnimation && actor.hasEntity())
            pAnimation->play(actor.pEntity(), worldTimeNow(), 1, 1);
        break;
    }
}

void VLLogISpellImpl::showEffectModel(const MexPoint3d& point, const VLPhysBasicSpellEffectData& effect) const
{
    MexTransform3d transform(point);
    // Only the camera's heading is copied, with the other two angles at 0, so the model turns to
    // the view but stays upright. Without cameras there is no heading to ask for and the plain
    // position is used.
    if (effect.facesCamera() && VLLogCameras::instance().nCameras() != 0)
        transform = MexTransform3d(
            MexEulerAngles(VLLogCameras::instance().viewHeading(), MexRadians(0.0f), MexRadians(0.0f)), point);
    W4dEntity* pModel = VLLogActorMaker::makeEntityAtGivenHeight(effect.effectName().c_str(), transform);
    if (!pModel)
        return;
    pModel->visible(true);
    const double now = worldTimeNow();
    double duration = 0.0;
    if (W4dEntityAnimation* pAnimation = effect.animation())
        duration = pAnimation->play(pModel, now, 1, 1);
    // Handing the model to the deletion queue ends this method's care for it. An animation that
    // starts at 100 and lasts 2.5 has it deleted at 102.5; without an animation the duration is 0
    // and it is due at once.
    W4dDeletionQueue::instance().add(pModel, now + duration);
}

// The projectiles' effector.

CtlCountedPtr<VLLogImpactEffector> VLLogSpell::createImpactEffector(std::string_view name, VLPhysRace race)
{
    // Where the race is driven elsewhere the projectile is a copy: it shows its effects and harms
    // nobody, as the copy of a cast does; the driver's computer deals them and sends them.
    const bool remoteCopy =
        NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(static_cast<int>(race));
    // The handle is needed only to reach the counted pointer and is deleted on return; the
    // effector's pointer then keeps the spell alive until the projectile hits.
    std::unique_ptr<VLLogSpell> spell(new VLLogSpell(new VLLogISpellImpl(name, race, remoteCopy)));
    if (!spell)
        return CtlCountedPtr<VLLogImpactEffector>();
    return CtlCountedPtr<VLLogImpactEffector>(new VLLogIImpactEffectorSpellProjectile(spell->countedPointer()));
}
