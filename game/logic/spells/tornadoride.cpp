/*
 * Turns a caught actor's ride into one motion plan with animations timed to match. The phase
 * builders run in the order centre, spiral, drop point, fall; each is given the seconds already
 * used and answers the seconds it adds, so the running total places the next phase.
 * tornadoCatchActors chains them for a new victim, then sets the finish event, the think delay and
 * the ride record from the same total. resumeTornadoRide reads that record and calls the builders
 * for the phases still to come. tornadoReleaseActor undoes the state the ride put on the actor.
 */
#include "game/logic/spells/tornadoride.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tornadoride.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/basicrandom.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "terrain/levelingame.hpp"
#include "world/animationtable.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
struct RideKeys
{
    VLPhysKey timeToCentre = vlPhysKey("timetocentre");
    VLPhysKey circuits = vlPhysKey("numcircuits");
    VLPhysKey segments = vlPhysKey("numsegments");
    VLPhysKey spiralRadius = vlPhysKey("spiralradius");
    VLPhysKey timeToRise = vlPhysKey("timetorise");
    VLPhysKey vanishingHeight = vlPhysKey("vanishingheight");
    VLPhysKey timeToFall = vlPhysKey("timetofall");
};

const RideKeys& keys()
{
    static const RideKeys rideKeys;
    return rideKeys;
}

// The name is fixed, so the ride takes its tuning from this entry whichever spell the beacon
// holds. The store is asked on every call and no pointer is kept.
const VLPhysSpellData* tornadoData()
{
    return VLPhysSpellDataStore::instance().spellData("tornado");
}

const VLPhysExtraSpellData& extra()
{
    return tornadoData()->extraSpellData();
}

// A value of the data, 0 when it is not finite or below 0: the data divide by these.
double positive(double value)
{
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

// The spiral and the drop points have separate generators, so the number of draws one makes does
// not shift the sequence of the other.
MexBasicRandom& spiralRandom()
{
    static MexBasicRandom random;
    return random;
}

MexBasicRandom& dropPointRandom()
{
    static MexBasicRandom random;
    return random;
}

// Uniform in [low, high).
double uniform(MexBasicRandom& random, double low, double high)
{
    return low + (high - low) * static_cast<double>(random.next()) / MexBasicRandom::range();
}

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

const LevelInGame* level()
{
    return VLLogScenario::instance().gameData().level();
}

// Without a level the ground counts as height 0.
float terrainHeight(float x, float y)
{
    const LevelInGame* pLevel = level();
    return pLevel ? pLevel->terrainHeight(x, y) : 0.0f;
}

// The global transform in the entity's parent's frame.
MexTransform3d inParentFrame(const W4dEntity& entity, const MexTransform3d& global)
{
    // Motion plan keys are local transforms. An entity without a parent has its local frame equal
    // to the global one, so nothing needs converting.
    if (!entity.hasParent())
        return global;
    MexTransform3d local;
    entity.pParent()->globalTransform().transformInverse(global, local);
    return local;
}

// The entity intersects the domain when it is neither its containing domain nor intersected yet.
void intersectDomain(W4dEntity& entity, W4dDomain* pDomain)
{
    if (pDomain && pDomain != entity.containingDomain() && !entity.isIntersecting(pDomain))
        entity.intersects(pDomain, true);
}

// At least once, as many whole times as the animation fits into the seconds.
std::uint32_t repetitionsFor(double seconds, double animationLength)
{
    // Written as negated comparisons so that NaN also ends here, as well as zero and negative
    // values; the division below then has a positive divisor.
    if (!(animationLength > 0.0) || !(seconds > 0.0))
        return 1;
    // Rounds down so that the repetitions do not overrun the phase: 7 s with a 2 s animation gives
    // 3. A phase of 1 s with the same animation gives 0, raised to 1. The upper bound keeps the
    // conversion to an integer in range when the animation is extremely short.
    return static_cast<std::uint32_t>(std::clamp(std::floor(seconds / animationLength), 1.0, 1000000.0));
}

// The approach to the centre over the seconds, struggling, as a new plan.
PhysLinearMotionPlan* approach(VLLogMobileActor& actor, const MexPoint3d& centre, double startTime, double duration)
{
    // The plan starts from the entity's present local transform, so there is no jump at its start.
    // The caller owns the result and may add later keys before handing it over.
    W4dEntity& entity = *actor.pEntity();
    W4dEntity* pEntity = &entity;
    playNamedAnimation("struggle", pEntity, startTime,
                       repetitionsFor(duration, namedAnimationDuration("struggle", pEntity)));
    return new PhysLinearMotionPlan(entity.localTransform(), inParentFrame(entity, MexTransform3d(centre)), duration);
}

// The spiral, the drop point and the fall after the seconds of the plan already built.
double carry(PhysLinearMotionPlan& plan, VLLogMobileActor& actor, const MexPoint3d& centre, double startTime,
             double total, double elapsedRise, bool resumed)
{
    // The total has to grow before the next phase is built, because it is the time of that phase's
    // first key.
    total += tornadoRideSpiral(plan, actor, centre, startTime, total, elapsedRise);
    MexPoint3d drop;
    // The ride record holds times and the centre but no drop point, so a resumed ride draws a new
    // one.
    tornadoDropPoint(&drop, actor);
    tornadoRideToDropPoint(plan, actor, drop, total);
    return total + tornadoRideFall(plan, actor, drop, startTime, total, 0.0, resumed);
}
} // namespace

