/*
 * Builds, updates, restores and tears down a game actor, and answers its simple state queries from
 * a separately allocated body. Construction has two steps: construct makes the body, then, once
 * the world id is set, initialise adds the weapons, spell tactics, inventory and animations. The
 * regular update releases a hold that is due, lets the actor act on its own where its race is
 * driven, then runs its orders or an idle animation. Destruction tells the observers first and
 * deletes the body last, since the steps between still read it. An actor made for reading has no
 * body at first, so the destructor and releaseActivities test for one.
 */
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/overheadweapon.hpp"

#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/bodytypes.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/marker.hpp"
#include "game/data/objectdata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/target.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include <ostream>

// Copies the entity's name into className_, so physicalClassName still answers after a corpse has
// taken the physical actor.
VLLogActorImpl::VLLogActorImpl(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor,
                               const VLPhysStatisticsSource* pStatistics, VLLogActor::ActorType type,
                               VLLogActor* pOwner)
    : pPhysicalActor_(pPhysicalActor), pProcess_(pProcess), actorType_(type), pOwner_(pOwner), burnData_(pOwner),
      className_(pPhysicalActor->entity().name().text())
{
    takeStatistics(pStatistics);
    // Must follow takeStatistics, which sets the maximum; a new actor starts at full health.
    hitPoints_ = maxHitPoints_;
    if (const VLPhysObjectData* pData = pPhysicalActor->objectData())
        bodyType_ = pData->undead();
    // The owner's pImpl_ is still null here, because construct assigns it only after this
    // constructor returns. Nothing run from this constructor may use the owner's accessors.
    pStrategyQueue_ = new VLLogIStrategyQueue(pOwner);
    // Both constructors register and the destructor unregisters, so the parser keeps no pointer to
    // a deleted body.
    VLPhysDataParser::instance().addObserver(this);
}

// Sets the maximum and the two skills but leaves the current hit points alone. An actor at 40 of
// 50 whose class is reloaded with 60 is therefore at 40 of 60 afterwards.
void VLLogActorImpl::takeStatistics(const VLPhysStatisticsSource* pStatistics)
{
    // A class the data lack gives no statistics.
    maxHitPoints_ = pStatistics ? pStatistics->hitPoints() : 0;
    attackSkill_ = pStatistics ? pStatistics->meleeAttackSkill() : 0;
    defenceSkill_ = pStatistics ? pStatistics->meleeDefenceSkill() : 0;
}

// For reading: there is no owner or physical actor yet, which is why dataReloaded tests for both.
VLLogActorImpl::VLLogActorImpl() : burnData_(nullptr)
{
    VLPhysDataParser::instance().addObserver(this);
}

VLLogActorImpl::~VLLogActorImpl()
{
    // Done first, so that a reload cannot reach a body that is partly deleted.
    VLPhysDataParser::instance().removeObserver(this);
    burnData_.detach();
    delete pHealthBar_;
    delete pTargetShape_;
    delete pStrategyQueue_;
    // Left only by a read that failed: the actor deletes its weapons itself.
    while (!weapons_.empty())
    {
        delete weapons_.back();
        weapons_.pop_back();
    }
    while (!spellTactics_.empty())
    {
        delete spellTactics_.back();
        spellTactics_.pop_back();
    }
    // Once a corpse has taken the physical actor it belongs to the corpse, and deleting it here
    // would leave the corpse with a dangling pointer.
    if (!corpseTookPhysicalActor_)
        delete pPhysicalActor_;
}

void VLLogActorImpl::dataReloaded()
{
    if (!pOwner_ || !pPhysicalActor_)
        return;
    const VLPhysObjectData* pData = pPhysicalActor_->objectData();
    if (!pData)
        return;
    // Looked up under the class data's present name rather than className_, which keeps the name
    // from construction.
    takeStatistics(VLLogScenarioImpl::instance().statisticsSource(pOwner_->race(), pData->name()));
    bodyType_ = pData->undead();
}

