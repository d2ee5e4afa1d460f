/*
 * Moves a mobile actor to a free spot near a target, at once or as a timed shrink, hidden journey
 * and regrowth. teleportActor() picks the way; both stop the actor first, so that old motion plans
 * and orders do not compete with the move. The animated way queues plans on the entity and
 * schedules TELEPORT_FINISH, while teleportFinish() does the closing work of clearing domains and
 * activity and matching the navigation body to the entity. The spell module checks that a spot is
 * free and sends its caster down the animated way.
 */
#include "game/logic/spells/teleport.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "containers/nb_vector.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "motion/linearmotionplan.hpp"
#include "motion/linearvector3dplan.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstaclefilter.hpp"
#include "render/boundingvolume.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "terrain/levelingame.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/generalscaleplans.hpp"
#include "world/visibilityplan.hpp"

#include <string_view>

namespace
{
struct TeleportKeys
{
    VLPhysKey time = vlPhysKey("teleporttime");
    VLPhysKey scaleHeight = vlPhysKey("scaleheight");
    VLPhysKey effect = vlPhysKey("animeffect");
    VLPhysKey depart = vlPhysKey("departanim");
    VLPhysKey arrive = vlPhysKey("arriveanim");
};

// Built on the first call rather than during static initialisation, so the keys do not depend on
// the order in which other globals are set up.
const TeleportKeys& keys()
{
    static const TeleportKeys teleportKeys;
    return teleportKeys;
}

// The class height when none is given.
constexpr float defaultHeight = 2.0f;
// TELEPORT_FINISH comes this long after the arrival.
constexpr double finishAfterArrival = 0.1;
// The actor is hidden between these fractions of the journey.
constexpr double hideAt = 0.1;
constexpr double showAt = 0.9;

std::string_view view(const string& text)
{
    return std::string_view(text.c_str(), text.length());
}

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// The travel plans take transforms in the parent's frame. Under an unrotated parent at (10, 0, 0),
// a global position of (12, 0, 0) becomes (2, 0, 0); without a parent the two frames are the same.
MexTransform3d inParentFrame(const W4dEntity& entity, const MexTransform3d& global)
{
    if (!entity.hasParent())
        return global;
    MexTransform3d local;
    entity.pParent()->globalTransform().transformInverse(global, local);
    return local;
}

// A free placement for the actor's class near the target's x and y, else the target.
MexPoint3d destinationFor(const VLLogMobileActor& actor, const MexPoint3d& target)
{
    const string& className = actor.physicalData().name();
    MexPoint3d destination = target;
    VLLogActorMaker::findFreePosition(view(className), MexPoint2d(target.x(), target.y()), &destination);
    return destination;
}

void stop(VLLogMobileActor& actor)
{
    if (actor.hasNavActor())
        actor.navActor().stop();
    // A motion plan left in place would go on driving the entity along its old path.
    if (actor.hasEntity())
        actor.pEntity()->entityPlanForEdit().clearMotionPlans();
    actor.cancelOrders();
}

// The navigation body takes its place from the entity, in motion mode 0.
void resynchronise(VLLogMobileActor& actor)
{
    if (!actor.hasNavActor())
        return;
    actor.navActor().synchroniseWithEntity();
    actor.navActor().setMotionMode(0);
}

// The journey in half the move's time, hidden for most of it.
void queueTeleportTravel(W4dEntity& entity, const MexTransform3d& fromLocal, const MexTransform3d& toLocal,
                         double now, double journey)
{
    entity.entityPlanForEdit().motionPlan(
        W4dEntityPlan::MotionPlanPtr(new PhysLinearMotionPlan(fromLocal, toLocal, journey)), now, 1, 0);
    // For a move of 4 seconds the journey is 2, so the entity disappears at 0.2 and shows again at
    // 1.8 seconds, just before it gets there.
    W4dEntityPlan::VisibilityPlanPtr visibility(new W4dVisibilityPlan(true));
    visibility->add(false, journey * hideAt);
    visibility->add(true, journey * showAt);
    entity.entityPlanForEdit().visibilityPlan(visibility, now, 1, 1);
}

// The returned effect is already in the deletion queue, so the caller may set it up straight away
// but must not keep the pointer.
W4dEntity* makeTeleportEffect(const VLPhysExtraSpellData& data, const MexTransform3d& at, double now, double half)
{
    const TeleportKeys& k = keys();
    W4dEntity* pEffect = VLLogActorMaker::makeEntityAtGivenHeight(view(data.stringValue(k.effect)), at);
    if (!pEffect)
        return nullptr;
    pEffect->visible(true);
    W4dEntityAnimation* pAnimation = nullptr;
    if (findEntityPlan(*pEffect, view(data.stringValue(k.depart)), &pAnimation))
        pAnimation->play(pEffect, now, 1, 0);
    double arrival = 0.0;
    pAnimation = nullptr;
    // The arrival animation starts as the journey ends. When it is missing, arrival stays 0.0 and
    // the effect is removed at the halfway point.
    if (findEntityPlan(*pEffect, view(data.stringValue(k.arrive)), &pAnimation))
        arrival = pAnimation->play(pEffect, now + half, 1, 0);
    W4dDeletionQueue::instance().add(pEffect, now + half + arrival);
    return pEffect;
}

void instantMove(VLLogMobileActor& actor, const MexPoint3d& target)
{
    stop(actor);
    W4dEntity& entity = *actor.pEntity();
    // The new transform carries a position and no rotation, so the actor's former facing is not
    // kept. The navigation body is matched afterwards because it copies the entity's place.
    entity.globalTransform(MexTransform3d(destinationFor(actor, target)));
    entity.clearIntersectingDomains();
    resynchronise(actor);
}

void animatedMove(VLLogMobileActor& actor, const MexPoint3d& target, const VLPhysExtraSpellData& data, double time)
{
    const TeleportKeys& k = keys();
    const float squash = static_cast<float>(data.doubleValue(k.scaleHeight));
    const double now = worldTimeNow();
    const double half = time / 2.0;
    // An activity already running is left in place, and then neither the teleport activity is set
    // nor the animation halted.
    if (!actor.hasActivity())
    {
        actor.setActivity(VLLogActivityCode::TELEPORTING);
        actor.haltAnimation();
    }
    stop(actor);

    W4dEntity& entity = *actor.pEntity();
    const MexPoint3d destination = destinationFor(actor, target);
    // Taken before any plan is queued, since the effect needs the place of departure both for its
    // own position and for the offset worked out below.
    const MexTransform3d start = entity.globalTransform();
    W4dEntity* pEffect = makeTeleportEffect(data, start, now, half);

    // Four times for five scales: the first scale holds at the start and each time ends one step.
    // A move of 4 seconds is narrow at 1, almost nothing at 2, narrow again at 3 and full size at
    // 4. The journey ends at 2, so the actor shrinks at the old place and grows at the new one.
    ctl_nb_vector<double> times;
    for (const double fraction : {0.25, 0.5, 0.75, 1.0})
        times.push_back(time * fraction);
    ctl_nb_vector<MexVec3> scales;
    scales.push_back(MexVec3(1.0f, 1.0f, 1.0f));
    scales.push_back(MexVec3(0.1f, 0.1f, squash));
    scales.push_back(MexVec3(0.01f, 0.01f, 0.01f));
    scales.push_back(MexVec3(0.1f, 0.1f, squash));
    scales.push_back(MexVec3(1.0f, 1.0f, 1.0f));
    const CtlCountedPtr<PhysVector3dPlan> vectors(new PhysLinearVector3dPlan(times, scales));
    entity.propagateScalePlan(W4dEntity::ScalePlanPtr(new W4dGeneralNonUniformScalePlan(vectors)), now, 1, 0);

    if (const LevelInGame* pLevel = VLLogScenario::instance().gameData().level())
    {
        W4dDomain* pDomain = pLevel->domainAt(destination.x(), destination.y());
        // The entity is added to the destination's domain before it travels, so it belongs to both
        // places during the move; teleportFinish() clears these extra domains. The tests avoid
        // adding its own domain or one already listed.
        if (pDomain && pDomain != entity.containingDomain() && !entity.isIntersecting(pDomain))
        {
            entity.intersects(pDomain, true);
            if (pEffect && pEffect->containingDomain() != pDomain && !pEffect->isIntersecting(pDomain))
                pEffect->intersects(pDomain, true);
        }
    }

    const MexTransform3d arrival(destination);
    queueTeleportTravel(entity, entity.localTransform(), inParentFrame(entity, arrival), now, half);
    if (pEffect)
    {
        // The effect travels with the middle of the actor's body.
        const MexAlignedBox3d& box = entity.boundingVolume().box();
        MexPoint3d middle((box.minCorner().x() + box.maxCorner().x()) / 2.0f,
                          (box.minCorner().y() + box.maxCorner().y()) / 2.0f,
                          (box.minCorner().z() + box.maxCorner().z()) / 2.0f);
        // The box centre is in the entity's own coordinates, and this turns it into a global
        // point.
        start.transform(middle);
        const MexPoint3d from0 = start.position();
        // Keeps the offset between body centre and position: start (0, 0, 0), centre (0, 0, 1) and
        // destination (10, 5, 0) give (10, 5, 1).
        const MexPoint3d arrivalMiddle(middle.x() + destination.x() - from0.x(), middle.y() + destination.y() - from0.y(),
                                       middle.z() + destination.z() - from0.z());
        MexTransform3d from = start;
        from.setPosition(middle);
        queueTeleportTravel(*pEffect, inParentFrame(*pEffect, from), inParentFrame(*pEffect, MexTransform3d(arrivalMiddle)),
                            now, half);
    }

    actor.setNextThinkDelay(time);
    actor.scheduleUpdateBy(simulationNow());
    // A move of 4 seconds gets its finish event at 2.1, just after the journey, while the regrowth
    // and the think delay run on to 4.
    VLLogActorEvent::schedule(half + finishAfterArrival, &actor, TELEPORT_FINISH);
}
} // namespace

