/*
 * Flies a missile to a landing point while the creature it brings waits there hidden, then reveals
 * that creature on landing. create() sets up entities, creature, flight plans and timings in one
 * go; update() compares simulation time with the arrival time and calls arrive(), after which the
 * missile is dead. Launcher and creature are raw links to actors the missile does not delete: each
 * is observed, nulled on event 0 and detached on destruction, so code must test them before use.
 * Reading a save swaps in new impl objects and registers their links afresh.
 */
#include "game/logic/spells/summonmissile.hpp"

#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/missileplanner.hpp"
#include "game/data/objectdata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "motion/linearmotionplan.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

#include <cmath>
#include <ostream>

namespace
{
// Seconds before the creature thinks when it has no "Summon" animation.
constexpr double defaultSummonDuration = 1.0;
// After the summon animation, the creature's bounding volume is taken again this much later.
constexpr double boundingVolumeDelay = 0.1;
// How long the burst stays after arrival.
constexpr double burstLifetime = 1.0;

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// No rotation but a turn about z so that x points horizontally at the target.
MexTransform3d facing(const MexPoint3d& from, const MexPoint3d& target)
{
    const float dx = target.x() - from.x();
    const float dy = target.y() - from.y();
    const float length = std::sqrt(dx * dx + dy * dy);
    // With the target straight above or below there is no horizontal direction and the division
    // would be by zero, so the result keeps no rotation. Otherwise an offset of (3, 4) has length
    // 5 and gives x = (0.6, 0.8, 0) and y = (-0.8, 0.6, 0).
    if (length <= 0.0f)
        return MexTransform3d(from);
    const MexVec3 x(dx / length, dy / length, 0.0f);
    const MexVec3 z(0.0f, 0.0f, 1.0f);
    const MexVec3 y(-x.y(), x.x(), 0.0f);
    return MexTransform3d(x, y, z, from);
}

// A null entity and a missing animation both give null, so callers need one test.
W4dEntityAnimation* animationOf(W4dEntity* pEntity, std::string_view name)
{
    W4dEntityAnimation* pAnimation = nullptr;
    if (pEntity && findEntityPlan(*pEntity, name, &pAnimation))
        return pAnimation;
    return nullptr;
}

// An actor of the local race counts as seen without asking isSeenByRace().
bool seenByLocalRace(const VLLogActor& actor)
{
    const std::int32_t local = VLLogScenario::instance().localRace();
    return static_cast<std::int32_t>(actor.race()) == local || actor.isSeenByRace(static_cast<VLPhysRace>(local));
}
} // namespace

class VLLogLinearProjectileImpl
{
public:
    static const char* perClassName() { return "VLLogLinearProjectileImpl"; }
    friend void perWrite(PerOstream& out, const VLLogLinearProjectileImpl& impl)
    {
        out << impl.arrivalTime << static_cast<const VLLogActor*>(impl.pLauncher);
    }
    // Fields are read in the order perWrite() puts them out; a change to one side needs the same
    // change on the other.
    friend void perRead(PerIstream& in, VLLogLinearProjectileImpl& impl) { in >> impl.arrivalTime >> impl.pLauncher; }

    // Simulation seconds.
    double arrivalTime = -1.0;
    VLLogActor* pLauncher = nullptr;
};

// The summoned creature's observer and the missile's display pieces.
class VLLogSummonMissileImpl : public W4dObserver
{
public:
    VLLogSummonMissileImpl() = default;
    // Read back: no display pieces; the flag is not saved (choice: false).
    explicit VLLogSummonMissileImpl(PerConstructor) : noStand(false) {}
    // Without the detach the creature would go on notifying a deleted observer. After event 0 the
    // link is null and there is nothing left to detach from.
    ~VLLogSummonMissileImpl() override
    {
        if (pSummoned)
            pSummoned->detach(this);
    }

