/*
 * Runs the actors that stay in place: it ties the physical model to navigation obstacles, a sight,
 * a casting point, an optional behaviour and, for usable ones, a variable the rules can read. The
 * actor forwards to a body object that holds this state, so the body must exist before the
 * accessors are used. A new actor builds everything in its constructors, while a read one gets its
 * obstacles, sight and variable in registerWithWorld(). Obstacles and sight may both be absent,
 * and the queries have an answer for that case.
 */
#include "game/logic/actors/immobileactor.hpp"

#include "game/logic/actors/immobilebehaviourdatastore.hpp"
#include "game/logic/actors/impl/immobileactorimpl.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/castinglink.hpp"

#include "game/data/classdata.hpp"
#include "game/data/immobileactor.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/point3d.hpp"
#include "navigation/immobilesight.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstacleholder.hpp"
#include "navigation/obstaclesetbuilder.hpp"
#include "navigation/obstacletarget.hpp"
#include "navigation/pointtarget.hpp"
#include "navigation/spacebody.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

namespace
{
SimVariableHolder& ruleVariables()
{
    return SimManager::instance().pConditionsManager()->variables();
}
} // namespace

// The body.

VLLogImmobileActorImpl::VLLogImmobileActorImpl(VLPhysImmobileActor* pPhysicalActor, VLLogImmobileActor* pOwner)
    : pPhysicalActor_(pPhysicalActor), pOwner_(pOwner)
{
    // The parser is given a raw pointer to this body, so the destructor has to take it back.
    VLPhysDataParser::instance().addObserver(this);
    makeObstacles();
    makeVariable();
    computeCastingPoint();
}

VLLogImmobileActorImpl::VLLogImmobileActorImpl()
{
    // There is no physical actor yet, so nothing is derived from one here.
    VLPhysDataParser::instance().addObserver(this);
}

VLLogImmobileActorImpl::~VLLogImmobileActorImpl()
{
    VLPhysDataParser::instance().removeObserver(this);
}

// Rebuilds the obstacles from the entity. The old set goes first, so without navigation, a
// physical actor or a result from the builder the actor is left with none.
void VLLogImmobileActorImpl::makeObstacles()
{
    pObstacles_.reset();
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasNavigation() || !pPhysicalActor_)
        return;
    pObstacles_.reset(NavObstacleSetBuilder().make(pPhysicalActor_->entity(), scenario.navigation()));
    if (!pObstacles_)
        return;
    const VLPhysImmobileObjectData* pData = pPhysicalActor_->immobileObjectData();
    for (std::size_t i = 0; i < pObstacles_->count(); ++i)
    {
        NavObstacle& obstacle = pObstacles_->obstacle(i);
        if (pData && pData->blocksArcs())
            obstacle.setCutsRoutes(true);
        // Carries the stored switch over to the new set, so a rebuild does not turn disabled
        // obstacles back on.
        obstacle.setEnabled(obstaclesActive_);
    }
}

void VLLogImmobileActorImpl::setObstaclesActive(bool active)
{
    // Kept even when there are no obstacles, because makeObstacles() applies it to those made
    // later.
    obstaclesActive_ = active;
    if (pObstacles_)
        for (std::size_t i = 0; i < pObstacles_->count(); ++i)
            pObstacles_->obstacle(i).setEnabled(active);
}

// Replaces the sight. A radius of exactly 0, missing object data or a scenario without navigation
// leaves none, and isSeenByRace() then answers true for any race.
void VLLogImmobileActorImpl::makeSighting()
{
    pSighting_.reset();
    VLLogScenario& scenario = VLLogScenario::instance();
    const VLPhysObjectData* pData = pPhysicalActor_ ? pPhysicalActor_->objectData() : nullptr;
    if (!pData || pData->sightRadius() == 0.0f || !scenario.hasNavigation())
        return;
    pSighting_ = std::make_unique<NavImmobileSight>(&pPhysicalActor_->entity(), scenario.navigation(),
                                                    static_cast<std::int32_t>(pPhysicalActor_->race()));
    pSighting_->setSightRadius(pData->sightRadius());
    // Follows the radius, so that the first update already works with it.
    pSighting_->updateSight();
}