// Only the health bar is deleted. The other pointers and lists are just forgotten, so what they
// refer to has to be owned elsewhere.
void VLLogActorImpl::resetUnsavedState()
{
    visibilityCacheTime_ = -1.0;
    pDyingAnimation_ = nullptr;
    pStandAnimation_ = nullptr;
    idleAnimations_.clear();
    standingAnimPlaying_ = false;
    idleAnimationEndTime_ = 0.0;
    namedAnimationPlaying_ = false;
    namedAnimationTimed_ = false;
    namedAnimationId_ = 0;
    namedAnimationPriority_ = 0;
    namedAnimationEndTime_ = 0.0;
    selectionState_ = VLLogSelection::NOT_SELECTED;
    pAggressionTarget_ = nullptr;
    threats_.clear();
    visibilityCacheValue_ = 0;
    zones_.clear();
    // Goes with the cleared list: the next call of zones computes it again instead of taking the
    // empty list for the true answer.
    zonesStale_ = true;
    occupiesPlaceOfPower_ = false;
    followers_.clear();
    zoneScanStamp_ = 0;
    // Far enough back that a target which has never hit does not look like a recent attacker: at
    // time 0 the last hit counts as 999 s old, well outside the 3.5 s that matter when
    // retargeting.
    lastHitByAggressionTargetTime_ = -999.0;
    retargetNotBefore_ = 0.0;
    maxWeaponRange_ = 0.0f;
    usingObject_ = false;
    delete pHealthBar_;
    pHealthBar_ = nullptr;
    frozen_ = false;
    conversationControl_ = false;
}

VLLogActor::VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start,
                       ActorType type)
    : SimActor(pProcess, &pPhysicalActor->entity()), pImpl_(nullptr)
{
    construct(pProcess, pPhysicalActor, start, type);
    // isMobile reads the actor type from the body, so construct has to come before this.
    clientData(VLLogScenario::instance().allocateActorId(this, isMobile()));
    initialise();
}

VLLogActor::VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start,
                       ActorType type, std::uint32_t worldId)
    : SimActor(pProcess, &pPhysicalActor->entity()), pImpl_(nullptr)
{
    construct(pProcess, pPhysicalActor, start, type);
    clientData(worldId);
    // Reserving the given id keeps the scenario from handing it to another actor later.
    VLLogScenario::instance().reserveActorId(worldId);
    initialise();
}

VLLogActor::VLLogActor(PerConstructor) : SimActor(PerConstructor{}), pImpl_(nullptr) {}

void VLLogActor::construct(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start,
                           ActorType type)
{
    // Asked of the parameter, not through physicalData, because pImpl_ is still null.
    const VLPhysObjectData* pData = pPhysicalActor->objectData();
    const string className = pData ? pData->name() : string();
    const VLPhysStatisticsSource* pStatistics =
        VLLogScenarioImpl::instance().statisticsSource(pPhysicalActor->race(), className);
    pImpl_ = new VLLogActorImpl(pProcess, pPhysicalActor, pStatistics, type, this);
    pPhysicalActor->setTransform(start);
}

void VLLogActor::initialise()
{
    VLPhysActor& physical = physicalActor();
    if (physicalData().hasBaseModel())
        physical.applyBaseModel();
    // The race does not change; the call is made for its effect on the physical actor, after the
    // base model may have been applied.
    physical.setRace(physical.race());
    buildWeapons();
    buildSpellTactics();
    pImpl_->pInventory_ = new VLLogInventory(this);
    pImpl_->findDyingAnimation();
    pImpl_->initialiseAnimations();
    // Wizards and gooey blobs stay out of the count of created actors; scoreDeath likewise counts
    // no loss for a gooey blob.
    if (!isWizard() && physicalClassName() != "gooey_blob")
        VLLogScenario::instance().raceScore(race()).countCreated(*this);
}

VLLogActor::~VLLogActor()
{
    // Comes before anything is torn down, so observers can still ask the actor for its race and
    // type.
    notifyObservers(0);
    // An actor whose read failed before its body has nothing more to give back.
    if (!pImpl_)
        return;
    VLLogActorImpl& impl = *pImpl_;
    destroyOverheadWeapon();
    // Deleted without releaseActivities (not through the simulation manager).
    delete impl.pEnchantments_;
    impl.pEnchantments_ = nullptr;
    // Ends the observation of the master wizard, which would otherwise keep a pointer to a deleted
    // observer.
    setMasterWizard(nullptr);
    // The world id stays with the corpse.
    if (impl.pCorpse_)
        letCorpseDie();
    else if (!impl.corpseTookPhysicalActor_)
        VLLogScenario::instance().freeActorId(clientData());
    // Emptied while pInventory_ is still set, so the inventory can be reached through the actor
    // during the clearing.
    if (impl.pInventory_)
        impl.pInventory_->clear();
    delete impl.pInventory_;
    impl.pInventory_ = nullptr;
    // Deletes the weapons while the body is whole; the loop in the body's destructor then finds
    // none left.
    deleteWeapons();
    deleteSpellTactics();
    leaveAllGroups();
    // Targets and threats mirror each other, so clearing the target also takes this actor off the
    // target's threats. The loop below relies on the same rule: each call removes its caller from
    // threats_, which is what ends it.
    if (impl.pAggressionTarget_)
        clearAggressionTarget();
    // The actors set on this one lose their target, so none keeps a pointer to it.
    while (!impl.threats_.empty())
        impl.threats_.back()->clearAggressionTarget();
    delete pImpl_;
}

