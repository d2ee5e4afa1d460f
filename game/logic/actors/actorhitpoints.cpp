// The actor's hit points, immunity, death protection and health bar; damage, death and its
// scoring, flinching, the army of a dead wizard and kill experience.

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/teleport.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/experiencedata.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/marker.hpp"
#include "game/data/objectdata.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"

#include <algorithm>

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// One generator for the army-death delays, its seed through the recorder on first use.
MexBasicRandom& armyDeathRandom()
{
    static MexBasicRandom random;
    return random;
}
} // namespace

std::int32_t VLLogActor::hitPoints() const
{
    return pImpl_->hitPoints_;
}

std::int32_t VLLogActor::maxHitPoints() const
{
    return pImpl_->maxHitPoints_;
}

std::int32_t VLLogActor::damageTaken() const
{
    return pImpl_->maxHitPoints_ - pImpl_->hitPoints_;
}

// A maximum of 0 gives 0 instead of a division by zero.
float VLLogActor::healthRatio() const
{
    if (pImpl_->maxHitPoints_ == 0)
        return 0.0f;
    return static_cast<float>(pImpl_->hitPoints_) / static_cast<float>(pImpl_->maxHitPoints_);
}

// Caps the value at the maximum but does not raise it to 0, so callers pass 0 or more. Reaching 0
// here clears the selection but does not start the death; that is left to applyDamage().
void VLLogActor::setHitPoints(std::int32_t value, bool noBroadcast)
{
    VLLogActorImpl& impl = *pImpl_;
    impl.hitPoints_ = std::min(value, impl.maxHitPoints_);
    // A fully healed wizard forgets who last hurt it, so a later death by its own race is no
    // longer credited to that attacker.
    if (isWizard() && impl.hitPoints_ >= impl.maxHitPoints_)
        VLLogScenario::instance().gameData().clearWizardAttacker(race());
    notifyObservers(1, HIT_POINTS_CHANGED);
    if (impl.hitPoints_ == 0)
        impl.selectionState_ = VLLogSelection::NOT_SELECTED;
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker();
        pBroker && !noBroadcast && VLLogNetwork::instance().isLocalRace(race()))
        pBroker->sendSetHitPoints(clientData(), impl.hitPoints_);
    // Comes last because the bar depends on both the new hit points and the selection state
    // changed above.
    updateHealthBar();
}

// A lower maximum cuts the hit points, a higher one leaves them: 80 of 100 becomes 60 of 60 or 80
// of 150. Unlike setHitPoints(), this sends no notice or message and does not redraw the bar.
void VLLogActor::setMaxHitPoints(std::int32_t value)
{
    pImpl_->maxHitPoints_ = value;
    pImpl_->hitPoints_ = std::min(pImpl_->hitPoints_, value);
}

void VLLogActor::heal(std::int32_t amount)
{
    setHitPoints(std::min(pImpl_->maxHitPoints_, pImpl_->hitPoints_ + amount));
}

// The product is cut to a whole number, and a positive fraction leaves at least 1 point: 0.01 of
// 50 is 0.5, which becomes 0 and is raised to 1. Observers and the session are not told.
void VLLogActor::setHealthFraction(float fraction)
{
    VLLogActorImpl& impl = *pImpl_;
    impl.hitPoints_ = static_cast<std::int32_t>(static_cast<float>(impl.maxHitPoints_) * fraction);
    if (impl.hitPoints_ == 0 && fraction > 0.0f)
        impl.hitPoints_ = 1;
}

// Immune through the class data for good, or until the set simulation time; at exactly that time
// the immunity is over.
bool VLLogActor::isImmuneNow() const
{
    return physicalData().isImmune() || simulationNow() < pImpl_->immuneUntil_;
}

void VLLogActor::setImmuneUntil(double time)
{
    pImpl_->immuneUntil_ = time;
}

double VLLogActor::immuneUntil() const
{
    return pImpl_->immuneUntil_;
}

void VLLogActor::preventCorpse()
{
    pImpl_->leavesCorpse_ = false;
}

bool VLLogActor::leavesCorpse() const
{
    return pImpl_->leavesCorpse_;
}

void VLLogActor::setDeathProtection(bool on)
{
    pImpl_->deathProtected_ = on;
}

bool VLLogActor::isDeathProtected() const
{
    return pImpl_->deathProtected_;
}