// Gives a usable actor a rule variable of its own, starting at 0, unless its data opts out. The
// name is the class's root with the first free number: if "lever_1" and "lever_2" are defined, a
// root of "lever" gives "lever_3".
void VLLogImmobileActorImpl::makeVariable()
{
    const VLPhysImmobileObjectData* pData = pPhysicalActor_->immobileObjectData();
    if (!pData || !pData->usable() || pData->noAutoVariableCreation())
        return;
    const std::string root = pData->variableRootName().c_str();
    SimManager& manager = SimManager::instance();
    std::string name;
    for (int n = 1;; ++n)
    {
        name = root + "_" + std::to_string(n);
        if (!manager.isVariableDefined(string(name.c_str())))
            break;
    }
    pVariable_ = new SimMetaVariable(string(name.c_str()), 0);
    MexPoint3d position = pPhysicalActor_->entity().globalTransform().position();
    std::ostringstream text;
    text << std::setprecision(3) << "Usable actor " << root << " " << position << " added variable " << name;
    utlReportInformation(text.str().c_str());
    // Once added, the name counts as taken for the next actor with the same root. setVariable()
    // has to undo this before it deletes the variable.
    ruleVariables().add(pVariable_);
}

// Takes the position of the casting link when the entity has one, else a point 1.0 above the
// entity's origin: (4, 5, 2) gives (4, 5, 3). The result is stored, so it does not follow an
// entity that is moved later.
void VLLogImmobileActorImpl::computeCastingPoint()
{
    W4dEntity& entity = pPhysicalActor_->entity();
    W4dEntity* pLink = nullptr;
    if (findCastingLink(entity, &pLink))
        castingPoint_ = pLink->globalTransform().position();
    else
    {
        castingPoint_ = entity.globalTransform().position();
        castingPoint_.setZ(castingPoint_.z() + 1.0f);
    }
}

// The actor.

VLLogImmobileActor::VLLogImmobileActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor,
                                       const MexTransform3d& start, ActorType type)
    : VLLogActor(pProcess, pPhysicalActor, start, type)
{
    construct();
}

VLLogImmobileActor::VLLogImmobileActor(std::uint32_t worldId, VLLogProcess* pProcess, VLPhysActor* pPhysicalActor,
                                       const MexTransform3d& start, ActorType type)
    : VLLogActor(pProcess, pPhysicalActor, start, type, worldId)
{
    construct();
}

VLLogImmobileActor::VLLogImmobileActor(PerConstructor) : VLLogActor(PerConstructor{}) {}

// Shared by both constructors that make a new actor. The body comes first because the steps after
// it store into it or read from it.
void VLLogImmobileActor::construct()
{
    pImmobileImpl_ = new VLLogImmobileActorImpl(&physicalActorData(), this);
    VLLogScenarioImpl::instance().addImmobileObstacle(physicalActor().entity());
    const VLPhysImmobileObjectData& data = immobileData();
    VLLogImmobileBehaviourDataStore& store = VLLogImmobileBehaviourDataStore::instance();
    // A behaviour that the data names but the store lacks is passed over; the actor then simply
    // has none, and update() runs the base part alone.
    if (data.hasBehaviour() && store.hasBehaviour(data.behaviour()))
        setBehaviour(store.behaviour(data.behaviour()));
    pImmobileImpl_->makeSighting();
    // Comes last, so the handler receives an actor that already has its obstacles, behaviour and
    // sight.
    if (VLLogNavRaceHandler* pHandler = VLLogScenario::instance().navRaceHandler())
        pHandler->addActor(*this);
}

VLLogImmobileActor::~VLLogImmobileActor()
{
    delete pImmobileImpl_;
}

bool VLLogImmobileActor::isLocked() const
{
    return pImmobileImpl_->locked_;
}

void VLLogImmobileActor::setLocked(bool locked)
{
    pImmobileImpl_->locked_ = locked;
}

bool VLLogImmobileActor::hasBehaviour() const
{
    return pImmobileImpl_->pBehaviour_ != nullptr;
}

// Call this only when hasBehaviour() is true; the pointer is dereferenced without a test.
VLLogImmobileBehaviour& VLLogImmobileActor::behaviour() const
{
    return *pImmobileImpl_->pBehaviour_;
}