    // The subject is not compared with pSummoned because create() attaches this observer to the
    // creature alone. Events other than 0 leave the link as it is.
    bool beNotified(W4dSubject*, std::int32_t event, std::int32_t) override
    {
        if (event != 0)
            return true;
        pSummoned = nullptr;
        return false;
    }

    static const char* perClassName() { return "VLLogSummonMissileImpl"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogSummonMissileImpl& impl)
    {
        out << static_cast<const VLLogActor*>(impl.pSummoned);
    }
    friend void perRead(PerIstream& in, VLLogSummonMissileImpl& impl) { in >> impl.pSummoned; }

    W4dEntity* pCompanion = nullptr;
    VLLogActor* pSummoned = nullptr;
    // Held from create() until arrive() hands it to the deletion queue and nulls this pointer.
    W4dEntity* pBurst = nullptr;
    W4dEntityAnimation* pSummonAnimation = nullptr;
    W4dEntityAnimation* pBurstAnimation = nullptr;
    // World seconds.
    double arrivalTime = 0.0;
    // Stays true until create() finds a "Stand" animation and takes the bounding volume from it;
    // while true, arrive() schedules a later bounding volume update instead.
    bool noStand = true;
};

// The linear projectile.

VLLogLinearProjectile::VLLogLinearProjectile(VLLogActor* pLauncher, W4dEntity* pEntity)
    : SimProjectile(&pLauncher->process(), pEntity), pImpl_(new VLLogLinearProjectileImpl)
{
    pImpl_->pLauncher = pLauncher;
    // Pairs with the detach in the destructor; through it beNotified() learns that the launcher is
    // going.
    pLauncher->attach(this);
}

// The impl is made here too, with a null launcher, so that the object can be destroyed or read
// into without a null test on pImpl_.
VLLogLinearProjectile::VLLogLinearProjectile(PerConstructor)
    : SimProjectile(PerConstructor{}), pImpl_(new VLLogLinearProjectileImpl)
{
}

VLLogLinearProjectile::~VLLogLinearProjectile()
{
    // The detach must come before the delete, since the launcher link lives in the impl.
    if (pImpl_->pLauncher)
        pImpl_->pLauncher->detach(this);
    delete pImpl_;
}

void VLLogLinearProjectile::setArrivalTime(double time)
{
    pImpl_->arrivalTime = time;
}

double VLLogLinearProjectile::arrivalTime() const
{
    return pImpl_->arrivalTime;
}

VLLogActor* VLLogLinearProjectile::launcher() const
{
    return pImpl_->pLauncher;
}

double VLLogLinearProjectile::update(const double&, std::uint32_t)
{
    // The dead test keeps arrive() from running twice. The default arrival time of -1.0 has
    // already passed on a clock that starts at zero, so setArrivalTime() must be called before the
    // first update; create() does so before it returns.
    if (!isDead() && simulationNow() >= pImpl_->arrivalTime)
    {
        arrive();
        isDead(true);
    }
    return 0.0;
}

bool VLLogLinearProjectile::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    // The launcher's departure is dealt with here and not passed on to SimProjectile; other
    // subjects and events go to the base class.
    if (pSubject == pImpl_->pLauncher && event == 0)
    {
        pImpl_->pLauncher = nullptr;
        return false;
    }
    return SimProjectile::beNotified(pSubject, event, data);
}

namespace
{
void printActor(std::ostream& out, const char* what, const VLLogActor* pActor)
{
    out << what << ' ' << static_cast<const void*>(pActor);
    if (pActor)
        out << ' ' << pActor->clientData();
    out << '\n';
}
} // namespace

void VLLogLinearProjectile::print(std::ostream& out) const
{
    printActor(out, "launcher", pImpl_->pLauncher);
}

void perWrite(PerOstream& out, const VLLogLinearProjectile& projectile)
{
    out << static_cast<const SimProjectile&>(projectile)
        << static_cast<const VLLogLinearProjectileImpl*>(projectile.pImpl_);
}

