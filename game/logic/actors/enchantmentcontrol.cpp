/*
 * Carries out four spells on a victim: stone, lure, pestilence and fear. Stone and fear act on the
 * victim in apply() and undo that in remove(), while lure and pestilence do their work step by
 * step in update(). Lure and pestilence share one pattern: gather the creatures around in a fixed
 * order, pass over the unsuitable, roll a saving throw for the rest and remember a success on the
 * creature itself, so that the memory outlasts the enchantment. When saved, each writes the base's
 * fields first and its own after them, and the reads follow the same order.
 */
#include "game/logic/actors/enchantmentcontrol.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/data/actor.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/classdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/basicrandom.hpp"
#include "maths/circle2d.hpp"
#include "maths/line2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "persistence/fundamental.hpp"
#include "render/boundingvolume.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// The stone look unlocks the victim's visibility this long after it was laid.
constexpr double STONE_VISIBILITY_LOCK = 9999.0;
// Every level of detail of the statue fades.
constexpr int ALL_LEVELS = 10;
// A creature closer to the fear point than this on both axes stands on it.
constexpr float ON_THE_POINT = 0.0001f;
// The infection's first squared distance to beat.
constexpr float NO_CANDIDATE = 99999.0f;
// Seconds between two infection attempts.
constexpr double SPREAD_INTERVAL = 1.0;
// The turns tried about the fear point when nothing is free near the flight target.
constexpr float FLIGHT_TURN_DEGREES = 30.0f;

// Both reads that restore a race use this test, because the number later selects a race of the
// scenario. 0 and 8 pass; -1 and 9 do not.
bool isRace(std::int32_t race)
{
    return race >= 0 && race <= 8;
}

// The actors of the navigation bodies within the radius around the victim, the victim left out,
// by world id.
std::vector<VLLogActor*> actorsAround(const VLLogActor& victim, double radius)
{
    std::vector<VLLogActor*> actors;
    const VLLogScenario& scenario = VLLogScenario::instance();
    // Written as a negation so that a radius that is not a number gives an empty result too. A
    // missing tunable read as 0 also ends here, which turns the infection off.
    if (!scenario.hasNavigation() || !(radius > 0.0))
        return actors;
    MexPoint2d at;
    victim.position2d(&at);
    ctl_pvector<NavMobileActor> bodies;
    scenario.navigation().actorsInCircle(MexCircle2d(at, static_cast<float>(radius)), true, bodies);
    for (NavMobileActor* pBody : bodies)
    {
        // The body carries the actor's world id in its entity's client data. The scenario is asked
        // whether it knows the id before the actor is fetched.
        const std::uint32_t id = pBody->entity().clientData();
        if (scenario.hasActor(id) && &scenario.actor(id) != &victim)
            actors.push_back(&scenario.actor(id));
    }
    // Sorting by id also puts repeats of one actor side by side, which std::unique needs to drop
    // them. A creature listed twice would roll twice.
    std::sort(actors.begin(), actors.end(),
              [](const VLLogActor* pA, const VLLogActor* pB) { return pA->clientData() < pB->clientData(); });
    actors.erase(std::unique(actors.begin(), actors.end()), actors.end());
    return actors;
}

bool rolls(VLLogActor& actor, const char* savingThrow, VLPhysKey modifierKey)
{
    // True means that the creature resisted. The throw and the modifier have separate names: lure
    // rolls "influencesavingthrow" but takes the creature's modifier for "lureinfluence".
    return VLPhysSavingThrowTable::instance().roll(vlPhysKey(savingThrow),
                                                   actor.physicalData().savingThrowModifier(modifierKey));
}

MexBasicRandom& fearRandom()
{
    // Seeded from the clock through the recorder, on the first flight.
    static MexBasicRandom generator;
    // One generator serves all flights. It is drawn from when a victim stands on the fear point;
    // other flights take no number from it.
    return generator;
}