void VLLogActor::releaseActivities()
{
    // An actor that a damaged saved game left without its body or queue has nothing to release.
    if (!pImpl_)
        return;
    destroyOverheadWeapon();
    delete pImpl_->pEnchantments_;
    // The destructor deletes this pointer again after beforeDelete has run this method, so it must
    // be null by then.
    pImpl_->pEnchantments_ = nullptr;
    if (pImpl_->pStrategyQueue_)
        pImpl_->pStrategyQueue_->clear();
}

// Valid only while the actor has its physical actor and that has class data; neither is tested
// here. Callers that may run after a corpse was left should ask hasPhysicalActor first.
const VLPhysObjectData& VLLogActor::physicalData() const
{
    return *pImpl_->pPhysicalActor_->objectData();
}

bool VLLogActor::canAttack(const VLLogActor& target) const
{
    return !target.isImmuneNow();
}

void VLLogActor::cancelOrders()
{
    pImpl_->pStrategyQueue_->clear();
    markZonesStale();
}

bool VLLogActor::isIdle() const
{
    return pImpl_->pStrategyQueue_->isEmpty() && !pImpl_->frozen_;
}

void VLLogActor::position2d(MexPoint2d* pPoint) const
{
    MexPoint3d position;
    W4dSubject::position(&position);
    *pPoint = MexPoint2d(position.x(), position.y());
}

// Answers the seconds until the next call. A frozen actor stops early, unless a conversation
// controls it: then its orders and animations go on, but it uses no objects, casts nothing and
// looks for no enemies.
double VLLogActor::update(const double&, std::uint32_t)
{
    VLLogActorImpl& impl = *pImpl_;
    releaseHoldIfDue();
    if (impl.frozen_ && !impl.conversationControl_)
        return 0.5;
    if (!impl.frozen_)
    {
        if (impl.pInventory_->hasUseableObjects() && !isLocalPlayerWizard())
            autoUseObjectCheck();
        // By index: a cast may change the actor's form, which makes its targeters again.
        const double now = SimManager::instance().simTime().time();
        for (std::size_t i = 0; i < impl.spellTactics_.size(); ++i)
            impl.spellTactics_[i]->run(*this, now);
        if (isSelectable() && hasActiveEnchantments())
            impl.pEnchantments_->updateAll();
        // False only when a session is open and another computer drives the race. With no session
        // every race passes, so a single-player game runs all its actors here.
        if (!(NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(race())))
        {
            if (autoAttackCheckDue() && canAutoAttack() && !isWizard() && isFreeToAutoAttack())
                scanForEnemies();
            // Tested after the scan, so threats that arise from it are answered in the same
            // update.
            if (hasThreats())
                respondToThreats();
        }
    }
    stopTimedNamedAnimation();
    // The qualified call bypasses overrides, so only the queue and the frozen flag count. A frozen
    // actor in a conversation is thus not idle, and its orders run even with an empty queue. The
    // answer is taken before the orders run: an actor that finishes its last order now starts its
    // idle animation at the next update.
    const bool idle = VLLogActor::isIdle();
    const double result = idle ? 0.5 : updateOrders();
    if (!idle)
        haltAnimation();
    else if (isStandingStill())
        playIdleAnimation();
    return result;
}

VLPhysRace VLLogActor::race() const
{
    // After a corpse has taken the physical actor, the race remembered in the body answers
    // instead.
    return pImpl_->pPhysicalActor_ ? pImpl_->pPhysicalActor_->race() : pImpl_->raceOfGoneBody_;
}

VLLogIRace& VLLogActor::raceObject() const
{
    return VLLogScenario::instance().race(race());
}