void perRead(PerIstream& in, VLLogLinearProjectile& projectile)
{
    in >> static_cast<SimProjectile&>(projectile);
    // The constructor has already allocated an impl, so it is freed before the saved one replaces
    // it. Nulling the pointer first lets the test below tell whether the save held one.
    delete projectile.pImpl_;
    projectile.pImpl_ = nullptr;
    perReadOwnedPointer(in, projectile.pImpl_);
    if (!projectile.pImpl_)
    {
        projectile.pImpl_ = new VLLogLinearProjectileImpl;
        return;
    }
    // Registered last because the address of the field inside the new impl is passed; an address
    // in the old one would dangle.
    VLLogPersistence::instance().registerObserverLink(&projectile, &projectile.pImpl_->pLauncher);
}

// The summon missile.

VLLogSummonMissile::VLLogSummonMissile(VLLogActor* pLauncher, W4dEntity* pMissile)
    : VLLogLinearProjectile(pLauncher, pMissile), pImpl_(new VLLogSummonMissileImpl)
{
}

VLLogSummonMissile::VLLogSummonMissile(PerConstructor)
    : VLLogLinearProjectile(PerConstructor{}), pImpl_(new VLLogSummonMissileImpl(PerConstructor{}))
{
}

// Deleting the impl also detaches it from the creature, through its own destructor; the base
// destructor then lets go of the launcher.
VLLogSummonMissile::~VLLogSummonMissile()
{
    delete pImpl_;
}

// Replaces the base version without calling it, so the launcher is not printed for a summon
// missile.
void VLLogSummonMissile::print(std::ostream& out) const
{
    printActor(out, "summoned", pImpl_->pSummoned);
}

void perWrite(PerOstream& out, const VLLogSummonMissile& missile)
{
    out << static_cast<const VLLogLinearProjectile&>(missile)
        << static_cast<const VLLogSummonMissileImpl*>(missile.pImpl_);
}

void perRead(PerIstream& in, VLLogSummonMissile& missile)
{
    in >> static_cast<VLLogLinearProjectile&>(missile);
    delete missile.pImpl_;
    missile.pImpl_ = nullptr;
    perReadOwnedPointer(in, missile.pImpl_);
    if (!missile.pImpl_)
    {
        missile.pImpl_ = new VLLogSummonMissileImpl(PerConstructor{});
        return;
    }
    VLLogPersistence::instance().registerObserverLink(missile.pImpl_, &missile.pImpl_->pSummoned);
}

void vlLogRegisterSummonMissile(Persistence& persistence)
{
    persistence.registerClass<VLLogSummonMissile>();
}

VLLogActor* VLLogSummonMissile::summonedActor() const
{
    return pImpl_->pSummoned;
}

W4dEntity* VLLogSummonMissile::companionEntity() const
{
    return pImpl_->pCompanion;
}

W4dEntity* VLLogSummonMissile::burstEntity() const
{
    return pImpl_->pBurst;
}