// Where the victim may stand near T: near T, else near T turned about P by +30°, −30°, +60°, …
// below 180°, else T itself.
MexPoint3d freeFlightPoint(const VLLogActor& victim, const MexPoint2d& fearPoint, const MexPoint2d& target)
{
    const string& className = victim.physicalData().name();
    MexPoint3d destination;
    victim.position(&destination);
    // The target is flat, so the victim's own height completes it.
    destination = MexPoint3d(target.x(), target.y(), destination.z());
    if (VLLogActorMaker::findFreePosition(className, target, &destination))
        return destination;
    const MexVec2 away(target.x() - fearPoint.x(), target.y() - fearPoint.y());
    // The five angles from 30 to 150 with two signs make ten tries. Turning about the fear point
    // keeps the distance from it: with the point at (0, 0) and the target at (10, 0), the first
    // two tries are near (8.66, 5) and (8.66, -5).
    for (float degrees = FLIGHT_TURN_DEGREES; degrees < 180.0f; degrees += FLIGHT_TURN_DEGREES)
        for (const float sign : {1.0f, -1.0f})
        {
            // Each try turns a fresh copy of the original direction, so the angles do not add up
            // from one try to the next.
            MexVec2 turned = away;
            turned.rotate(MexRadians(sign * degrees * std::numbers::pi_v<float> / 180.0f));
            const MexPoint2d tried(fearPoint.x() + turned.x(), fearPoint.y() + turned.y());
            if (VLLogActorMaker::findFreePosition(className, tried, &destination))
                return destination;
        }
    return destination;
}

MexVec3 boxExtent(const W4dEntity& entity)
{
    // Reads the box as it stands; the callers update the bounding volume first.
    const MexAlignedBox3d& box = entity.boundingVolume().box();
    return MexVec3(box.maxCorner().x() - box.minCorner().x(), box.maxCorner().y() - box.minCorner().y(),
                   box.maxCorner().z() - box.minCorner().z());
}

// The victim's extent over the model's, per axis; 1 on an axis where the model has none.
float fillScale(float victim, float model)
{
    // A victim 2 wide and a model 4 wide give 0.5. The test keeps a flat model from causing a
    // division by zero.
    return model > 0.0f ? victim / model : 1.0f;
}
} // namespace

// Gorgon stare.

void VLLogActorEnchantmentGorgonStareI::stoneLookOn()
{
    overlayVictimTexture("gorgan_stone.tga", false);
    // The lock counts from the moment the look is laid, so laying it again after an entity change
    // or a load starts the term afresh: laid at world time 500, it runs to 10499.
    if (VLLogMobileActor* pVictim = mobileVictim())
        pVictim->blockVisibilityChangesUntil(worldTimeNow() + STONE_VISIBILITY_LOCK);
    if (W4dEntity* pEntity = victimEntity())
        pEntity->meshInstanceAlpha(1.0f);
}

void VLLogActorEnchantmentGorgonStareI::stoneLookOff()
{
    // Takes off the overlay and nothing else, since an entity change passes through here while the
    // stare goes on. Ending the suspension and the invisibility is left to remove().
    removeVictimOverlay();
}

void VLLogActorEnchantmentGorgonStareI::apply()
{
    // The throw is remembered as if just made, so that the first resistance roll in update() waits
    // one "resistancefrequency" instead of coming at once.
    if (victim() && spellData())
        victim()->rememberSavingThrow(vlPhysKey(spellData()->name()), doubleTunable("resistancefrequency"));
    stoneLookOn();
    VLLogMobileActor* pVictim = mobileVictim();
    if (!pVictim)
        return;
    pVictim->suspendForActivity(VLLogActivityCode::STONE, true);
    // The suspension has just stopped the body, so whether it was moving is no longer known: a
    // flier falls whether it was moving or hovering; a creature on the ground lands at once.
    const double fallTime = pVictim->startFall();
    // A fall time of 0 means there is no fall to wait for, so no impact event is scheduled.
    if (fallTime > 0.0)
        VLLogActorEvent::schedule(fallTime, pVictim, GROUND_IMPACT);
}

void VLLogActorEnchantmentGorgonStareI::remove()
{
    stoneLookOff();
    restoreVictimRaceColours();
    if (VLLogMobileActor* pMobile = mobileVictim())
    {
        pMobile->clearInvisibility();
        // Takes the same activity code and flag as the suspension in apply(); the two calls must
        // stay a pair, or the victim remains suspended.
        pMobile->resumeFromActivity(VLLogActivityCode::STONE, true);
    }
}

