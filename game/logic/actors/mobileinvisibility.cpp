// A mobile actor's invisibility: shown transparent, fully to the races that do not count as its
// friends and partly to those that do, revealed when it moves (a "stationary_only" class), fights,
// is hurt or is spotted by an enemy race nearby, and hidden again 1.5 s after the last reveal
// when nothing keeps it visible.
//
// Clocks: the lock and the fade animations read world time; the time of the last change and the
// 2.0 s windows of damage and firing read simulation time.

#include "game/logic/actors/enchantment.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racefilter.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

namespace
{
constexpr double HIDE_AFTER = 1.5;
constexpr double COMBAT_WINDOW = 2.0;

double worldNow()
{
    return W4dManager::instance().time();
}

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// The four fades of the model "invisibilityanimations", kept for the run once found (the table
// is held, so that the repository may forget the model). A missing one plays nothing.
struct InvisibilityAnimations
{
    W4dEntity::AnimationTablePtr table;
    W4dEntityAnimation* pInvisibleFull = nullptr;
    W4dEntityAnimation* pInvisibleHalf = nullptr;
    W4dEntityAnimation* pVisibleFull = nullptr;
    W4dEntityAnimation* pVisibleHalf = nullptr;
};

InvisibilityAnimations& invisibilityAnimations()
{
    static InvisibilityAnimations animations;
    return animations;
}

W4dEntityAnimation* animationNamed(const W4dAnimationTable& table, std::string_view name)
{
    W4dEntityAnimation* pAnimation = nullptr;
    table.animation(name, &pAnimation);
    return pAnimation;
}

bool isFriendly(Disposition disposition)
{
    return disposition == Disposition::ALLY || disposition == Disposition::PARTY_MEMBER ||
           disposition == Disposition::SAME_RACE;
}

bool localRaceSees(const VLLogMobileActor& actor)
{
    return actor.isSeenByRace(static_cast<VLPhysRace>(VLLogScenario::instance().localRace()));
}

bool inCombatWithin(const VLLogMobileActor& actor, double seconds)
{
    // Firing joins the damage here once weapons keep their firing times.
    return actor.damagedWithin(seconds);
}
} // namespace

// Called on every construction of a body until the model has been found once.
void loadInvisibilityAnimations()
{
    InvisibilityAnimations& animations = invisibilityAnimations();
    if (animations.table.isSet())
        return;
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    const string model("invisibilityanimations");
    if (!repository.contains(model))
        return;
    repository.ensureLoaded(model);
    CtlCountedPtr<W4dEntity> prototype;
    repository.prototypeEntity(&prototype, model);
    if (!prototype.isSet() || !prototype->hasAnimations() || !prototype->animations()->isSet())
        return;
    animations.table = *prototype->animations();
    const W4dAnimationTable& table = *animations.table;
    animations.pInvisibleFull = animationNamed(table, "becomeinvisiblefull");
    animations.pInvisibleHalf = animationNamed(table, "becomeinvisiblehalf");
    animations.pVisibleFull = animationNamed(table, "becomevisiblefull");
    animations.pVisibleHalf = animationNamed(table, "becomevisiblehalf");
}

void VLLogMobileActor::blockVisibilityChangesUntil(double worldTime)
{
    if (worldTime > pImpl_->visibilityLockedUntil_)
        pImpl_->visibilityLockedUntil_ = worldTime;
}

void VLLogMobileActor::clearInvisibility()
{
    pImpl_->visibilityLockedUntil_ = 0.0;
    pImpl_->invisible_ = false;
    if (hasEntity())
        pEntity()->meshInstanceAlpha(1.0f);
}

void VLLogMobileActor::onEnchantmentAdded(VLLogActorEnchantmentI* pEnchantment)
{
    // An enchantment is activated after this, so a new one has no effect entity yet: the next
    // change of visibility takes it along (forInvisibleParts).
    if (pImpl_->invisible_ && pEnchantment && pEnchantment->victimEffect())
        pImpl_->showAtOpacity(1.0f, pImpl_->viewerOpacity(), pEnchantment->victimEffect(), true);
}

void VLLogMobileActor::onOverheadWeaponCreated()
{
    // The overhead weapon's entity is shown at the own-race opacity here once overhead weapons
    // exist.
}

float VLLogMobileActorImpl::viewerOpacity() const
{
    const Disposition disposition = VLLogScenario::instance().disposition(
        VLLogScenario::instance().localRace(), static_cast<std::int32_t>(pOwner_->race()));
    if (!isFriendly(disposition))
        return 0.0f;
    return static_cast<float>(VLPhysDataParser::instance().generalData().invisibleActorAlpha());
}