VLLogSummonMissile* VLLogSummonMissile::create(VLLogActor* pLauncher, std::string_view className,
                                               const MexTransform3d& startTransform, const MexPoint3d& targetPoint,
                                               float speed, float burstHeight, double delay)
{
    W4dEntity* pMissile = VLLogActorMaker::makeEntityOnGround("summonmissile", startTransform);
    W4dEntity* pCompanion = VLLogActorMaker::makeEntityOnGround("summonmissile", startTransform);
    // A first aim at the requested point; the free spot found further down may differ, so both
    // entities are turned again then.
    const MexTransform3d path = facing(startTransform.position(), targetPoint);
    pMissile->globalTransform(path);
    if (pCompanion)
        pCompanion->globalTransform(path);
    // Decided once, at launch, by whether the local race sees the launcher. The creature's
    // visibility is judged separately in arrive().
    if (!seenByLocalRace(*pLauncher))
    {
        pMissile->visible(false);
        if (pCompanion)
            pCompanion->visible(false);
    }

    auto* pSelf = new VLLogSummonMissile(pLauncher, pMissile);
    VLLogSummonMissileImpl& impl = *pSelf->pImpl_;
    impl.pCompanion = pCompanion;

    // A free spot for the class by the target; the target as given when there is none.
    MexPoint3d target = targetPoint;
    VLLogActorMaker::findFreePosition(className, MexPoint2d(targetPoint.x(), targetPoint.y()), &target);
    // Aimed again because the free spot can lie to one side of the requested point, and the flight
    // plan takes its direction from this transform.
    const MexTransform3d toTarget = facing(pMissile->globalTransform().position(), target);
    pMissile->globalTransform(toTarget);
    if (pCompanion)
        pCompanion->globalTransform(toTarget);

    PhysLinearMotionPlan* pMissilePlan = nullptr;
    PhysLinearMotionPlan* pCompanionPlan = nullptr;
    const double duration = VLPhysMissilePlanner::instance().planMissile(
        toTarget.position(), target, speed, toTarget, &pMissilePlan, &pCompanionPlan);
    // The planner hands back raw plans, so they are wrapped at once; each then has an owner even
    // if it is not given to an entity below.
    W4dEntityPlan::MotionPlanPtr missilePlan(pMissilePlan);
    W4dEntityPlan::MotionPlanPtr companionPlan(pCompanionPlan);

    // The creature takes the missile's rotation with its position replaced by the landing spot, so
    // it faces along the line of flight, away from the start.
    MexTransform3d creature(toTarget);
    creature.setPosition(target);
    const string name(className);
    const VLPhysObjectData* pClass = VLPhysDataParser::instance().objectData(className);
    const VLPhysStatisticsSource* pSource =
        VLLogScenarioImpl::instance().statisticsSource(static_cast<std::int32_t>(pLauncher->race()), name);
    // Looked up by the launcher's race and the class name; with no source the creature is made
    // with 0 hit points.
    const std::int32_t hitPoints = pSource ? pSource->hitPoints() : 0;
    VLLogActor* pSummoned = nullptr;
    // The actor type chooses the kind; a class of the other kind is not made (the maker cannot
    // make a mobile actor of an immobile class).
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    if (pClass && pClass->actorType() == ::ARTIFACT && parser.hasImmobileClass(className))
    {
        VLLogImmobileActor* pImmobile = nullptr;
        // If making the actor fails, pSummoned stays null and the missile still flies, landing
        // without a creature.
        if (VLLogActorMaker::createImmobileActor(&pLauncher->process(), className, creature, hitPoints,
                                                 VLLogActor::ARTIFACT, &pImmobile))
            pSummoned = pImmobile;
    }
    else if (pClass && pClass->actorType() == ::CREATURE && parser.hasMobileClass(className))
    {
        VLLogMobileActor* pMobile = nullptr;
        if (VLLogActorMaker::createMobileActor(&pLauncher->process(), className, creature, hitPoints,
                                               VLLogActor::CREATURE, &pMobile))
            pSummoned = pMobile;
    }

    const double now = worldTimeNow();
    if (pSummoned)
    {
        impl.pSummoned = pSummoned;
        // The race tracks the creature from launch, while it is still hidden, not from landing.
        pLauncher->raceObject().track(pSummoned);
        if (pSummoned->hasEntity())
        {
            W4dEntity* pEntity = pSummoned->pEntity();
            pEntity->visible(false);
            impl.pSummonAnimation = animationOf(pEntity, "Summon");
            // Played while the entity is hidden, so the bounding volume is taken from the standing
            // pose before anyone sees it.
            if (W4dEntityAnimation* pStand = animationOf(pEntity, "Stand"))
            {
                pStand->play(pEntity, now, 1, 0);
                pEntity->updateBoundingVolume();
                impl.noStand = false;
            }
            impl.pBurst = VLLogActorMaker::makeEntityOnGround("radialburst", startTransform);
            if (impl.pBurst)
            {
                impl.pBurst->visible(false);
                const MexPoint3d at = pEntity->globalTransform().position();
                // Made at the launch transform, then moved over the creature: with the creature at
                // z = 10 and a burst height of 3 it sits at z = 13, unrotated.
                impl.pBurst->globalTransform(MexTransform3d(MexPoint3d(at.x(), at.y(), at.z() + burstHeight)));
                impl.pBurstAnimation = animationOf(impl.pBurst, "summon_burst");
            }
        }
    }

    // Missile and companion share this one start time, so the delay holds both back equally and
    // they set off together.
    const double start = now + delay;
    if (missilePlan.isSet())
        pMissile->entityPlanForEdit().motionPlan(missilePlan, start, 1);
    if (pCompanion && companionPlan.isSet())
        pCompanion->entityPlanForEdit().motionPlan(companionPlan, start, 1);
    impl.arrivalTime = start + duration;
    // The update test reads simulation time.
    const double arrival = simulationNow() + delay + duration;
    // With simulation time 40, delay 0.5 and flight 2 the missile arrives at 42.5. World time may
    // read differently, so the world arrival computed above must not be passed here.
    pSelf->setArrivalTime(arrival);

    if (pSummoned)
    {
        const double thinkDelay = impl.pSummonAnimation ? impl.pSummonAnimation->duration() : defaultSummonDuration;
        // The creature's next update waits for the landing and the summon animation: arrival at
        // 42.5 and an animation of 1.5 give 44. It therefore does not act while hidden or still
        // appearing.
        pSummoned->setNextUpdateTime(arrival + thinkDelay);
        pSummoned->setNextThinkDelay(thinkDelay);
        // From here on, event 0 from the creature nulls impl.pSummoned, which covers a creature
        // that goes before the missile lands.
        pSummoned->attach(&impl);
    }
    return pSelf;
}