void VLLogActorEnchantmentGorgonStareI::update()
{
    VLLogActorEnchantmentI::update();
    // Kept as the last step because a success ends the stare.
    rollVictimResistance(doubleTunable("resistancefrequency"));
}

void VLLogActorEnchantmentGorgonStareI::beforeEntityChange()
{
    // The overlay belongs to the entity about to be replaced, so it comes off while that entity is
    // still the victim's; afterEntityChange() lays it on the new one.
    stoneLookOff();
}

void VLLogActorEnchantmentGorgonStareI::afterEntityChange()
{
    stoneLookOn();
}

void VLLogActorEnchantmentGorgonStareI::refreshAfterLoad()
{
    // Lays the look again without calling apply(), which would suspend the victim a second time,
    // start another fall and renew the remembered throw.
    stoneLookOn();
}

void VLLogActorEnchantmentGorgonStareI::onVictimDeath()
{
    W4dEntity* pEntity = victimEntity();
    if (!pEntity)
        return;
    // One start time serves the shards, the fade and both deletions, so that they stay in step.
    const double t0 = worldTimeNow();
    pEntity->updateBoundingVolume();
    const MexAlignedBox3d& box = pEntity->boundingVolume().box();
    // Half the sum of the box's lowest and highest z is the height of its middle above the
    // entity's origin. A box from 0 to 2 on a victim at height 10 puts the shards at 11.
    const float centreZ = 0.5f * (box.minCorner().z() + box.maxCorner().z());
    const MexVec3 victimExtent = boxExtent(*pEntity);
    MexTransform3d at = pEntity->globalTransform();
    const MexPoint3d position = at.position();
    at.setPosition(MexPoint3d(position.x(), position.y(), position.z() + centreZ));

    // Stays 0 when the model or its animation is not found. The statue's fade and deletion then
    // fall at t0, and the victim vanishes without a visible shatter.
    double duration = 0.0;
    if (W4dEntity* pShards =
            VLLogActorMaker::makeEntityAtGivenHeight(stringTunable("shattereffectname").c_str(), at))
    {
        W4dEntityAnimation* pShatter = nullptr;
        if (findEntityPlan(*pShards, stringTunable("shatteranimname").c_str(), &pShatter))
            duration = pShatter->play(pShards, t0, 1, 0);
        pShards->updateBoundingVolume();
        const MexVec3 shardsExtent = boxExtent(*pShards);
        // Each axis is scaled on its own, so the shards fill the victim's box even when its
        // proportions differ from the model's.
        const MexVec3 scale(fillScale(victimExtent.x(), shardsExtent.x()),
                            fillScale(victimExtent.y(), shardsExtent.y()),
                            fillScale(victimExtent.z(), shardsExtent.z()));
        // The start and end scales are equal, so the plan holds one size for the whole animation
        // instead of growing or shrinking the shards.
        applyScalePlan(pShards, t0, duration, scale, scale);
        W4dDeletionQueue::instance().add(pShards, t0 + duration);
    }

    // The statue takes over the victim's parent and place, and the victim's own entity is then
    // hidden; with both visible, the fade would show the victim behind it.
    auto* pStatue = new W4dEntity(*pEntity, pEntity->pParent(), pEntity->localTransform(), true);
    pEntity->visible(false);
    applyMeshAlphaPlan(pStatue, ALL_LEVELS, t0, duration / 3.0, 1.0f, 0.0f);
    // With a shatter of 3 seconds, the statue has faded and is due for deletion after 1, while the
    // shards play on to the end.
    W4dDeletionQueue::instance().add(pStatue, t0 + duration / 3.0);
}

// Lure.

VLLogActorEnchantmentLureI::VLLogActorEnchantmentLureI(std::int32_t spellIndex, VLLogActor* pVictim,
                                                       std::int32_t race)
    : VLLogActorEnchantmentI(spellIndex, pVictim), race_(race)
{
}

void VLLogActorEnchantmentLureI::announce()
{
    announceWithRace(race_);
}

void VLLogActorEnchantmentLureI::apply()
{
    // Holds the first resistance roll back by one "resistancefrequency", as the stare does.
    if (victim() && spellData())
        victim()->rememberSavingThrow(vlPhysKey(spellData()->name()), doubleTunable("resistancefrequency"));
}