void VLLogMobileActorImpl::showAtOpacity(float fromOpacity, float toOpacity, W4dEntity* pEntity, bool instant)
{
    pEntity->meshInstanceAlpha(toOpacity);
    if (instant)
        return;
    const InvisibilityAnimations& animations = invisibilityAnimations();
    W4dEntityAnimation* pFade = nullptr;
    if (toOpacity == 1.0f)
        pFade = fromOpacity != 0.0f ? animations.pVisibleHalf : animations.pVisibleFull;
    else
        pFade = toOpacity != 0.0f ? animations.pInvisibleHalf : animations.pInvisibleFull;
    if (pFade)
        pFade->play(pEntity, worldNow(), 1, 0);
}

namespace
{
// The actor's entity and its shadow, and the effect entities of its enchantments but the magic eyes
// (whose markers show by their own rule); the overhead weapon's entity joins once that exists.
template <class Show>
void forInvisibleParts(VLLogMobileActor& actor, Show show)
{
    if (!actor.hasEntity())
        return;
    W4dEntity* pEntity = actor.pEntity();
    show(pEntity);
    if (pEntity->hasShadowChild())
        show(pEntity->shadowChild());
    if (const VLLogActorEnchantmentCollectionI* pEnchantments = actor.enchantments())
        for (const VLLogActorEnchantmentI* pEnchantment : pEnchantments->list())
            if (pEnchantment && pEnchantment->victimEffect() &&
                pEnchantment->code() < VLLogEnchantmentCode::MAGIC_EYE)
                show(pEnchantment->victimEffect());
}
} // namespace

void VLLogMobileActorImpl::becomeInvisible(bool instant)
{
    if (!(worldNow() > visibilityLockedUntil_))
        return;
    invisible_ = true;
    const float opacity = viewerOpacity();
    forInvisibleParts(*pOwner_, [&](W4dEntity* pEntity) { showAtOpacity(1.0f, opacity, pEntity, instant); });
}

void VLLogMobileActorImpl::becomeVisible(bool instant)
{
    if (!(worldNow() > visibilityLockedUntil_))
        return;
    invisible_ = false;
    const float opacity = viewerOpacity();
    forInvisibleParts(*pOwner_, [&](W4dEntity* pEntity) { showAtOpacity(opacity, 1.0f, pEntity, instant); });
}

void VLLogMobileActorImpl::updateVisibility()
{
    if (invisible_)
        checkReveal();
    else
        checkHide();
}

void VLLogMobileActorImpl::checkReveal()
{
    VLLogMobileActor& actor = *pOwner_;
    const InvisibilityData& invisibility = actor.physicalData().invisibilityData();
    const bool idle = actor.VLLogActor::isIdle();
    bool revealed = (!invisibility.canBecomeInvisible && !actor.hasEnchantment(VLLogEnchantmentCode::INVISIBILITY)) ||
                    (invisibility.stationaryOnly && !idle) || inCombatWithin(actor, COMBAT_WINDOW);
    if (!revealed)
    {
        // The races with a body within the spotting radius, those friendly to the actor's race
        // left out; each asked once, in race order.
        const float radius = VLPhysDataParser::instance().generalData().invisibilityScanRadius();
        const MexPoint3d& here = pNavActor_->position();
        const NavRaceMaskFilter friends(VLLogAIHelper::friendlyRaceMask(static_cast<std::int32_t>(actor.race())));
        ctl_pvector<NavMobileActor> near;
        VLLogScenario::instance().navigation().actorsInCircle(MexCircle2d(MexPoint2d(here.x(), here.y()), radius),
                                                              false, &friends, near);
        std::uint32_t present = 0;
        for (const NavMobileActor* pBody : near)
            present |= 1u << static_cast<std::uint32_t>(pBody->race());
        for (std::int32_t race = RACE_1; race <= RACE_8 && !revealed; ++race)
            revealed = (present >> race & 1u) && actor.isSeenByRace(static_cast<VLPhysRace>(race));
    }
    if (!revealed)
        return;
    becomeVisible(!localRaceSees(actor));
    lastVisibilityChangeTime_ = simulationNow();
}

void VLLogMobileActorImpl::checkHide()
{
    VLLogMobileActor& actor = *pOwner_;
    if (!(simulationNow() - lastVisibilityChangeTime_ > HIDE_AFTER) || inCombatWithin(actor, COMBAT_WINDOW))
        return;
    const InvisibilityData& invisibility = actor.physicalData().invisibilityData();
    const bool hides = invisibility.canBecomeInvisible
                           ? !invisibility.stationaryOnly || actor.VLLogActor::isIdle()
                           : actor.hasEnchantment(VLLogEnchantmentCode::INVISIBILITY);
    if (!hides)
        return;
    becomeInvisible(!localRaceSees(actor));
    lastVisibilityChangeTime_ = simulationNow();
}