void teleportActor(VLLogMobileActor& actor, const MexPoint3d& target, bool animated)
{
    if (!actor.hasEntity())
        return;
    const VLPhysSpellData* pTeleport = VLPhysSpellDataStore::instance().spellData("teleport");
    // A missing spell entry or a time of zero or less falls back to the instant move, which needs
    // no spell data.
    const double time = pTeleport ? pTeleport->extraSpellData().doubleValue(keys().time) : 0.0;
    if (animated && pTeleport && time > 0.0)
        animatedMove(actor, target, pTeleport->extraSpellData(), time);
    else
        instantMove(actor, target);
}

// The navigation body is matched last, once the entity stands at its destination; until then it
// still holds the place where the actor was stopped.
void teleportFinish(VLLogMobileActor& actor)
{
    if (actor.hasEntity())
        actor.pEntity()->clearIntersectingDomains();
    actor.clearActivity(VLLogActivityCode::TELEPORTING);
    resynchronise(actor);
}

// The leading :: is needed: inside this member the plain name would find the member itself and
// recurse without end.
void VLLogITeleportEffect::teleportActor(VLLogMobileActor& actor, const MexPoint3d& target, bool animated) const
{
    ::teleportActor(actor, target, animated);
}

VLLogITeleportSpellEffectorModule::VLLogITeleportSpellEffectorModule(VLLogISpellImpl& spell,
                                                                     const VLPhysSpellData& data)
    : VLLogISpellEffectorModule(spell, data), effect_(*this)
{
}