void VLLogActorEnchantmentLureI::update()
{
    VLLogActorEnchantmentI::update();
    VLLogActor* pVictim = victim();
    // Elsewhere the step ends here, so those machines neither give attack orders nor roll the
    // victim's resistance.
    if (!pVictim || !VLLogNetwork::instance().isLocalRace(static_cast<int>(pVictim->race())))
        return;
    const VLPhysKey influence = vlPhysKey("lureinfluence");
    const auto casterRace = static_cast<VLPhysRace>(race_);
    for (VLLogActor* pCreature : actorsAround(*pVictim, doubleTunable("influencerange")))
    {
        // These tests come before the throw, so an unsuitable creature uses up no roll. The last
        // one passes over a creature whose earlier success is still remembered.
        if (pCreature->hasActorCallbacks() || !pCreature->acceptsOrders() ||
            !pCreature->canStartActivity(VLLogActivityCode::ATTACKING) || pCreature->isFriendlyTo(casterRace) ||
            pCreature->isWizard() || pCreature->savingThrowStillValid(influence))
            continue;
        // A success is remembered but a failure is not, so a creature that failed is tested again
        // at the next update if it still passes the checks above.
        if (rolls(*pCreature, "influencesavingthrow", influence))
        {
            pCreature->rememberSavingThrow(influence, doubleTunable("influencefrequency"));
            continue;
        }
        // Must be read before the attack is issued, because the order itself ends the idleness. A
        // creature that was idle gets a stand still queued after the attack.
        const bool wasIdle = pCreature->isIdle();
        VLLogIOperationsMinister::issue(
            pCreature, new VLLogAttackOperation(pCreature, pVictim, VLLogAttackOperation::LURED), 2);
        if (wasIdle)
            if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(pCreature))
                pMobile->queueStandStill();
    }
    // Comes after the creatures have had their orders, so the update in which the victim breaks
    // free still lures those around it.
    rollVictimResistance(doubleTunable("resistancefrequency"));
}

void VLLogActorEnchantmentLureI::remove()
{
    // Attack orders aimed at the victim check their target again.
    if (VLLogActor* pVictim = victim())
        pVictim->notifyObservers(1, 13);
}

void perWrite(PerOstream& out, const VLLogActorEnchantmentLureI& lure)
{
    out << static_cast<const VLLogActorEnchantmentI&>(lure);
    perWriteRaw(out, lure.race_);
}

void perRead(PerIstream& in, VLLogActorEnchantmentLureI& lure)
{
    in >> static_cast<VLLogActorEnchantmentI&>(lure);
    perReadRaw(in, lure.race_);
    // Tested only when the stream has not failed, so that an earlier failure keeps its own
    // message.
    if (!in.failed() && !isRace(lure.race_))
        in.fail("a saved lure's race " + std::to_string(lure.race_) + " is not 0 to 8");
}

// Pestilence.

namespace
{
// The spell the infection reads its tunables from, null when the store lacks it.
const VLPhysSpellData* pestilenceData()
{
    VLPhysSpellDataStore& store = VLPhysSpellDataStore::instance();
    // The store is asked whether it has the spell before the spell is fetched. A null here makes
    // spreadInfection() do nothing.
    return store.contains("pestilence") ? store.spellData("pestilence") : nullptr;
}

double infectionTunable(const char* name)
{
    const VLPhysSpellData* pData = pestilenceData();
    // A tunable that cannot be read counts as 0, so without an "infectionrange" no creature is in
    // reach.
    return pData && pData->hasExtraSpellData() ? pData->extraSpellData().doubleValue(vlPhysKey(name)) : 0.0;
}
} // namespace

VLLogActorEnchantmentPestilenceI::VLLogActorEnchantmentPestilenceI(std::int32_t spellIndex, VLLogActor* pVictim,
                                                                   std::int32_t race)
    : VLLogActorEnchantmentI(spellIndex, pVictim), race_(race)
{
}

VLLogActorEnchantmentPestilenceI::VLLogActorEnchantmentPestilenceI(PerConstructor)
    : VLLogActorEnchantmentI(PerConstructor{})
{
}

void VLLogActorEnchantmentPestilenceI::announce()
{
    announceWithRace(race_);
}

