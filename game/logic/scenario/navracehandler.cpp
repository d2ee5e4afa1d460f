/*
 * Decides whether one actor can see another and carries changes in the local race's sight over to
 * the entities on display. canSee works from scratch on each call; seenChanged forwards to the
 * updateVisibility of the actor, object or place found under the id. The handler's own
 * updateVisibility plays fades from a shared pair of animations looked up on first use, while the
 * caller keeps each entity's fade state and start time between calls. addActor sets an entity's
 * first state without a fade.
 */
#include "game/logic/scenario/navracehandler.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/playeralerts.hpp"

#include "game/data/classdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include "containers/countedptr.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <algorithm>

namespace
{
// Held once per program run, for every scenario.
struct LosAnimations
{
    bool lookedUp = false;
    W4dEntityAnimation* pFadeIn = nullptr;
    W4dEntityAnimation* pFadeOut = nullptr;
    // Kept alive so that the animations stay valid.
    CtlCountedPtr<W4dEntity> prototype;
    // Negative means not read yet; updateVisibility fills both durations once it has both
    // animations.
    double fadeInSeconds = -1.0;
    double fadeOutSeconds = -1.0;
};

LosAnimations& losAnimations()
{
    static LosAnimations animations;
    if (!animations.lookedUp)
    {
        // Set before the lookup, so a missing entity or table is not searched for again on later
        // calls; the fades then stay null.
        animations.lookedUp = true;
        W4dEntityRepository& repository = W4dEntityRepository::instance();
        const string name("losanimations");
        if (repository.contains(name))
        {
            repository.prototypeEntity(&animations.prototype, name);
            W4dEntity::AnimationTablePtr* pTable =
                animations.prototype.isSet() ? animations.prototype->animations() : nullptr;
            if (pTable && pTable->isSet())
            {
                (*pTable)->animation("LOSFadeIn", &animations.pFadeIn);
                (*pTable)->animation("LOSFadeOut", &animations.pFadeOut);
            }
        }
    }
    return animations;
}
} // namespace

VLLogNavRaceHandler::VLLogNavRaceHandler() = default;

VLLogNavRaceHandler::~VLLogNavRaceHandler() = default;

bool VLLogNavRaceHandler::canSee(NavLogicObject target, NavLogicObject observer)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // An id without an actor counts as seen; so does, further down, an active target when either
    // side is not mobile. Invisibility is thus judged only between two mobile actors.
    if (!scenario.hasActor(target) || !scenario.hasActor(observer))
        return true;
    const VLLogActor& seen = scenario.actor(target);
    if (!seen.isActive())
        return false;
    const VLLogActor& watcher = scenario.actor(observer);
    const auto* pHidden = seen.isMobile() ? dynamic_cast<const VLLogMobileActor*>(&seen) : nullptr;
    const auto* pWatcher = watcher.isMobile() ? dynamic_cast<const VLLogMobileActor*>(&watcher) : nullptr;
    if (!pHidden || !pWatcher)
        return true;
    const VLLogMobileActor& hidden = *pHidden;
    if (!hidden.isInvisible())
        return true;
    // Hit or attacked lately: seen by all.
    constexpr double combatSeconds = 2.0;
    if (hidden.damagedWithin(combatSeconds) || hidden.underAttackWithin(combatSeconds))
        return true;
    const InvisibilityData& own = hidden.physicalData().invisibilityData();
    // An own range of 5 stays 5, and one of 1 is raised to 2.
    float range = std::max(2.0f, own.maximumEnemyDetectionRange);
    if ((own.onlyVisibleInCombat || hidden.hasEnchantment(VLLogEnchantmentCode::INVISIBILITY)) &&
        !hidden.occupiesPlaceOfPower())
        range = 0.0f;
    // Applied after the zeroing so that a watcher's override still counts: a range of 0 against an
    // override of 8 gives 8. With 0 on both sides only a watcher at the same position sees the
    // actor.
    range = std::max(range, pWatcher->physicalData().invisibilityData().overrideMaximumEnemyDetectionRange);
    const MexPoint3d& from = watcher.globalTransform().position();
    return seen.globalTransform().position().sqrEuclideanDistance(from) <= range * range;
}