void VLLogImmobileActor::setBehaviour(const VLLogImmobileBehaviourData& prototype)
{
    // Destroys the old behaviour before the new one is created, so the two never act on the actor
    // together.
    pImmobileImpl_->pBehaviour_.reset();
    pImmobileImpl_->pBehaviour_.reset(prototype.create(*this));
}

SimMetaVariable* VLLogImmobileActor::variable() const
{
    return pImmobileImpl_->pVariable_;
}

// Replaces the actor's variable and marks it as inherited, even when the same one is passed again.
// The new variable is not added to the rules' holder here.
void VLLogImmobileActor::setVariable(SimMetaVariable* pVariable)
{
    VLLogImmobileActorImpl& impl = *pImmobileImpl_;
    if (pVariable != impl.pVariable_ && impl.pVariable_)
    {
        // Taken out of the holder before deletion, so the holder is not left with a dangling
        // pointer. Passing the current variable skips this, or it would be deleted and then
        // stored.
        ruleVariables().remove(impl.pVariable_);
        delete impl.pVariable_;
    }
    impl.pVariable_ = pVariable;
    impl.variableInherited_ = true;
}

bool VLLogImmobileActor::isVariableInherited() const
{
    return pImmobileImpl_->variableInherited_;
}

const MexPoint3d& VLLogImmobileActor::castingPoint() const
{
    return pImmobileImpl_->castingPoint_;
}

bool VLLogImmobileActor::obstaclesActive() const
{
    return pImmobileImpl_->obstaclesActive_;
}

void VLLogImmobileActor::setObstaclesActive(bool active)
{
    pImmobileImpl_->setObstaclesActive(active);
}

void VLLogImmobileActor::rebindObstacles()
{
    pImmobileImpl_->makeObstacles();
    // The sight watches from the entity too: the old one goes with it.
    pImmobileImpl_->makeSighting();
}

std::size_t VLLogImmobileActor::obstacleCount() const
{
    return pImmobileImpl_->pObstacles_ ? pImmobileImpl_->pObstacles_->count() : 0;
}

// The cast is unchecked: an immobile actor must be constructed with a VLPhysImmobileActor.
VLPhysImmobileActor& VLLogImmobileActor::physicalActorData() const
{
    return static_cast<VLPhysImmobileActor&>(physicalActor());
}

const VLPhysImmobileObjectData& VLLogImmobileActor::immobileData() const
{
    return *physicalActorData().immobileObjectData();
}

const VLPhysObjectData& VLLogImmobileActor::physicalData() const
{
    return immobileData();
}

bool VLLogImmobileActor::hasSighting() const
{
    return pImmobileImpl_->pSighting_ != nullptr;
}

void VLLogImmobileActor::print(std::ostream& out) const
{
    VLLogActor::print(out);
}

// Splits the time between the behaviour and the base and answers the smaller result: of 0.01, each
// gets 0.005, and answers of 2.0 and 0.5 return 0.5. The behaviour runs first, so the base update
// sees what it changed.
double VLLogImmobileActor::update(const double& maxCPUTime, std::uint32_t flag)
{
    if (!hasBehaviour())
        return VLLogActor::update(maxCPUTime, flag);
    const double half = maxCPUTime / 2.0;
    const double behaviourNext = behaviour().update(half, flag);
    const double actorNext = VLLogActor::update(half, flag);
    return std::min(behaviourNext, actorNext);
}

// The order of the tests matters: race 0 is refused for every kind, even kind 0, which otherwise
// always passes. Kind 1 depends on the class being selectable, and any other kind on the actor not
// being immune at the moment.
bool VLLogImmobileActor::isTargetable(std::int32_t kind) const
{
    if (race() == 0)
        return false;
    if (kind == 1)
        return immobileData().isSelectable();
    if (kind == 0)
        return true;
    return !isImmuneNow();
}

bool VLLogImmobileActor::isSeenByRace(VLPhysRace race) const
{
    // An actor without a sight counts as seen, so it is not hidden from any race.
    const NavImmobileSight* pSighting = pImmobileImpl_->pSighting_.get();
    return !pSighting || pSighting->wasSeenBy(static_cast<std::int32_t>(race), 0.0);
}