void VLLogActorEnchantmentPestilenceI::drain(VLLogActor& victim, double dt)
{
    // Other body types lose no health, yet the caller still lets them spread the infection.
    if (victim.bodyType() != 1)
        return;
    const float low = static_cast<float>(doubleTunable("lowthreshold"));
    const float ratio = victim.healthRatio();
    if (!(ratio > low))
        return;
    // The loss is a share of the current health, so it slows as the victim weakens. With a half
    // life of 10, a step of 1 and a ratio of 0.8, the fraction is 1 / 20 × 0.8 = 0.04 of full
    // health.
    const double halfLife = doubleTunable("halflife");
    // A half life of 0 or less drains to the floor at once.
    float fraction = halfLife > 0.0 ? static_cast<float>(dt / (2.0 * halfLife)) * ratio : ratio - low;
    // A long step is cut so that it ends on the threshold: from 0.12 with a floor of 0.1, a
    // fraction of 0.06 becomes 0.02.
    if (ratio - fraction < low)
        fraction = ratio - low;
    // Damage is in whole points, and the remainder is carried to the next step. 30 hit points ×
    // 0.04 give 1.2: 1 is dealt and 0.2 kept. Without the carry, steps worth less than a point
    // would never hurt the victim.
    const float points = static_cast<float>(victim.maxHitPoints()) * fraction + damageCarry_;
    const auto damage = static_cast<std::int32_t>(points);
    damageCarry_ = points - static_cast<float>(damage);
    victim.takeDamage(damage, static_cast<VLPhysRace>(race_), false);
}

void VLLogActorEnchantmentPestilenceI::update()
{
    VLLogActorEnchantmentI::update();
    VLLogActor* pVictim = victim();
    if (!pVictim)
        return;
    if (VLLogNetwork::instance().isLocalRace(static_cast<int>(pVictim->race())))
    {
        const double now = worldTimeNow();
        // The first step only notes the time. Measured from the initial 0, the step would span the
        // whole world clock and drain the victim to the floor at once.
        if (firstUpdate_)
        {
            lastUpdateTime_ = now;
            firstUpdate_ = false;
        }
        else
        {
            const double dt = now - lastUpdateTime_;
            lastUpdateTime_ = now;
            drain(*pVictim, dt);
            // The last spread time starts at 0, so the first attempt normally comes with the
            // second update. It is then set to now, not moved on by the interval, so a long gap
            // brings one attempt and not a burst of them.
            if (now - lastSpreadTime_ > SPREAD_INTERVAL)
            {
                lastSpreadTime_ = now;
                spreadInfection(*pVictim, race_);
            }
        }
    }
    // From here on the step runs on all machines, so the marker follows the victim's health even
    // where the drain is not worked out.
    const float ratio = pVictim->healthRatio();
    std::int32_t level = 0;
    if (doubleTunable("highthreshold") > ratio)
        level = 1;
    // The later test overrides the earlier. With thresholds of 0.75 and 0.4, a ratio of 0.5 gives
    // level 1 and 0.3 gives level 2; a victim that heals goes back down the levels.
    if (doubleTunable("mediumthreshold") > ratio)
        level = 2;
    // The marker is attached again only when the level changes. As the level is not saved and
    // starts at 0, the first update after a load restores the marker of a weakened victim.
    if (level == healthLevel_ || !spellData() || !spellData()->hasVictimSucceededEffect())
        return;
    healthLevel_ = level;
    static const char* const animations[] = {"highanimname", "mediumanimname", "lowanimname"};
    attachVictimEffect(spellData()->victimSucceededEffect().effectName().c_str(),
                       stringTunable(animations[level]).c_str());
}