void VLLogNavRaceHandler::seenChanged(NavLogicObject object, bool lostSight, const std::int32_t& race)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasLocalRace() || race != scenario.localRace())
        return;
    // Actors, objects and places of power fade in and out of the local race's sight; a wizard
    // that came into sight raises its alert.
    if (scenario.hasActor(object))
    {
        VLLogActor& actor = scenario.actor(object);
        actor.updateVisibility(lostSight);
        if (actor.isWizard() && !lostSight)
            VLLogPlayerAlertManager::instance().addAlert(&actor, 0);
        // An id that names an actor is never looked up among objects or places.
        return;
    }
    VLLogHandHeldObject* pObject = nullptr;
    if (scenario.worldObjectsStore().findObjectById(object, &pObject))
        pObject->updateVisibility(lostSight);
    else if (VLLogPlaceOfPower* pPlace = scenario.placeOfPowerById(object))
        pPlace->updateVisibility(lostSight);
}

double VLLogNavRaceHandler::updateVisibility(W4dEntity& entity, bool hidden, std::int32_t& state, double& start)
{
    LosAnimations& animations = losAnimations();
    // Without both animations the entity is switched at once; state and start keep their values.
    if (!animations.pFadeIn || !animations.pFadeOut)
    {
        entity.visible(!hidden);
        return 0.0;
    }
    if (animations.fadeInSeconds < 0.0)
        animations.fadeInSeconds = animations.pFadeIn->duration();
    if (animations.fadeOutSeconds < 0.0)
        animations.fadeOutSeconds = animations.pFadeOut->duration();
    const double fadeIn = animations.fadeInSeconds;
    const double fadeOut = animations.fadeOutSeconds;

    const double now = worldTimeNow();
    const double elapsed = state == NO_FADE ? 0.0 : now - start;
    const bool fadingIn = state == FADING_IN && elapsed < fadeIn;
    const bool fadingOut = state == FADING_OUT && elapsed < fadeOut;
    double left = 0.0;
    double fraction = 0.0;
    if (fadingIn)
    {
        left = fadeIn - elapsed;
        // The part of the fade still to run: 1 s into a 4 s fade leaves 0.75.
        fraction = 1.0 - elapsed / fadeIn;
    }
    else if (fadingOut)
    {
        left = fadeOut - elapsed;
        fraction = 1.0 - elapsed / fadeOut;
    }

    double begin = now;
    W4dEntityAnimation* pChosen = nullptr;
    if (!hidden && !fadingIn)
    {
        pChosen = animations.pFadeIn;
        left = fadeIn;
        // Turning round mid-fade backdates the new fade. One second into a 4 s fade-out the
        // fraction is 0.75; a 2 s fade-in then begins 1.5 s in the past, leaving 0.5 s.
        if (fadingOut)
            begin = now - fadeIn * fraction;
        // The backdated time is stored, so elapsed in the next call includes the part skipped.
        start = begin;
        state = FADING_IN;
    }
    else if (hidden && !fadingOut)
    {
        pChosen = animations.pFadeOut;
        left = fadeOut;
        if (fadingIn)
            begin = now - fadeOut * fraction;
        start = begin;
        state = FADING_OUT;
    }
    if (pChosen)
    {
        pChosen->play(&entity, begin, 1, 0);
        left -= now - begin;
    }
    // Seconds until the running fade ends; a call that repeats the direction during a fade plays
    // nothing and just returns this.
    return left;
}

void VLLogNavRaceHandler::showEntity(W4dEntity& entity, bool visible)
{
    // Passing true does nothing, so an entity already hidden stays hidden.
    if (!visible)
        entity.visible(false);
}

void VLLogNavRaceHandler::addActor(VLLogActor& actor)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasLocalRace() || !actor.hasEntity())
        return;
    showEntity(*actor.pEntity(), actor.isSeenByRace(static_cast<VLPhysRace>(scenario.localRace())));
}