VLLogActor::ActorType VLLogActor::actorType() const
{
    return pImpl_->actorType_;
}

bool VLLogActor::isMobile() const
{
    return pImpl_->actorType_ != ARTIFACT;
}

bool VLLogActor::isImmobile() const
{
    return pImpl_->actorType_ == ARTIFACT;
}

bool VLLogActor::isWizard() const
{
    return pImpl_->actorType_ == WIZARD;
}

VLPhysActor& VLLogActor::physicalActor() const
{
    return *pImpl_->pPhysicalActor_;
}

bool VLLogActor::hasPhysicalActor() const
{
    return pImpl_->pPhysicalActor_ != nullptr;
}

const string& VLLogActor::physicalClassName() const
{
    return pImpl_->className_;
}

VLLogProcess& VLLogActor::process() const
{
    return *pImpl_->pProcess_;
}

VLLogIStrategyQueue& VLLogActor::strategyQueue() const
{
    return *pImpl_->pStrategyQueue_;
}

bool VLLogActor::hasInventory() const
{
    return pImpl_ && pImpl_->pInventory_;
}

VLLogInventory& VLLogActor::inventory() const
{
    return *pImpl_->pInventory_;
}

VLLogSelection VLLogActor::selectionState() const
{
    return pImpl_->selectionState_;
}

void VLLogActor::setSelectionState(VLLogSelection state)
{
    pImpl_->selectionState_ = state;
    // Follows the assignment because the bar depends on the new state.
    updateHealthBar();
}

std::int32_t VLLogActor::bodyType() const
{
    return pImpl_->bodyType_;
}

void VLLogActor::clearBodyType()
{
    pImpl_->bodyType_ = 0;
}

bool VLLogActor::belongsToLocalRace() const
{
    return race() == VLLogScenario::instance().localRace();
}

bool VLLogActor::raceIsAI() const
{
    return raceObject().type() == VLLogRaceType::AI;
}

bool VLLogActor::isLocalPlayerWizard() const
{
    return isWizard() && belongsToLocalRace();
}

bool VLLogActor::isAIWizard() const
{
    return isWizard() && raceIsAI();
}

bool VLLogActor::isNetworkDriver() const
{
    // False without a session, unlike the test in update, which lets a single-player game through.
    return NetNetwork::instance().isSessionOpen() && VLLogNetwork::instance().isLocalRace(race());
}

bool VLLogActor::hasSpecialBodyType() const
{
    return physicalData().hasBodyType() ||
           (isSelectable() &&
            (hasEnchantment(VLLogEnchantmentCode::GORGON_STARE) || hasEnchantment(VLLogEnchantmentCode::IRON_SKIN)));
}

// Ask hasSpecialBodyType first: when neither enchantment applies, the class is asked for its body
// type without a test that it has one. With both enchantments, stone wins over iron skin.
std::int32_t VLLogActor::specialBodyType() const
{
    if (isSelectable() && hasEnchantment(VLLogEnchantmentCode::GORGON_STARE))
        return bodyTypeCode("TURNED_TO_STONE");
    if (isSelectable() && hasEnchantment(VLLogEnchantmentCode::IRON_SKIN))
        return bodyTypeCode("IRON_SKIN");
    return physicalData().bodyType();
}

std::int32_t VLLogActor::experience() const
{
    return pImpl_->experience_;
}

std::size_t VLLogActor::weaponCount() const
{
    return pImpl_->weapons_.size();
}

bool VLLogActor::hasWeapons() const
{
    return weaponCount() != 0;
}

std::size_t VLLogActor::spellTacticCount() const
{
    return pImpl_->spellTactics_.size();
}

bool VLLogActor::hasInstanceName() const
{
    return pImpl_->hasInstanceName_;
}

const string& VLLogActor::instanceName() const
{
    return pImpl_->instanceName_;
}

void VLLogActor::setInstanceName(const string& name)
{
    pImpl_->instanceName_ = name;
    // Kept apart from the text, so an empty name still counts as one that was given.
    pImpl_->hasInstanceName_ = true;
}

void VLLogActor::scheduleUpdateBy(double time)
{
    // Only ever earlier: with the next update due at 12.5, a time of 12.0 moves it and 13.0
    // changes nothing.
    if (time < nextUpdateTime())
        setNextUpdateTime(time);
}