VLLogITeleportSpellEffectorModule::~VLLogITeleportSpellEffectorModule() = default;

bool VLLogITeleportSpellEffectorModule::canTargetLocation(const MexPoint3d& point) const
{
    auto* pWizard = dynamic_cast<VLLogMobileActor*>(casterWizard());
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!pWizard || !scenario.hasNavigation())
        return false;
    const VLPhysMobileObjectData& data = pWizard->physicalData();
    const float height = data.hasHeight() ? data.height() : defaultHeight;
    NavFreePositionFinder finder(scenario.navigation());
    CtlCountedPtr<NavObstacleFilter> filter(new NavAttributeFilter(data.attributes()));
    // The filters are chained, so obstacles are judged by the class's attributes and also by
    // clearance at its height.
    filter->setNext(CtlCountedPtr<NavObstacleFilter>(new NavClearanceFilter(height, false)));
    finder.obstacleFilter_ = filter;
    // The search reaches no further than the class's interaction clearance, so a point deep inside
    // an obstacle is refused even if there is room beyond it.
    finder.setMaxDistance(data.interactionClearance());
    MexPoint2d found;
    // The spot found is dropped and just the yes or no is used; the move searches again for its
    // own destination.
    return finder.find(MexPoint2d(point.x(), point.y()), 0.01f, NavFreePositionFinder::ALL_ACTORS, found);
}

void VLLogITeleportSpellEffectorModule::affectLocation(const MexPoint3d& point)
{
    auto* pWizard = dynamic_cast<VLLogMobileActor*>(casterWizard());
    // Checked here because animatedMove() would still move an actor that is busy with another
    // activity. A caster that is not a mobile actor is ignored.
    if (pWizard && pWizard->canStartActivity(VLLogActivityCode::TELEPORTING))
        effect_.teleportActor(*pWizard, point, true);
}
