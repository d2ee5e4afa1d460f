// A mobile actor in the air when it must be on the ground falls straight down to a free place on
// the terrain, may lie flat and stand up again, and is hurt when it hits the ground; the ride of
// a tornado is kept as a record.
//
// Clocks: the fall's motion, its end time and the animations read world time; GROUND_IMPACT is an
// actor event (simulation time), scheduled after the fall's seconds.

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tornadoride.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/key.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/terrain.hpp"
#include "terrain/levelingame.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>

namespace
{
// No fall from lower than this above the ground.
constexpr float FALL_THRESHOLD = 0.1f;
// A fall longer than this ends with a ground impact.
constexpr double IMPACT_AFTER = 1.0;

double worldNow()
{
    return W4dManager::instance().time();
}

float groundHeight(float x, float y)
{
    return VLLogScenario::instance().navigation().terrain().height(x, y);
}

// The entity's global transform with the position moved to the point.
MexTransform3d movedTo(const W4dEntity& entity, const MexPoint3d& point)
{
    MexTransform3d transform = entity.globalTransform();
    transform.setPosition(point);
    return transform;
}

// The tornado spell's values that every ground impact uses, keyed once per run.
struct ImpactKeys
{
    VLPhysKey minDamage = vlPhysKey("mindamage");
    VLPhysKey maxDamage = vlPhysKey("maxdamage");
    VLPhysKey entity = vlPhysKey("impactentity");
    VLPhysKey animation = vlPhysKey("impactanimname");
};

const ImpactKeys& impactKeys()
{
    static const ImpactKeys keys;
    return keys;
}

// The ground impact's own generator, its seed through the recorder on first use.
MexBasicRandom& impactRandom()
{
    static MexBasicRandom random;
    return random;
}

// The animation played once or a number of times from the start; its seconds, 0 without it.
double playIfPresent(W4dEntity* pEntity, std::string_view name, double start, std::uint32_t repetitions)
{
    W4dEntityAnimation* pAnimation = nullptr;
    if (!pEntity || !findEntityPlan(*pEntity, name, &pAnimation))
        return 0.0;
    return pAnimation->play(pEntity, start, repetitions, 0);
}
} // namespace

double VLLogMobileActor::startFall()
{
    if (!hasEntity())
        return 0.0;
    W4dEntity& entity = *pEntity();
    const MexPoint3d here = entity.globalTransform().position();
    const float height = here.z() - groundHeight(here.x(), here.y());
    if (!(height > FALL_THRESHOLD))
        return 0.0;

    VLLogScenario& scenario = VLLogScenario::instance();
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    const float clearance = physicalData().interactionClearance();
    NavFreePositionFinder finder(scenario.navigation());
    if (const LevelInGame* pLevel = scenario.gameData().level())
        finder.setMaxDistance(static_cast<float>(std::max(pLevel->xLength(), pLevel->yLength()) / 2.0));
    finder.obstacleFilter_ = CtlCountedPtr<NavObstacleFilter>(
        new NavAttributeFilter(parser.generalData().deathFallingIgnoreAttributes()));
    // The falling actor does not stand in its own way.
    finder.actorFilter_ = CtlCountedPtr<NavRaceFilter>(new NavThisActorFilter(navActor()));
    MexPoint3d landing(here.x(), here.y(), groundHeight(here.x(), here.y()));
    MexPoint2d found;
    if (finder.find(MexPoint2d(here.x(), here.y()), clearance, NavFreePositionFinder::ALL_ACTORS, found))
        landing = MexPoint3d(found.x(), found.y(), groundHeight(found.x(), found.y()));

    const MexTransform3d target = movedTo(entity, landing);
    if (isFrozen())
    {
        entity.globalTransform(target);
        return 0.0;
    }
    const float dropSpeed = parser.generalData().dropSpeed();
    if (!(dropSpeed > 0.0f))
    {
        // No speed to fall at: the actor lands at once.
        entity.globalTransform(target);
        return 0.0;
    }
    const double duration = height / dropSpeed;
    const double now = worldNow();
    // The plan runs in the parent's frame: the landing's local transform is read off the entity.
    const MexTransform3d from = entity.localTransform();
    entity.globalTransform(target);
    const MexTransform3d to = entity.localTransform();
    entity.localTransform(from);
    entity.entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(new PhysLinearMotionPlan(from, to, duration)),
                                          now);
    pImpl_->setFallLanding(landing, now + duration);
    return duration;
}

void VLLogMobileActorImpl::setFallLanding(const MexPoint3d& point, double endTime)
{
    delete pFallLandingPoint_;
    pFallLandingPoint_ = new MexPoint3d(point);
    fallEndTime_ = endTime;
}