VLLogActor* VLLogActorEnchantmentPestilenceI::spreadInfection(VLLogActor& victim, std::int32_t race)
{
    const VLPhysSpellData* pData = pestilenceData();
    if (!pData)
        return nullptr;
    const char* const savingThrow = "pestilenceinfectionsavingthrow";
    // The rolls below look this throw up by name, so its value must be in the table before the
    // loop; it is 0 when the spell has no extra data.
    VLPhysSavingThrowTable::instance().set(
        savingThrow, pData->hasExtraSpellData() ? pData->extraSpellData().intValue(vlPhysKey(savingThrow)) : 0);
    const VLPhysKey infection = vlPhysKey("pestilenceinfection");
    const auto casterRace = static_cast<VLPhysRace>(race);
    MexPoint2d at;
    victim.position2d(&at);
    float best = NO_CANDIDATE;
    VLLogActor* pCandidate = nullptr;
    for (VLLogActor* pCreature : actorsAround(victim, infectionTunable("infectionrange")))
    {
        // Leaves out creatures that already have the disease and those whose throw is still
        // remembered, whether they resisted or recently recovered, since remove() writes the same
        // key.
        if (pCreature->isFriendlyTo(casterRace) || pCreature->hasEnchantment(VLLogEnchantmentCode::PESTILENCE) ||
            pCreature->savingThrowStillValid(infection))
            continue;
        if (rolls(*pCreature, savingThrow, infection))
        {
            pCreature->rememberSavingThrow(infection, infectionTunable("pestilenceinfectionfrequency"));
            continue;
        }
        MexPoint2d there;
        pCreature->position2d(&there);
        const float d2 = at.sqrDistance(there);
        // All creatures that pass the checks roll, even after a near one is found, so the number
        // of draws does not depend on distance. The first limit is a squared distance, so a
        // creature more than about 316 away is not chosen.
        if (d2 < best)
        {
            best = d2;
            pCandidate = pCreature;
        }
    }
    if (!pCandidate)
        return nullptr;
    // A race without the spell casts nothing.
    if (VLLogSpell* pSpell = VLLogScenario::instance().race(race).pestilenceSpell())
        pSpell->cast(pCandidate);
    return pCandidate;
}

void VLLogActorEnchantmentPestilenceI::remove()
{
    // Uses the key that spreadInfection() tests, which is what keeps a recovered victim from
    // catching the disease again straight away.
    if (VLLogActor* pVictim = victim())
        pVictim->rememberSavingThrow(vlPhysKey("pestilenceinfection"),
                                     infectionTunable("pestilenceinfectionfrequency"));
}

void perWrite(PerOstream& out, const VLLogActorEnchantmentPestilenceI& pestilence)
{
    out << static_cast<const VLLogActorEnchantmentI&>(pestilence);
    perWriteRaw(out, pestilence.race_);
    // The first-update flag goes with the times: without it, a loaded pestilence would skip the
    // drain of its first step.
    out << pestilence.lastUpdateTime_ << pestilence.lastSpreadTime_ << pestilence.firstUpdate_
        << pestilence.damageCarry_;
}

void perRead(PerIstream& in, VLLogActorEnchantmentPestilenceI& pestilence)
{
    in >> static_cast<VLLogActorEnchantmentI&>(pestilence);
    perReadRaw(in, pestilence.race_);
    in >> pestilence.lastUpdateTime_ >> pestilence.lastSpreadTime_ >> pestilence.firstUpdate_ >>
        pestilence.damageCarry_;
    if (in.failed())
        return;
    // The race selects the one whose spell is cast. A time that is not a number would make the
    // spread test false for good, and such a carry could not be turned into whole damage.
    if (!isRace(pestilence.race_))
        in.fail("a saved pestilence's race " + std::to_string(pestilence.race_) + " is not 0 to 8");
    else if (!std::isfinite(pestilence.lastUpdateTime_) || !std::isfinite(pestilence.lastSpreadTime_) ||
             !std::isfinite(pestilence.damageCarry_))
        in.fail("a saved pestilence's times or carried damage are not finite");
}

// Fear.

VLLogActorEnchantmentFearI::VLLogActorEnchantmentFearI(std::int32_t spellIndex, VLLogActor* pVictim,
                                                       const MexPoint2d& fearPoint, bool isCopy)
    : VLLogActorEnchantmentI(spellIndex, pVictim), fearPoint_(fearPoint), isCopy_(isCopy)
{
}

void VLLogActorEnchantmentFearI::announce()
{
    // Without a session broker nothing is sent. The fear point is flat, so its height goes out as
    // 0.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && victim())
        pBroker->sendAddFear(static_cast<std::uint16_t>(victim()->clientData()), static_cast<std::int32_t>(code()),
                             static_cast<std::uint32_t>(spellIndex()),
                             MexPoint3d(fearPoint_.x(), fearPoint_.y(), 0.0f));
}

