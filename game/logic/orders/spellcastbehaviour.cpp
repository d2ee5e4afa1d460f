/*
 * Runs a stationary caster as a small state machine. The region's callbacks fill the sets of
 * actors and corpses, update rates them while searching, and a chosen target starts the aiming and
 * queues the animations; at the cast time the spell is released and a pause follows. The setters
 * and clearers are shared by the local search and by targets named from outside, so both take the
 * same path through prepare and cast. A corpse holds one attachment of this observer, whether it
 * is in the set, the target or both. A loaded object needs perRead and then restoreAfterLoad
 * before it can cast.
 */
#include "game/logic/orders/spellcastbehaviour.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/orders/behaviourframe.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/spell.hpp"

#include "base/usererror.hpp"
#include "game/data/spelldata.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/string.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <limits>
#include <ostream>

namespace
{
constexpr double searchInterval = 0.25;
constexpr std::uint32_t looped = std::numeric_limits<std::uint32_t>::max();

W4dEntityAnimation* animationOf(W4dEntity& entity, const char* name)
{
    // An entity without an animation table, or without this animation, gives null. Each later use
    // tests for that, so a model may lack any of the three.
    if (!entity.hasAnimations() || !entity.animations()->isSet())
        return nullptr;
    W4dEntityAnimation* pAnimation = nullptr;
    return (*entity.animations())->animation(name, &pAnimation) ? pAnimation : nullptr;
}
} // namespace

// The address decides only between equal ids, so two corpses sharing an id both stay in the set.
// An id must not change while its corpse is in the set, or lookup and erase would miss it.
bool VLLogISpellCastBehaviour::ByWorldId::operator()(const VLLogCorpse* pA, const VLLogCorpse* pB) const
{
    const std::uint32_t a = pA->clientData();
    const std::uint32_t b = pB->clientData();
    return a != b ? a < b : std::less<const VLLogCorpse*>()(pA, pB);
}

VLLogISpellCastBehaviour::VLLogISpellCastBehaviour(VLLogImmobileActor& actor, float triggerDistance,
                                                   const string& tacticName, double castDelay, MexRadians aimTurnRate)
    : pActor_(&actor), castDelay_(castDelay), aimTurnRate_(aimTurnRate), tacticName_(tacticName),
      circle_(vllogbehaviour::circleAround(actor, triggerDistance)), height_(vllogbehaviour::regionHeight(actor))
{
    // The tactic comes first because the spell is created from its spell name. The region comes
    // last, when the object it reports to is ready.
    findTactic();
    makeSpellAndAnimations();
    pRegion_ = vllogbehaviour::makeRegion(circle_, height_, this);
}

// Leaves the actor null and makes no region or spell; perRead and restoreAfterLoad fill them in.
VLLogISpellCastBehaviour::VLLogISpellCastBehaviour(PerConstructor) : VLLogImmobileBehaviour(PerConstructor{})
{
}

VLLogISpellCastBehaviour::~VLLogISpellCastBehaviour()
{
    // The region goes first so that it can no longer report to an object being taken apart.
    pRegion_.reset();
    // The actor is still null if a load failed before reading it.
    if (pActor_)
        vllogbehaviour::stopAiming(*pActor_, aimAnimationId);
    if (pActorTarget_)
        pActorTarget_->detach(this);
    // A target outside the set has an attachment of its own. One inside is detached by the loop
    // below, so no corpse is detached twice.
    if (pCorpseTarget_ && corpses_.count(pCorpseTarget_) == 0)
        pCorpseTarget_->detach(this);
    for (VLLogCorpse* pCorpse : corpses_)
        pCorpse->detach(this);
}

void VLLogISpellCastBehaviour::findTactic()
{
    // A null tactic is allowed: no spell is then made, and acquire returns at once.
    pTactic_ = VLLogSpellTactics::instance().find(tacticName_);
    if (pTactic_)
        return;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "A spell-casting behaviour names the spell tactic '" << tacticName_
                    << "', which the tactics file does not define; it casts nothing" << std::endl;
}

void VLLogISpellCastBehaviour::makeSpellAndAnimations()
{
    // A spell that already exists is kept, so a second call only looks up the animations again.
    if (pTactic_ && !pSpell_)
    {
        pSpell_.reset(VLLogSpell::create(pActor_, pTactic_->spellName(), VLLogCastMode::FREE_ABILITY));
        pSpell_->setNetworkAnnounce(false);
    }
    W4dEntity& entity = *pActor_->pEntity();
    pIdle_ = animationOf(entity, "idle");
    pPrepare_ = animationOf(entity, "prepare_to_cast");
    pCast_ = animationOf(entity, "cast");
}