double VLLogMobileActorImpl::playFalling(W4dEntity* pEntity, double start, double duration)
{
    W4dEntityAnimation* pFalling = nullptr;
    if (!pEntity || !findEntityPlan(*pEntity, "Falling", &pFalling))
        return 0.0;
    const double length = pFalling->duration();
    // A "Falling" of no length plays once.
    const double times = length > 0.0 ? std::round(duration / length) : 1.0;
    const auto n = static_cast<std::uint32_t>(std::clamp(times, 1.0, 1000000.0));
    return pFalling->play(pEntity, start, n, 0);
}

double VLLogMobileActorImpl::fallAndStandUp(W4dEntity* pOtherEntity)
{
    VLLogMobileActor& actor = *pOwner_;
    double t = actor.startFall();
    if (!(t > 0.0) || actor.isFrozen())
        return t;
    const double now = worldNow();
    W4dEntity* pOwn = actor.hasEntity() ? actor.pEntity() : nullptr;
    playFalling(pOtherEntity, now, t);
    // Without a "Falling" of its own the fall keeps its length.
    if (const double played = playFalling(pOwn, now, t); played > 0.0)
        t = played;
    if (t > IMPACT_AFTER)
        VLLogActorEvent::schedule(t, &actor, GROUND_IMPACT);
    playIfPresent(pOtherEntity, "LyingFlat", now + t, 3);
    double r = playIfPresent(pOwn, "LyingFlat", now + t, 1);
    r += playIfPresent(pOwn, "StandUp", now + t + r, 1);
    playIfPresent(pOwn, "Stand", now + t + r, 3);
    return t + r;
}

void VLLogMobileActor::groundImpact()
{
    const ImpactKeys& keys = impactKeys();
    const VLPhysSpellData* pTornado = VLPhysSpellDataStore::instance().spellData("tornado");
    if (VLLogNetwork::instance().isLocalRace(static_cast<int>(race())))
    {
        std::int32_t damage = hitPoints();
        if (!hasEnchantment(VLLogEnchantmentCode::GORGON_STARE))
        {
            const std::int32_t lo = pTornado ? maxHitPoints() * pTornado->extraSpellData().intValue(keys.minDamage) / 100 : 0;
            const std::int32_t hi = pTornado ? maxHitPoints() * pTornado->extraSpellData().intValue(keys.maxDamage) / 100 : 0;
            const double r = static_cast<double>(impactRandom().next()) / (MexBasicRandom::range() - 1);
            damage = lo + static_cast<std::int32_t>(static_cast<double>(hi - lo) * r);
        }
        if (hasActivity())
            takeDamage(damage, lastEnchanterRace(), false);
        else
        {
            setActivity(VLLogActivityCode::CARRIED);
            takeDamage(damage, lastEnchanterRace(), false);
            clearActivity(VLLogActivityCode::CARRIED);
        }
    }
    if (!hasEntity())
        return;
    W4dEntity& entity = *pEntity();
    const MexPoint3d here = entity.globalTransform().position();
    const MexPoint3d ground(here.x(), here.y(), groundHeight(here.x(), here.y()));
    if (pTornado)
    {
        const string& model = pTornado->extraSpellData().stringValue(keys.entity);
        W4dEntity* pImpact = VLLogActorMaker::makeEntityAtGivenHeight(model.c_str(), MexTransform3d(ground));
        if (pImpact)
        {
            pImpact->visible(true);
            const double now = worldNow();
            const double length =
                playIfPresent(pImpact, pTornado->extraSpellData().stringValue(keys.animation).c_str(), now, 1);
            W4dDeletionQueue::instance().add(pImpact, now + length);
        }
    }
    entity.globalTransform(movedTo(entity, ground));
}

void VLLogMobileActor::setTornadoRide(const VLLogTornadoActorPersistenceDetailsI& ride)
{
    auto* pCopy = new VLLogTornadoActorPersistenceDetailsI(ride);
    delete pImpl_->pTornadoDetails_;
    pImpl_->pTornadoDetails_ = pCopy;
}

void VLLogMobileActor::clearTornadoRide()
{
    delete pImpl_->pTornadoDetails_;
    pImpl_->pTornadoDetails_ = nullptr;
}

const VLLogTornadoActorPersistenceDetailsI* VLLogMobileActor::tornadoRide() const
{
    return pImpl_->pTornadoDetails_;
}

bool VLLogMobileActor::isRiding() const
{
    return pImpl_->pTornadoDetails_ != nullptr;
}