bool VLLogActor::wasAttacked() const
{
    return pImpl_->wasDamaged_;
}

double VLLogActor::lastDamageTime() const
{
    return pImpl_->lastDamageTime_;
}

bool VLLogActor::damagedWithin(double seconds) const
{
    return simulationNow() - pImpl_->lastDamageTime_ < seconds;
}

// The bar is not adjusted but made anew, with the ratio as a percentage: 30 of 40 points give 75.
// A frozen or unselected actor is left without one.
void VLLogActor::updateHealthBar()
{
    VLLogActorImpl& impl = *pImpl_;
    delete impl.pHealthBar_;
    impl.pHealthBar_ = nullptr;
    if (impl.frozen_ || impl.selectionState_ == VLLogSelection::NOT_SELECTED)
        return;
    impl.pHealthBar_ = new VLPhysMarker(*impl.pPhysicalActor_, healthRatio() * 100.0);
}

bool VLLogActor::hasHealthBar() const
{
    return pImpl_->pHealthBar_ != nullptr;
}

// For damage without an attacking actor: nobody gains experience and the victim does not strike
// back.
void VLLogActor::takeDamage(std::int32_t damage, VLPhysRace race, bool noBroadcast)
{
    applyDamage(damage, race, nullptr, noBroadcast);
}

// The attacker must not be null. The reaction comes before the damage, while the actor still has
// its hit points. A hit by the present target is recorded, which makes reactToEnemy() hold on to
// that target when others strike soon after.
void VLLogActor::takeDamage(std::int32_t damage, VLLogActor* pAttacker, bool noBroadcast)
{
    if (isAggressionTarget(*pAttacker))
        markHitByAggressionTarget();
    if (canAutoAttack() && mayRespondToAttack())
        reactToEnemy(pAttacker);
    applyDamage(damage, pAttacker->race(), pAttacker, noBroadcast);
}

// The common path for damage: reduce the points, tell the session and the observers, then either
// reward the attacker and perhaps flinch, or settle the kill. A hit that an immunity cuts to 0
// still counts as an attack, with its time, notices and message.
void VLLogActor::applyDamage(std::int32_t damage, VLPhysRace race, VLLogActor* pAttacker, bool noBroadcast)
{
    VLLogActorImpl& impl = *pImpl_;
    if (isDead() || impl.hitPoints_ <= 0)
        return;
    // Negative damage counts as 0, so it cannot heal.
    damage = std::max(damage, 0);
    if (isImmuneNow())
        damage = 0;
    const VLPhysObjectData& data = physicalData();
    impl.hitPoints_ -= damage;
    // With 5 points and 8 damage the difference is -3, which becomes 0, or 1 for a protected or
    // indestructible actor. Such an actor therefore never reaches the death part below.
    if (impl.hitPoints_ < 1)
        impl.hitPoints_ = impl.deathProtected_ || data.isIndestructible() ? 1 : 0;
    // The message carries the remaining hit points rather than the damage, and 0 as the attacker's
    // id when there is none.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && !noBroadcast)
        pBroker->sendActorDamaged(clientData(), impl.hitPoints_, impl.hitPoints_ <= 0,
                                  pAttacker ? pAttacker->clientData() : 0, race);
    impl.wasDamaged_ = true;
    impl.lastDamageTime_ = simulationNow();
    updateHealthBar();
    onDamaged(damage);
    notifyObservers(1, HIT_POINTS_CHANGED);
    notifyObservers(1, DAMAGED);

    if (impl.hitPoints_ > 0)
    {
        // Remembered so that the wizard's later death by its own race can be credited to this
        // attacker's race.
        if (isWizard())
            VLLogScenario::instance().gameData().setWizardAttacker(this->race(), race);
        // The experience equals the damage after immunity. A killing blow does not come here; it
        // is rewarded through creditKill().
        if (pAttacker)
            pAttacker->addExperiencePoints(damage);
        // Blows from the actor's own aggression target do not make it flinch, however hard they
        // are.
        if (damage > data.flinchThreshold() && canStartActivity(VLLogActivityCode::FLINCHING) &&
            !(pAttacker && isAggressionTarget(*pAttacker)))
            flinch();
        return;
    }

    // Credited before onHitPointsExhausted(), while the victim is not yet dead and can still be
    // found holding a place of power.
    if (pAttacker)
        pAttacker->creditKill(*this);
    const VLPhysRace ownRace = this->race();
    // Damage from the victim's own race. A wizard last hurt by race 3 that then falls to its own
    // race gives the kill to race 3. With no other attacker on record it is a plain loss, and for
    // a wizard also a self kill.
    if (race == ownRace)
    {
        const std::int32_t attacker =
            isWizard() ? VLLogScenario::instance().gameData().wizardAttacker(ownRace) : 0;
        if (attacker != 0 && attacker != ownRace)
            scoreDeath(static_cast<VLPhysRace>(attacker), 0, true);
        else
        {
            scoreDeath(ownRace, 0, true);
            if (isWizard())
                VLLogScenario::instance().raceScore(ownRace).countWizardSelfKill();
        }
    }
    else if (ownRace != NO_RACE)
        scoreDeath(race, data.scoreValueWhenKilled(), isWizard());
    // Last, because it may revive, change or kill the actor, and the scoring above needs the
    // victim as it fell.
    onHitPointsExhausted();
}