// The reference holds only until deleteTargetShape, after which the next call makes a new shape;
// callers should not keep it.
NavTarget& VLLogActor::targetShape() const
{
    if (!pImpl_->pTargetShape_)
        pImpl_->pTargetShape_ = makeNavObstacle();
    return *pImpl_->pTargetShape_;
}

void VLLogActor::deleteTargetShape()
{
    delete pImpl_->pTargetShape_;
    pImpl_->pTargetShape_ = nullptr;
}

// Joins the scenario and the navigation first, then revives what hangs on the actor, and calls
// registerWithWorld last, so that a derived class registers an actor whose shared state is
// complete.
void VLLogActor::restoreAfterLoad()
{
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.addActor(this);
    if (VLLogNavRaceHandler* pHandler = scenario.navRaceHandler())
        pHandler->addActor(*this);
    if (pImpl_->pOverheadWeapon_)
        pImpl_->pOverheadWeapon_->rebuild();
    if (isSelectable() && hasActiveEnchantments())
        pImpl_->pEnchantments_->refreshAfterLoad();
    if (activity() == VLLogActivityCode::CARRIED)
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(this))
            pMobile->resumeTornadoRide();
    VLLogActorImpl& impl = *pImpl_;
    if (!impl.callbacks_.empty() && !impl.pPacifismEffect_)
    {
        // Added again, the first callback shows the effect.
        ctl_pvector<VLLogActorCallback> callbacks;
        // Swapped out so that addActorCallback meets an empty list and treats the first callback
        // as the first; adding to the list while walking it would also upset the loop.
        callbacks.swap(impl.callbacks_);
        for (VLLogActorCallback* pCallback : callbacks)
            addActorCallback(pCallback);
    }
    if (!isActive())
        VLLogAIHelper::deactivateActor(*this);
    // Targeters that are already there are kept; they are built only when there are none.
    if (impl.spellTactics_.empty())
        buildSpellTactics();
    registerWithWorld();
}

double VLLogActor::deactivateForPortal()
{
    VLLogAIHelper::deactivateActor(*this);
    // The enchantments are told of a death so that they end, although the hit points are not
    // touched here.
    if (isSelectable() && hasActiveEnchantments())
        pImpl_->pEnchantments_->notifyVictimDeath();
    return 1.0;
}

// Needs a complete actor, with class data, inventory and order queue. Without an entity the name
// is left blank and the position is not asked for.
void VLLogActor::print(std::ostream& out) const
{
    const VLLogActorImpl& impl = *pImpl_;
    const VLPhysObjectData& data = physicalData();
    MexPoint3d position;
    if (hasEntity())
        W4dSubject::position(&position);
    out << "[" << clientData() << "] " << data.name() << " " << (hasEntity() ? pEntity()->name().text() : string())
        << " " << data.stringId() << " type " << static_cast<std::int32_t>(impl.actorType_) << " hp " << impl.hitPoints_
        << "/" << impl.maxHitPoints_ << " Melee: Attack: " << attackSkill() << " Defence: " << impl.defenceSkill_
        << " weapons " << weaponCount();
    for (const VLLogWeapon* pWeapon : impl.weapons_)
        out << ' ' << pWeapon->data().name();
    out << '\n';
    out << position << " " << race() << " Experience: " << impl.experience_
        << ", Military value = " << data.generalMilitaryValue() << '\n';
    if (impl.pEnchantments_ && isSelectable())
        out << *impl.pEnchantments_;
    impl.pInventory_->print(out);
    out << "lastAutoAttackCheckTime " << impl.lastAutoAttackCheckTime_ << " ";
    impl.pStrategyQueue_->print(out);
    out << '\n';
    if (!impl.threats_.empty())
        out << "[Has threats (" << impl.threats_.size() << ") ]";
    if (impl.pAggressionTarget_)
        out << " *Has aggression target*";
    out << " ,num. zones to which I'm contributing: " << impl.zones_.size() << '\n';
    out << "Number of idle animations " << impl.idleAnimations_.size() << " standingAnimplaying "
        << impl.standingAnimPlaying_ << '\n';
}

// Prints addresses only and reads nothing through pImpl_, so it also works for an actor without a
// body, where print would not.
std::ostream& operator<<(std::ostream& out, const VLLogActor& actor)
{
    const void* pAddress = &actor;
    const void* pImpl = actor.pImpl_;
    return out << "VLLogActor " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << "VLLogActor " << pAddress << " end\n";
}