bool VLLogISpellCastBehaviour::isCorpseSpell() const
{
    // Without a spell or its data the answer is false, and callers take the actor path.
    const VLPhysSpellData* pData = pSpell_ ? pSpell_->spellData() : nullptr;
    return pData && pData->isTargetedAtCorpse();
}

bool VLLogISpellCastBehaviour::drivenHere() const
{
    return VLLogNetwork::instance().isLocalRace(static_cast<int>(pActor_->race()));
}

double VLLogISpellCastBehaviour::updateInterval() const
{
    switch (state_)
    {
    case SEARCHING:
        return searchInterval;
    case PREPARING:
    case AFTER_CAST:
        // A cast time already past gives 0 rather than a negative wait: at 12.2 a cast time of
        // 12.5 gives 0.3, at 12.6 it gives 0.
        return std::max(castTime_ - worldTimeNow(), 0.0);
    }
    return std::numeric_limits<double>::infinity();
}

// The answer is computed after the switch, so it belongs to the state just entered. If acquire
// finds a target, the wait runs to the cast time and not for another search interval.
double VLLogISpellCastBehaviour::update(const double&, std::uint32_t)
{
    const double now = worldTimeNow();
    switch (state_)
    {
    case SEARCHING:
        acquire();
        // Does nothing when acquire has just chosen a target, since prepare has already queued the
        // idle behind the cast.
        playIdle();
        break;
    case PREPARING:
        if (now >= castTime_)
            cast();
        break;
    case AFTER_CAST:
        playIdle();
        if (now >= castTime_)
            state_ = SEARCHING;
        break;
    }
    return updateInterval();
}

void VLLogISpellCastBehaviour::acquire()
{
    if (!pSpell_ || !drivenHere())
        return;
    VLLogSpellTacticTargetingResultI result;
    // Starting at 0 with a strict comparison means a rating of 0 or less is never chosen and the
    // first of equal ratings wins: of 0, 7 and 7 the second candidate is taken.
    std::int32_t best = 0;
    if (isCorpseSpell())
    {
        VLLogCorpse* pBest = nullptr;
        for (VLLogCorpse* pCorpse : corpses_)
        {
            // Cleared for each candidate so that nothing of the previous rating carries over.
            result.clear();
            pSpell_->rateCorpseTarget(*pActor_, *pTactic_, result, *pCorpse);
            if (result.rating > best)
            {
                best = result.rating;
                pBest = pCorpse;
            }
        }
        if (pBest)
            setCorpseTarget(*pBest);
        return;
    }
    VLLogActor* pBest = nullptr;
    for (VLLogActor* pCandidate : tracked_)
    {
        result.clear();
        pSpell_->rateTargets(*pActor_, *pTactic_, result, *pCandidate);
        if (result.rating > best)
        {
            best = result.rating;
            pBest = pCandidate;
        }
    }
    if (pBest)
        setActorTarget(*pBest);
}

// Expects no current actor target, since an old one would stay attached. In the searching state
// there is none, and setTargetById clears it first.
void VLLogISpellCastBehaviour::setActorTarget(VLLogActor& target)
{
    pActorTarget_ = &target;
    target.attach(this);
    vllogbehaviour::startAiming(*pActor_, target, aimTurnRate_, aimAnimationId);
    prepare();
    vllogbehaviour::announceTargetSet(*pActor_, target);
}

void VLLogISpellCastBehaviour::setCorpseTarget(VLLogCorpse& corpse)
{
    pCorpseTarget_ = &corpse;
    // A corpse without an entity cannot be aimed at, but the cast is still prepared.
    if (corpse.hasEntity())
        vllogbehaviour::startAiming(*pActor_, *corpse.pEntity(), aimTurnRate_, aimAnimationId);
    prepare();
    // Corpses in the set were attached by corpseAdded; only one named from outside needs attaching
    // here.
    if (corpses_.count(&corpse) == 0)
        corpse.attach(this);
    vllogbehaviour::announceTargetSet(*pActor_, corpse.clientData());
}

// Gives the later of now and the end of what plays under the cast id, so a running animation is
// not cut short: at 10.0 with an end of 10.4 the next one starts at 10.4. It also clears the
// queued flag, so the caller must queue an idle and set it again.
double VLLogISpellCastBehaviour::idleStart()
{
    idleQueued_ = false;
    return std::max(worldTimeNow(), pActor_->pEntity()->endTime(castAnimationId));
}