bool VLLogImmobileActor::wasRecentlySeenByRace(VLPhysRace race) const
{
    // Draws no line between recent and present sight: both use the same test.
    return isSeenByRace(race);
}

bool VLLogImmobileActor::lastSeenPositionForRace(VLPhysRace race, MexPoint3d* pPosition) const
{
    if (const NavImmobileSight* pSighting = pImmobileImpl_->pSighting_.get())
        return pSighting->lastSeenPosition(static_cast<std::int32_t>(race), *pPosition);
    // Without a sight the present position stands in for the last seen one, and the answer is
    // true. The caller must pass a valid pointer in either case.
    position(pPosition);
    return true;
}

// Stops at the first obstacle, in index order, whose body the segment hits. Entry and exit
// therefore belong to that obstacle, which need not be the nearest along the segment. Obstacles
// without a body are passed over.
bool VLLogImmobileActor::lineQuery(const MexLine3d& segment, float& entry, float& exit) const
{
    const NavObstacleHolder* pObstacles = pImmobileImpl_->pObstacles_.get();
    if (!pObstacles)
        return false;
    for (std::size_t i = 0; i < pObstacles->count(); ++i)
        if (const NavObstacleBody* pBody = pObstacles->obstacle(i).body())
            if (pBody->hitBySegment(segment, entry, exit))
                return true;
    return false;
}

// Completes the actor once it is in the world. Obstacles that exist already are kept, while the
// sight is made anew each time.
void VLLogImmobileActor::registerWithWorld()
{
    VLLogImmobileActorImpl& impl = *pImmobileImpl_;
    // A read actor makes its obstacles from its entity here, switched as they were saved.
    if (!impl.pObstacles_)
    {
        impl.makeObstacles();
        impl.setObstaclesActive(impl.obstaclesActive_);
    }
    impl.makeSighting();
    if (impl.hasReadVariable_)
    {
        // Cleared so that a second registration does not put the saved value back over a newer
        // one.
        impl.hasReadVariable_ = false;
        SimVariableHolder& variables = SimManager::instance().pConditionsManager()->variables();
        // Looks the variable up by its saved name first: one already in the holder is shared and
        // given the saved value, and a new one is added only when the name is absent. A saved
        // "lever_2" of 1 ends up as 1 either way.
        impl.pVariable_ = variables.variable(impl.readVariableName_);
        if (!impl.pVariable_)
        {
            impl.pVariable_ = new SimMetaVariable(impl.readVariableName_, impl.readVariableValue_);
            variables.add(impl.pVariable_);
        }
        else
            impl.pVariable_->value(impl.readVariableValue_);
    }
    if (impl.pObstacles_ && immobileData().blocksArcs())
        for (std::size_t i = 0; i < impl.pObstacles_->count(); ++i)
            impl.pObstacles_->obstacle(i).setCutsRoutes(true);
    // Left to the end, when the obstacles, sight and variable are back in place for the behaviour
    // to use.
    if (impl.pBehaviour_)
        impl.pBehaviour_->restoreAfterLoad();
}

// Makes a new target on each call, built on the obstacles when there are any.
NavTarget* VLLogImmobileActor::makeNavObstacle() const
{
    NavObstacleHolder* pObstacles = pImmobileImpl_->pObstacles_.get();
    if (pObstacles)
        return new NavObstacleTarget(physicalActor().entity(), *pObstacles);
    // A model without obstacles is aimed at as a point of its clearance.
    return new NavPointTarget(physicalActor().entity().globalTransform().position(), immobileData().clearance());
}

// Never moving, the actor counts as still unless it has a behaviour that is not ready.
bool VLLogImmobileActor::isStandingStill() const
{
    return hasBehaviour() ? behaviour().isReady() : true;
}

// Writes addresses only, so the output tells objects apart but says nothing of their state.
std::ostream& operator<<(std::ostream& out, const VLLogImmobileActor& actor)
{
    const void* pAddress = &actor;
    const void* pImpl = actor.pImmobileImpl_;
    return out << "VLLogImmobileActor " << pAddress << " start\n"
               << "pImpl_" << pImpl << "\n"
               << "VLLogImmobileActor " << pAddress << " end\n";
}