double namedAnimationDuration(std::string_view name, W4dEntity* pEntity)
{
    W4dEntityAnimation* pAnimation = nullptr;
    if (!pEntity || !findEntityPlan(*pEntity, name, &pAnimation))
        return 0.0;
    return pAnimation->duration();
}

double playNamedAnimation(std::string_view name, W4dEntity* pEntity, double startTime, std::uint32_t repetitions)
{
    W4dEntityAnimation* pAnimation = nullptr;
    if (!pEntity || !findEntityPlan(*pEntity, name, &pAnimation))
        return 0.0;
    pAnimation->play(pEntity, startTime, repetitions, 1);
    // The answer is the length of a single pass, not multiplied by the repetitions; a caller
    // adding it to a running time must play the animation once, as tornadoRideFall does with
    // "standup".
    return pAnimation->duration();
}

// Clears what would compete with the ride's plan: running animation, motion plans, navigation and
// orders. It must run before the builders, since they queue the new animations that haltAnimation
// would otherwise stop.
void tornadoSeizeActor(VLLogMobileActor& actor)
{
    actor.haltAnimation();
    if (actor.hasEntity())
        actor.pEntity()->entityPlanForEdit().clearMotionPlans();
    bool standing = false;
    // Orders and navigation are touched only on the machine that drives the race; elsewhere just
    // the animation, the plans and the queued operations are stopped.
    if (VLLogNetwork::instance().isLocalRace(static_cast<int>(actor.race())))
    {
        if (actor.hasNoOrders())
        {
            actor.queueStandStill();
            standing = true;
        }
        if (actor.hasNavActor())
            actor.navActor().stop();
    }
    // Skipped after a stand-still order, because stopping the queue would also hit the order just
    // given.
    if (!standing)
        actor.strategyQueue().stopAll();
}

// The time grows with the distance, so victims are drawn in at the same speed wherever they stand.
// With a radius of 10 and 2 s to the centre, an actor 5 away takes 2 * 5 / 10 = 1 s. The distance
// is taken from global positions, as the centre is global.
double tornadoRideToCentre(PhysLinearMotionPlan** ppPlan, VLLogMobileActor& actor, const MexPoint3d& centre,
                           double startTime)
{
    const MexPoint3d here = actor.pEntity()->globalTransform().position();
    const double radius = positive(tornadoData()->detonationRadius());
    const double timeToCentre = positive(extra().doubleValue(keys().timeToCentre));
    // Without a radius every victim counts as at the edge.
    const double duration = radius > 0.0 ? timeToCentre * here.euclideanDistance(centre) / radius : timeToCentre;
    *ppPlan = approach(actor, centre, startTime, duration);
    return duration;
}