// Lays prepare, cast and looping idle end to end. The cast delay counts from the start of the cast
// animation, not its end. Say now is 10.0 and the idle ends at 10.4: a prepare of 1.0 puts the
// cast animation at 11.4, and a delay of 0.3 releases the spell at 11.7, so the update is forced
// in 1.7 seconds.
void VLLogISpellCastBehaviour::prepare()
{
    W4dEntity* pEntity = pActor_->pEntity();
    // Where the race is driven elsewhere, the animations start at once without waiting for the
    // idle to end.
    castTime_ = drivenHere() ? idleStart() : worldTimeNow();
    if (pPrepare_)
        castTime_ += pPrepare_->play(pEntity, castTime_, 1, castAnimationId);
    // The idle's start is kept apart from the cast time, because the spell may be released while
    // the cast animation still runs.
    double t = castTime_;
    if (pCast_)
        t += pCast_->play(pEntity, t, 1, castAnimationId);
    if (pIdle_)
    {
        pIdle_->play(pEntity, t, looped, castAnimationId);
        idleQueued_ = true;
    }
    castTime_ += castDelay_;
    pActor_->scheduleForcedUpdate(castTime_ - worldTimeNow());
    state_ = PREPARING;
}

void VLLogISpellCastBehaviour::cast()
{
    bool done = false;
    const bool remote = !drivenHere();
    if (isCorpseSpell())
    {
        if (VLLogCorpse* pCorpse = pCorpseTarget_)
        {
            // A corpse in the set stays attached, because it is still being watched as a
            // candidate.
            if (corpses_.count(pCorpse) == 0)
                pCorpse->detach(this);
            vllogbehaviour::stopAiming(*pActor_, aimAnimationId);
            // Cleared before the spell is cast, so a notification the cast sets off finds no
            // target to clear.
            pCorpseTarget_ = nullptr;
            // A remote cast skips the test, since the choice was made where the race is driven.
            if (remote || pSpell_->canCastAtCorpse(*pCorpse))
            {
                pSpell_->castAtCorpse(pCorpse);
                done = true;
            }
        }
    }
    else if (VLLogActor* pTarget = pActorTarget_)
    {
        pTarget->detach(this);
        vllogbehaviour::stopAiming(*pActor_, aimAnimationId);
        pActorTarget_ = nullptr;
        if (remote || pSpell_->canCastAtActor(*pTarget))
        {
            pSpell_->cast(pTarget);
            done = true;
        }
    }
    if (done)
    {
        // The tactic is set here: a target is only taken with a spell, and a spell is only made
        // from a tactic. A gap of 5 after a cast at 20 allows the next search at 25.
        castTime_ = worldTimeNow() + pTactic_->minimumCastTimeGap();
        state_ = AFTER_CAST;
    }
    else
        state_ = SEARCHING;
}

// The flag keeps the endless idle from being started afresh at each search.
void VLLogISpellCastBehaviour::playIdle()
{
    if (!pIdle_ || idleQueued_)
        return;
    const double start = idleStart();
    pIdle_->play(pActor_->pEntity(), start, looped, castAnimationId);
    idleQueued_ = true;
}

// Clearing the flag makes playIdle queue the idle anew in place of the abandoned cast. The state
// must change before updateInterval is asked, so that it answers the search interval.
// scheduleUpdateBy gets a point in simulation time, unlike the delay that prepare passes.
void VLLogISpellCastBehaviour::stop()
{
    vllogbehaviour::stopAiming(*pActor_, aimAnimationId);
    idleQueued_ = false;
    playIdle();
    state_ = SEARCHING;
    pActor_->scheduleUpdateBy(SimManager::instance().simTime().time() + updateInterval());
}

// Passing false is for beNotified, which answers false to the subject instead of detaching.
// Without a target nothing happens and nothing is announced.
void VLLogISpellCastBehaviour::clearActorTarget(bool detach)
{
    if (!pActorTarget_)
        return;
    stop();
    if (detach)
        pActorTarget_->detach(this);
    pActorTarget_ = nullptr;
    state_ = SEARCHING;
    vllogbehaviour::announceTargetCleared(*pActor_);
}

void VLLogISpellCastBehaviour::clearCorpseTarget(bool detach)
{
    if (!pCorpseTarget_)
        return;
    // Only a target outside the set is detached; a member is still a candidate and stays observed.
    if (detach && corpses_.count(pCorpseTarget_) == 0)
        pCorpseTarget_->detach(this);
    stop();
    pCorpseTarget_ = nullptr;
    state_ = SEARCHING;
    vllogbehaviour::announceTargetCleared(*pActor_);
}