// Does nothing while hit points remain. The gross value is added only if noGross is false. A death
// scored by the actor's own race is a loss and no kill, and there a gooey_blob is not counted at
// all; otherwise one side gets the kill and the other the loss.
void VLLogActor::scoreDeath(VLPhysRace scoringRace, std::int32_t gross, bool noGross)
{
    if (pImpl_->hitPoints_ > 0)
        return;
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!noGross)
        scenario.raceScore(scoringRace).addGross(gross);
    if (scoringRace == race())
    {
        if (physicalClassName() != "gooey_blob")
            scenario.raceScore(race()).countLoss(*this);
        return;
    }
    scenario.raceScore(scoringRace).countKill(*this);
    scenario.raceScore(race()).countLoss(*this);
}

// Picks one of three outcomes, in this order: back home with the previous upgrade, the damaged
// form, or death. Each sends its own message to the session.
void VLLogActor::onHitPointsExhausted()
{
    VLLogActorImpl& impl = *pImpl_;
    impl.hitPoints_ = 0;
    const NetNetwork& network = NetNetwork::instance();
    // In an open session only the host decides the outcome; another machine stops after setting
    // the points to 0.
    if (network.isSessionOpen() && !network.isHost())
        return;
    if (impl.usingObject_)
        return;
    // An upgraded mobile actor whose class trades experience for life goes home with its previous
    // upgrade and full hit points.
    if (physicalData().willTradeExperienceForLife() && isUpgraded())
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(this))
        {
            // The upgrade is reverted first, so the placement and the upgradeIndex() sent below
            // already describe the actor as it returns.
            revertUpgrade();
            const MexPoint3d home =
                VLLogScenario::instance().findPlacement(static_cast<std::int32_t>(race()), physicalData().name());
            teleportActor(*pMobile, home, true);
            if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
                pBroker->sendRevived(clientData(), upgradeIndex(), home);
            return;
        }
    if (physicalData().hasDamagedForm())
    {
        becomeDamagedForm();
        if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
            pBroker->sendDamagedForm(clientData());
        return;
    }
    die();
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendDied(clientData());
}

// Runs once per actor: the test of isDead() makes a second call do nothing. The steps that need
// the actor still alive or its entity come before isDead(true), the clearing up after it.
void VLLogActor::die()
{
    VLLogActorImpl& impl = *pImpl_;
    if (isDead())
        return;
    impl.hitPoints_ = 0;
    // Shown before the actor is marked dead and its own body is replaced or removed.
    if (isWizard() && isActive() && hasEntity())
        showWizardDeath();
    // hasActiveEnchantments() has already proved that the collection exists, so enchantments() is
    // not null here.
    if (isSelectable() && hasActiveEnchantments())
        enchantments()->notifyVictimDeath();
    if (isWizard())
        VLLogScenario::instance().gameData().setWizardDied(race(), true);
    // From here on pending actor events do nothing, and applyDamage() ignores further hits.
    isDead(true);
    impl.pInventory_->dropAll();
    setMasterWizard(nullptr);
    if (impl.leavesCorpse_ && physicalData().shouldCreateCorpse())
    {
        notifyObservers(1, LEAVING_CORPSE);
        leaveCorpse();
    }
    else
        playDyingAnimation();
}