MexPoint2d VLLogActorEnchantmentFearI::flightTarget(MexPoint2d victim, const MexPoint2d& fearPoint, double duration,
                                                    float speed, std::int32_t modifier)
{
    // Two equal points give no direction to flee in, so the victim is placed 1 unit from the fear
    // point at a random angle. That unit then counts in the distance below.
    if (std::fabs(victim.x() - fearPoint.x()) < ON_THE_POINT && std::fabs(victim.y() - fearPoint.y()) < ON_THE_POINT)
    {
        const double a = 2.0 * std::numbers::pi * fearRandom().next() / MexBasicRandom::range();
        victim = MexPoint2d(fearPoint.x() + static_cast<float>(std::cos(a)),
                            fearPoint.y() + static_cast<float>(std::sin(a)));
    }
    // A modifier of 0 adds half the distance and 100 adds nothing; above 100 the flight gets
    // shorter. For 5 seconds at speed 2 from 3 away with modifier 0, the target lies (10 + 3) ×
    // 1.5 = 19.5 from the fear point.
    const double factor = (100.0 - modifier) / 200.0;
    const double distance = (duration * speed + std::sqrt(victim.sqrDistance(fearPoint))) * (1.0 + factor);
    MexPoint2d target;
    // The distance is measured from the line's first point, so the fear point must come first;
    // swapped, the victim would run towards it.
    MexLine2d(fearPoint, victim).pointAtDistance(static_cast<float>(distance), target);
    return target;
}

void VLLogActorEnchantmentFearI::apply()
{
    VLLogMobileActor* pVictim = mobileVictim();
    // Leaving here keeps the command id at its default, which tells remove() that there is no
    // flight to cancel.
    if (isCopy_ || !pVictim || !spellData() || !pVictim->canStartActivity(VLLogActivityCode::FLEEING))
        return;
    MexPoint2d at;
    pVictim->position2d(&at);
    const VLPhysMobileObjectData& data = pVictim->physicalData();
    // A spell without a logical duration counts as 0 seconds, and the target then depends only on
    // the present distance and the modifier.
    const MexPoint2d target =
        flightTarget(at, fearPoint_, spellData()->hasVictimEffectLogicalDuration()
                                         ? static_cast<float>(spellData()->victimEffectLogicalDuration())
                                         : 0.0,
                     data.speed(), data.savingThrowModifier(vlPhysKey(spellData()->name())));
    const MexPoint3d destination = freeFlightPoint(*pVictim, fearPoint_, target);

    // Read before the order is given, since the flight ends the idleness; a victim that was idle
    // gets a stand still queued after it.
    const bool wasIdle = pVictim->isIdle();
    auto* pFlight = new VLLogMoveToOperation(pVictim, destination, false, -1.0f);
    // The flight needs an id that remove() can cancel it by. An id the order already has is kept,
    // and otherwise one is made from the victim's world id and set before the order is handed
    // over.
    if (!pFlight->hasCommandId())
    {
        commandId_ = VLLogCommandId::next(static_cast<std::uint16_t>(pVictim->clientData()));
        pFlight->setCommandId(commandId_);
    }
    else
        commandId_ = pFlight->commandId();
    pFlight->setFollowUntilDeathOrTermination(true);
    pVictim->giveOrder(pFlight, 2);
    if (wasIdle)
        pVictim->queueStandStill();
    pVictim->setActivity(VLLogActivityCode::FLEEING);
}

void VLLogActorEnchantmentFearI::remove()
{
    VLLogActor* pVictim = victim();
    if (!pVictim)
        return;
    // The activity below is cleared whether or not an order was cancelled, so this also works for
    // a copy.
    if (!(commandId_ == VLLogCommandId()))
        pVictim->strategyQueue().cancelByCommandId(commandId_);
    pVictim->clearActivity(VLLogActivityCode::FLEEING);
}

void perWrite(PerOstream& out, const VLLogActorEnchantmentFearI& fear)
{
    // The command id is all that remove() needs, so a fear read back can still cancel the flight
    // given before the save.
    out << static_cast<const VLLogActorEnchantmentI&>(fear) << fear.commandId_;
}

void perRead(PerIstream& in, VLLogActorEnchantmentFearI& fear)
{
    in >> static_cast<VLLogActorEnchantmentI&>(fear) >> fear.commandId_;
}