void VLLogISpellCastBehaviour::setTargetById(std::uint32_t worldId)
{
    // The spell decides whether the id is looked up as a corpse or as an actor.
    if (isCorpseSpell())
    {
        clearCorpseTarget(true);
        VLLogCorpse* pCorpse = nullptr;
        if (VLLogScenarioImpl::instance().worldObjectsStore().findById(worldId, &pCorpse) && pCorpse)
            setCorpseTarget(*pCorpse);
        return;
    }
    clearActorTarget(true);
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (pSpell_ && scenario.hasActor(worldId))
        setActorTarget(scenario.actor(worldId));
}

void VLLogISpellCastBehaviour::clearTarget()
{
    if (isCorpseSpell())
        clearCorpseTarget(true);
    else
        clearActorTarget(true);
}

void VLLogISpellCastBehaviour::restoreAfterLoad()
{
    // Without a tactic the animations are not looked up either, so the actor plays no idle from
    // here.
    if (pTactic_)
        makeSpellAndAnimations();
    if (!pRegion_)
        pRegion_ = vllogbehaviour::makeRegion(circle_, height_, this);
}

void VLLogISpellCastBehaviour::actorEntered(VLLogActor* pActor)
{
    if (pActor && !tracked_.contains(pActor))
        tracked_.add(pActor);
}

void VLLogISpellCastBehaviour::actorLeft(VLLogActor* pActor)
{
    // A target named from outside that never entered the region is not tracked, so it is not
    // dropped here.
    if (!pActor || !tracked_.contains(pActor))
        return;
    tracked_.remove(pActor);
    if (pActor == pActorTarget_)
        clearActorTarget(true);
}

void VLLogISpellCastBehaviour::corpseAdded(VLLogCorpse* pCorpse)
{
    if (!pCorpse || !corpses_.insert(pCorpse).second)
        return;
    // A target named earlier by id is already attached; its attachment now serves the set too.
    if (pCorpse != pCorpseTarget_)
        pCorpse->attach(this);
}

bool VLLogISpellCastBehaviour::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    const bool dropped =
        event == 0 || (event == 1 && (data == VLLogActor::RACE_CHANGED || data == 12 || data == 14 || data == 17));
    // Other events keep the observation going.
    if (!dropped)
        return true;
    if (pActorTarget_ && pSubject == pActorTarget_)
    {
        clearActorTarget(false);
        return false;
    }
    if (auto* pCorpse = dynamic_cast<VLLogCorpse*>(pSubject))
    {
        // Taken out of the set without a detach, as the false answer below stands in for it.
        corpses_.erase(pCorpse);
        if (pCorpse == pCorpseTarget_)
            clearCorpseTarget(false);
    }
    return false;
}

// perRead takes these values in the same order, so a change here needs the same change there.
// State, targets and cast time are left out.
void perWrite(PerOstream& out, const VLLogISpellCastBehaviour& behaviour)
{
    out << static_cast<const VLLogImmobileBehaviour&>(behaviour) << behaviour.pActor_ << behaviour.castDelay_
        << behaviour.aimTurnRate_;
    perWriteRaw(out, behaviour.tacticName_);
    perWriteRaw(out, behaviour.circle_.centre().x());
    perWriteRaw(out, behaviour.circle_.centre().y());
    perWriteRaw(out, behaviour.circle_.radius());
    perWriteRaw(out, behaviour.height_);
}

void perRead(PerIstream& in, VLLogISpellCastBehaviour& behaviour)
{
    in >> static_cast<VLLogImmobileBehaviour&>(behaviour) >> behaviour.pActor_ >> behaviour.castDelay_ >>
        behaviour.aimTurnRate_;
    perReadRaw(in, behaviour.tacticName_);
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    perReadRaw(in, x);
    perReadRaw(in, y);
    perReadRaw(in, radius);
    perReadRaw(in, behaviour.height_);
    // Checked before any value is used, so a broken stream builds no circle.
    if (in.failed())
        return;
    if (!behaviour.pActor_)
    {
        in.fail("a saved spell-casting behaviour has no actor");
        return;
    }
    if (!vllogbehaviour::isRegionValid(x, y, radius, behaviour.height_))
    {
        in.fail("a saved spell-casting behaviour's circle or height is not a finite size");
        return;
    }
    behaviour.circle_ = MexCircle2d(MexPoint2d(x, y), radius);
    // Only the tactic is looked up here; the spell, animations and region wait for
    // restoreAfterLoad.
    behaviour.findTactic();
}