// The death model stands alone at the wizard's position, not attached to its entity, so it does
// not depend on what happens to the body.
void VLLogActor::showWizardDeath()
{
    MexPoint3d position;
    W4dSubject::position(&position);
    W4dEntity* pDeath = VLLogActorMaker::makeEntityOnGroundAligned("wizard_death", MexTransform3d(position));
    MexTransform3d raised = pDeath->globalTransform();
    MexPoint3d at = raised.position();
    // Raised a little above the ground height on which it was made.
    at.setZ(at.z() + 0.1f);
    raised.setPosition(at);
    pDeath->globalTransform(raised);
    const double now = worldTimeNow();
    // Without the animation the duration stays 0, and the model is due for deletion at once.
    double duration = 0.0;
    W4dEntityAnimation* pAnimation = nullptr;
    if (pDeath->hasAnimations() && findEntityPlan(*pDeath, "wizard_death", &pAnimation))
        duration = pAnimation->play(pDeath, now, 1, 0);
    W4dDeletionQueue::instance().add(pDeath, now + duration);
}

void VLLogActor::playDyingAnimation()
{
    // Without a dying animation or an entity nothing is queued, so the body is not deleted from
    // here.
    W4dEntityAnimation* pDying = pImpl_->pDyingAnimation_;
    if (!pDying || !hasEntity())
        return;
    W4dEntity* pBody = pEntity();
    // Clears the running animations first so that they do not play along with the dying one.
    pBody->clearAnimationsRecursive();
    const double now = worldTimeNow();
    const double duration = pDying->play(pBody, now, 1, 0);
    // The body is removed when the animation has ended; the actor object itself is not deleted by
    // this.
    W4dDeletionQueue::instance().add(pBody, now + duration);
}

// Holds the actor for the length of its flinch animation, or for 1 second without one, and
// schedules FLINCH_FINISH with the same delay. Without that event the FLINCHING activity would not
// be cleared here.
void VLLogActor::flinch()
{
    pImpl_->lastFlinchTime_ = worldTimeNow();
    setActivity(VLLogActivityCode::FLINCHING);
    double delay = 1.0;
    W4dEntityAnimation* pFlinch = nullptr;
    if (hasEntity() && pEntity()->hasAnimations() && findEntityPlan(*pEntity(), "flinch", &pFlinch))
    {
        delay = pFlinch->duration();
        holdFor(delay);
        playNamedAnimationOnce("flinch", FLINCH_ANIMATION_ID, 0);
    }
    else
        holdFor(delay);
    VLLogActorEvent::schedule(delay, this, FLINCH_FINISH);
}

void VLLogActor::scheduleArmyDeath()
{
    // Only a machine on which the race is local draws a delay; the deaths reach the others through
    // the damage messages.
    if (!VLLogNetwork::instance().isLocalRace(race()))
        return;
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    const double centre = general.armyDeathDelay();
    const double spread = general.armyDeathDelayVariation();
    const double fraction = static_cast<double>(armyDeathRandom().next()) / MexBasicRandom::range();
    // Spreads the deaths evenly around the centre, between centre - spread and centre + spread.
    // With a centre of 5, a spread of 2 and a fraction of 0.25, the delay is 5 - 2 + 1 = 4
    // seconds.
    VLLogActorEvent::schedule(centre - spread + fraction * 2.0 * spread, this, KILL_ACTOR);
}

// The reward grows with the victim's maximum hit points, not with the damage of the last blow: a
// bonus of 10 and a victim of 40 points give 50.
void VLLogActor::creditKill(const VLLogActor& victim)
{
    addExperiencePoints(VLPhysExperienceData::instance().standardKillBonus() + victim.maxHitPoints());
    // A mobile killer of a mobile occupier is offered the place.
    if (isMobile() && victim.isMobile() && victim.occupiesPlaceOfPower())
        VLLogScenarioImpl::instance().handOverPlaceOfPower(victim, *this);
}

void VLLogActor::addExperiencePoints(std::int32_t points)
{
    // The points are always added to the total, but gainExperience() follows only for an actor
    // that can upgrade and whose race is local.
    pImpl_->experience_ += points;
    if (canUpgrade() && VLLogNetwork::instance().isLocalRace(race()))
        gainExperience(points);
}