double tornadoRideSpiral(PhysLinearMotionPlan& plan, VLLogMobileActor& actor, const MexPoint3d& centre,
                         double startTime, double timeOffset, double elapsedRise)
{
    const VLPhysExtraSpellData& data = extra();
    const RideKeys& k = keys();
    const std::int32_t circuits = std::max(0, data.intValue(k.circuits));
    const std::int32_t segments = std::max(0, data.intValue(k.segments));
    const std::int32_t n = circuits * segments;
    const double timeToRise = positive(data.doubleValue(k.timeToRise));
    W4dEntity& entity = *actor.pEntity();
    // Without circuits or segments no key is added and no time passes, so the drop point follows
    // the approach directly; returning here also avoids dividing by zero below.
    if (n == 0)
        return 0.0;
    // Time, height and radius are shared evenly over all keys. With 3 circuits of 8 segments, n is
    // 24: a rise of 6 s gives 0.25 s a key, a height of 24 gives 1 a key, a spiral radius of 12
    // gives 0.5, and the angle moves by 45 degrees.
    double stepTime = timeToRise / n;
    const double angleStep = 2.0 * std::numbers::pi / segments;
    const double heightStep = data.doubleValue(k.vanishingHeight) / n;
    const double radiusStep = data.doubleValue(k.spiralRadius) / n;

    MexBasicRandom& random = spiralRandom();
    double radius = 0.0;
    double height = centre.z();
    double angle = uniform(random, 0.0, 2.0 * std::numbers::pi);
    std::int32_t firstCircuit = 0;
    // Only a resumed ride has elapsed time. The spiral restarts at the last whole circuit and the
    // remaining seconds are spread over the keys left. With 4 circuits of 8 segments over 6 s and
    // 4 s gone, 4 * 0.667 is cut to circuit 2, leaving 16 keys for 2 s, or 0.125 s each. Radius
    // and height start at the values the 16 skipped keys would have reached.
    if (elapsedRise != 0.0)
    {
        const double risen = timeToRise > 0.0 ? std::clamp(elapsedRise / timeToRise, 0.0, 1.0) : 1.0;
        firstCircuit = std::min(circuits, static_cast<std::int32_t>(circuits * risen));
        const std::int32_t left = n - firstCircuit * segments;
        // When all the circuits are over, nothing is left to share the time, so the step is 0 and
        // the loop below does not run.
        stepTime = left > 0 ? std::max(0.0, timeToRise - elapsedRise) / left : 0.0;
        radius = firstCircuit * segments * radiusStep;
        height = centre.z() + firstCircuit * segments * heightStep;
    }

    double elapsed = 0.0;
    for (std::int32_t circuit = firstCircuit; circuit < circuits; ++circuit)
        for (std::int32_t segment = 0; segment < segments; ++segment)
        {
            // The scatter widens with the spiral, up to a third of the radius each way on every
            // axis: a radius of 6 gives -2 to 2. At radius 0 there is none, so an unresumed spiral
            // starts exactly at the centre, where the approach ended.
            const double jitter = radius / 3.0;
            double x = centre.x() + radius * std::cos(angle);
            double y = centre.y() + radius * std::sin(angle);
            double z = height;
            if (jitter != 0.0)
            {
                x += uniform(random, -jitter, jitter);
                y += uniform(random, -jitter, jitter);
                z += uniform(random, -jitter, jitter);
            }
            // The body's rotation uses twice the angle, so the actor spins two full turns for
            // every circuit.
            const MexTransform3d key(MexEulerAngles(MexRadians(static_cast<float>(2.0 * angle)), MexRadians(0.0f),
                                                    MexRadians(0.0f)),
                                     MexPoint3d(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
            // The key is placed before the time advances: the first lies at the phase's start and
            // the last one step before its end. The end itself is left for the drop point's key.
            plan.add(inParentFrame(entity, key), timeOffset + elapsed);
            elapsed += stepTime;
            angle -= angleStep;
            radius += radiusStep;
            height += heightStep;
        }

    // The spiral may leave the domain the actor stands in.
    const double reach = data.doubleValue(k.spiralRadius);
    const float r = static_cast<float>(reach);
    const MexAlignedBox2d square(MexPoint2d(centre.x() - r, centre.y() - r), MexPoint2d(centre.x() + r, centre.y() + r));
    ctl_vector<W4dDomain*> domains;
    VLLogScenarioImpl::instance().domainsUnderBox(square, domains);
    for (W4dDomain* pDomain : domains)
        intersectDomain(entity, pDomain);

    W4dEntity* pEntity = &entity;
    // Started after the loop because the repetitions depend on the seconds it added up, though the
    // start time lies at the spiral's beginning.
    playNamedAnimation("falling", pEntity, startTime + timeOffset,
                       repetitionsFor(elapsed, namedAnimationDuration("falling", pEntity)));
    return elapsed;
}

double tornadoRideToDropPoint(PhysLinearMotionPlan& plan, VLLogMobileActor& actor, const MexPoint3d& dropPoint,
                              double time)
{
    W4dEntity& entity = *actor.pEntity();
    // The drop point can lie far from the spiral, in a domain its square did not touch, so that
    // domain is intersected separately.
    if (const LevelInGame* pLevel = level())
        intersectDomain(entity, pLevel->domainAt(dropPoint.x(), dropPoint.y()));
    // After a spiral this key comes one step behind the last spiral key, so the whole crossing
    // takes a single step, 0.25 s in a spiral with that step time.
    plan.add(inParentFrame(entity, MexTransform3d(dropPoint)), time);
    return 0.0;
}

double tornadoRideFall(PhysLinearMotionPlan& plan, VLLogMobileActor& actor, const MexPoint3d& dropPoint,
                       double startTime, double timeOffset, double elapsedFall, bool resumed)
{
    W4dEntity& entity = *actor.pEntity();
    W4dEntity* pEntity = &entity;
    // A fall resumed later than its full length is cut to 0 and not negative, so the landing key
    // never comes before the phase's start.
    double fall = std::max(0.0, positive(extra().doubleValue(keys().timeToFall)) - elapsedFall);
    const MexPoint3d landing(dropPoint.x(), dropPoint.y(), terrainHeight(dropPoint.x(), dropPoint.y()));
    // The landing point is straight below the drop point, and the single key gives a fall at
    // constant speed.
    plan.add(inParentFrame(entity, MexTransform3d(landing)), timeOffset + fall);
    playNamedAnimation("falling", pEntity, startTime + timeOffset,
                       repetitionsFor(fall, namedAnimationDuration("falling", pEntity)));
    playNamedAnimation("lyingflat", pEntity, startTime + timeOffset + fall, 1);
    // The impact needs a drop of more than 1 unit above the terrain, and a resumed fall schedules
    // none here. The delay is counted from the ride's start, which holds because a new ride's plan
    // starts at the moment of the call.
    if (!resumed && dropPoint.z() - landing.z() > 1.0f)
        VLLogActorEvent::schedule(timeOffset + fall, &actor, GROUND_IMPACT);
    // The actor lies for 2 s before standing up. With a 1.5 s fall and a 1 s "standup", the phase
    // answers 1.5 + 2 + 1 = 4.5 s, so the finish waits until the actor is on its feet.
    fall += 2.0;
    return fall + playNamedAnimation("standup", pEntity, startTime + timeOffset + fall, 1);
}

void tornadoDropPoint(MexPoint3d* pPoint, const VLLogMobileActor& actor)
{
    const LevelInGame* pLevel = level();
    const double xLength = pLevel ? pLevel->xLength() : 0.0;
    const double yLength = pLevel ? pLevel->yLength() : 0.0;
    // A level 1000 long gives the range 50 to 950.
    const double xMin = 0.05 * xLength;
    const double xMax = 0.95 * xLength;
    const double yMin = 0.05 * yLength;
    const double yMax = 0.95 * yLength;
    const auto inField = [&](const MexPoint3d& p)
    { return p.x() >= xMin && p.x() <= xMax && p.y() >= yMin && p.y() <= yMax; };
    const string& className = actor.physicalData().name();
    const std::string_view name(className.c_str(), className.length());

    MexBasicRandom& random = dropPointRandom();
    MexPoint3d found;
    bool placed = false;
    for (int attempt = 0; attempt < 10 && !placed; ++attempt)
    {
        const double y = uniform(random, yMin, yMax);
        const double x = uniform(random, xMin, xMax);
        MexPoint3d candidate;
        // The search may answer a place other than the one asked for, so the candidate is tested
        // against the margins again.
        placed = VLLogActorMaker::findFreePosition(name, MexPoint2d(static_cast<float>(x), static_cast<float>(y)), &candidate) && inField(candidate);
        if (placed)
            found = candidate;
    }
    if (!placed)
    {
        // Half the field's width and height from the origin: 0.45 of each length.
        const MexPoint2d fallback(static_cast<float>((xMax - xMin) / 2.0), static_cast<float>((yMax - yMin) / 2.0));
        found = MexPoint3d(fallback.x(), fallback.y(), 0.0f);
        // The point is set to the fallback before this search, so there is a position to use
        // whatever the search answers.
        VLLogActorMaker::findFreePosition(name, fallback, &found);
    }
    // The height is set last, when x and y are final, and replaces the one from the search. The
    // fall therefore starts the vanishing height above the ground at the drop point itself.
    found.setZ(terrainHeight(found.x(), found.y()) +
               static_cast<float>(extra().doubleValue(keys().vanishingHeight)));
    *pPoint = found;
}

void tornadoCatchActors(const MexPoint3d& centre, const std::vector<VLLogTornadoVictim>& victims, std::int32_t race)
{
    // Tested once here because the phase builders use the spell's data without a check of their
    // own.
    if (!tornadoData())
        return;
    VLLogScenario& scenario = VLLogScenario::instance();
    for (const VLLogTornadoVictim& victim : victims)
    {
        // The records carry ids, so the presence of the actor is asked before the lookup, which
        // answers a reference and not a pointer.
        if (!scenario.hasActor(victim.id))
            continue;
        auto* pActor = dynamic_cast<VLLogMobileActor*>(&scenario.actor(victim.id));
        if (!pActor || !pActor->hasEntity())
            continue;
        VLLogMobileActor& actor = *pActor;
        const double now = worldTimeNow();
        actor.setActivity(VLLogActivityCode::CARRIED);
        tornadoSeizeActor(actor);
        PhysLinearMotionPlan* pPlan = nullptr;
        double total = tornadoRideToCentre(&pPlan, actor, centre, now);
        // Both times stay 0 for a victim that is only pulled in; resumeTornadoRide tells such a
        // ride from a carried one by these zeros.
        double riseStart = 0.0;
        double fallStart = 0.0;
        if (victim.hasPoint)
        {
            riseStart = now + total;
            total += tornadoRideSpiral(*pPlan, actor, centre, now, total, 0.0);
            tornadoRideToDropPoint(*pPlan, actor, victim.point, total);
            // The fall's start is taken after the spiral and before the fall is added. An approach
            // of 1 s, a spiral of 6 s and a fall phase of 4.5 s put the rise at now + 1, the fall
            // at now + 7 and the end at now + 11.5.
            fallStart = now + total;
            total += tornadoRideFall(*pPlan, actor, victim.point, now, total, 0.0, false);
        }
        VLLogActorEvent::schedule(total, &actor, TORNADO_FINISH);
        // Only a finished plan is handed over: from here the smart pointer owns it, and the raw
        // pointer is not used again.
        actor.pEntity()->entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(pPlan), now, 1, 0);
        // The next think is put off until the ride ends, so that the actor's own behaviour does
        // not cut into it.
        actor.setNextThinkDelay(total);
        actor.scheduleUpdateBy(simulationNow());
        actor.setTornadoRide(VLLogTornadoActorPersistenceDetailsI(centre, now, total, riseStart, fallStart));
        actor.setLastEnchanterRace(static_cast<VLPhysRace>(race));
    }
}

void tornadoReleaseActor(VLLogMobileActor& actor)
{
    if (actor.hasEntity())
        actor.pEntity()->clearIntersectingDomains();
    actor.clearActivity(VLLogActivityCode::CARRIED);
    actor.clearTornadoRide();
    // Navigation was stopped here at the catch while the plan moved the entity, so the navigation
    // body has to be brought to where the entity landed. Elsewhere the race is not driven and its
    // body is left alone.
    if (VLLogNetwork::instance().isLocalRace(static_cast<int>(actor.race())) && actor.hasNavActor())
    {
        actor.navActor().setMotionMode(0);
        actor.navActor().synchroniseWithEntity();
    }
}

void VLLogMobileActor::resumeTornadoRide()
{
    const VLLogTornadoActorPersistenceDetailsI* pRide = tornadoRide();
    if (!pRide || !hasEntity() || !tornadoData())
        return;
    // A copy by value, so the saved times stay usable whatever seizing the actor does to the
    // record.
    const VLLogTornadoActorPersistenceDetailsI ride = *pRide;
    tornadoSeizeActor(*this);
    const double now = worldTimeNow();
    const double end = ride.startTime() + ride.duration();
    const double riseStart = ride.approachEndTime();
    const double fallStart = ride.circleEndTime();
    W4dEntity& entity = *pEntity();
    PhysLinearMotionPlan* pPlan = nullptr;
    if (riseStart == 0.0 && fallStart == 0.0)
    {
        // Never carried: on to the centre from where it stands, arriving at the saved end.
        pPlan = approach(*this, ride.centre(), now, std::max(0.0, end - now));
    }
    else if (riseStart > now)
    {
        // Still on the way in: the approach is rebuilt from the present place and timed by the
        // remaining distance, and a ride that was to be carried gets all its later phases.
        const double total = tornadoRideToCentre(&pPlan, *this, ride.centre(), now);
        if (end > riseStart)
            carry(*pPlan, *this, ride.centre(), now, total, 0.0, true);
    }
    else
    {
        // The builders only add keys, so they need a plan to start from; this one has no length
        // and holds the entity where it is.
        pPlan = new PhysLinearMotionPlan(entity.localTransform(), entity.localTransform(), 0.0);
        // The saved times tell how far the ride had come. With the rise at 101 and the fall at
        // 107, a load at 104 resumes the spiral with 3 s gone, and one at 108 resumes the fall
        // with 1 s gone, straight down from the present position.
        if (fallStart > now)
            carry(*pPlan, *this, ride.centre(), now, 0.0, now - riseStart, true);
        else
            tornadoRideFall(*pPlan, *this, entity.globalTransform().position(), now, 0.0, now - fallStart, true);
    }
    entity.entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(pPlan), now, 1, 0);
    // The wait is what remains of the saved duration, not the length of the rebuilt plan: 4 s into
    // a ride of 11.5 s it is 7.5 s, and 0 once the ride should be over.
    setNextThinkDelay(std::max(0.0, ride.duration() - (now - ride.startTime())));
    scheduleUpdateBy(simulationNow());
}