void VLLogSummonMissile::arrive()
{
    VLLogSummonMissileImpl& impl = *pImpl_;
    if (impl.pCompanion)
    {
        delete impl.pCompanion;
        impl.pCompanion = nullptr;
    }
    VLLogActor* pSummoned = impl.pSummoned;
    if (!pSummoned)
        return;
    const double now = worldTimeNow();
    // Judged at landing and for the creature itself, so a missile launched out of sight can still
    // reveal a creature in view, and the reverse.
    const bool visible = seenByLocalRace(*pSummoned);
    if (visible)
    {
        if (impl.pBurst)
            impl.pBurst->visible(true);
        if (pSummoned->hasEntity())
            pSummoned->pEntity()->visible(true);
    }
    // A launcher that has gone leaves the master unset. One that is not a wizard makes the cast
    // yield null, and that null is passed on.
    if (VLLogActor* pLauncher = launcher())
        pSummoned->setMasterWizard(dynamic_cast<VLLogWizard*>(pLauncher));
    double summonDuration = 0.0;
    // Played whether or not the local race sees it, because the returned length also times the
    // event below. A missile read from a save has no animation here and keeps 0.0.
    if (impl.pSummonAnimation && pSummoned->hasEntity())
        summonDuration = impl.pSummonAnimation->play(pSummoned->pEntity(), now, 1, 1);
    // Timed to follow the animation: a length of 2.0 schedules the update 2.1 seconds from now.
    // Skipped when the standing pose already gave the volume.
    if (impl.noStand)
        VLLogActorEvent::schedule(summonDuration + boundingVolumeDelay, pSummoned,
                                  UPDATE_COMPOSITE_BOUNDING_VOLUME);
    if (impl.pBurst)
    {
        if (impl.pBurstAnimation && visible)
            impl.pBurstAnimation->play(impl.pBurst, now, 1, 1);
        // A burst without its animation goes too (it would stay hidden for ever).
        W4dDeletionQueue::instance().add(impl.pBurst, now + burstLifetime);
        // The deletion queue now disposes of the burst, so the pointer is dropped and
        // burstEntity() returns null from here on.
        impl.pBurst = nullptr;
    }
}
