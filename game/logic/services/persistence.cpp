/*
 * Collects objects while a saved battle is being read and completes them once the reading is over.
 * VLLogPersistence is a single shared object that forwards to VLLogPersistenceImpl, where the
 * registration lists, the scenario state that was read and the list of conversation actions are
 * kept. Readers add to the lists, and finishLoad walks them in a fixed sequence and then empties
 * them. The logicPartRead_ flag decides whether finishLoad also restores the scenario around those
 * walks. Loaded zone and avoidance managers belong to the implementation until finishLoad gives
 * them to the scenario.
 */
#include "game/logic/services/persistence.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/orders/commandid.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/fogofwarvisualmemento.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/services/impl/persistenceimpl.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point2d.hpp"
#include "simulation/action.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"
#include "world/subject.hpp"

#include <algorithm>
#include <ostream>
#include <utility>

namespace
{
const MexTransform3d unmoved;
} // namespace

const MexTransform3d& VLLogPersistenceImpl::unmovedTransform()
{
    return unmoved;
}

VLLogPersistenceImpl::VLLogPersistenceImpl()
{
    vlLogRegisterPersistentClasses();
}

// Managers are freed here only if no finishLoad has handed them over. The fog of war memento is
// always freed, because finishLoad passes it by reference and keeps the pointer.
VLLogPersistenceImpl::~VLLogPersistenceImpl()
{
    dropLoadedManagers();
    delete pFogOfWarMemento_;
}

void VLLogPersistenceImpl::dropLoadedManagers()
{
    // The flag, not the pointers, tells who owns the managers: finishLoad leaves both pointers set
    // after giving them to the scenario. Deleting whenever a pointer is non-null would free
    // managers still in use.
    if (!ownsLoadedManagers_)
        return;
    ownsLoadedManagers_ = false;
    delete pStrategicZonesManager_;
    delete pAvoidanceAreaManager_;
    pStrategicZonesManager_ = nullptr;
    pAvoidanceAreaManager_ = nullptr;
}

// The conversation actions are deliberately absent from this list. They are also added and removed
// outside loading, and finishLoad empties them itself after passing them on.
void VLLogPersistenceImpl::clearLoadRegistrations()
{
    mobileActors_.clear();
    actors_.clear();
    weapons_.clear();
    actorAnimations_.clear();
    wizards_.clear();
    observerLinks_.clear();
    inventoryObservers_.clear();
    strategyQueues_.clear();
    handHeldPlacements_.clear();
    corpses_.clear();
    processes_.clear();
}

VLLogPersistence& VLLogPersistence::instance()
{
    // Built on the first call and destroyed at program exit, so the constructor's registration of
    // classes runs once.
    static VLLogPersistence persistence;
    return persistence;
}

VLLogPersistence::VLLogPersistence()
{
    // Called for its effect alone: the physical side exists before the logic side is built, and
    // finishLoad relies on it for the fix-up.
    VLPhysPersistence::instance();
    pImpl_ = new VLLogPersistenceImpl;
    pImpl_->takeFailedActorReads();
}

VLLogPersistence::~VLLogPersistence()
{
    delete pImpl_;
}

// Like the other lists, this one holds plain pointers. A registered object must stay alive until
// finishLoad has walked the list or clearLoadRegistrations has emptied it.
void VLLogPersistence::registerMobileActor(VLLogMobileActorImpl* pBody)
{
    pImpl_->mobileActors_.add(pBody);
}

void VLLogPersistence::registerActor(VLLogActor* pActor)
{
    pImpl_->actors_.add(pActor);
}

void VLLogPersistence::registerWeapon(VLLogWeapon* pWeapon)
{
    pImpl_->weapons_.add(pWeapon);
}

void VLLogPersistence::registerActorAnimations(VLLogActorImpl* pBody)
{
    pImpl_->actorAnimations_.add(pBody);
}

void VLLogPersistence::registerWizard(VLLogWizard* pWizard)
{
    pImpl_->wizards_.add(pWizard);
}

// Keeps the address of the subject pointer, not its value, so the object holding that pointer must
// not move or go away before step 13. The location's type is lost here; subjectOf restores it and
// converts the subject properly to W4dSubject, even where the base class lies at an offset.
void VLLogPersistence::addObserverLink(W4dObserver* pObserver, const void* pLocation, SubjectOf subjectOf,
                                       ClearLocation clear)
{
    pImpl_->observerLinks_.add({pObserver, pLocation, subjectOf, clear});
}

// pActor is the place where the actor pointer lies and must not itself be null: step 14 reads
// through it before testing the actor.
void VLLogPersistence::registerInventoryObserver(VLLogActor* const* pActor, VLLogInventoryObserver* pObserver)
{
    pImpl_->inventoryObservers_.add({pActor, pObserver});
}

void VLLogPersistence::registerStrategyQueue(VLLogIStrategyQueue* pQueue)
{
    pImpl_->strategyQueues_.add(pQueue);
}

void VLLogPersistence::registerHandHeldPlacement(VLLogHandHeldObject* pObject, const MexTransform3d& transform)
{
    pImpl_->handHeldPlacements_.add({pObject, transform});
}

void VLLogPersistence::registerCorpse(VLLogCorpse* pCorpse)
{
    pImpl_->corpses_.add(pCorpse);
}

void VLLogPersistence::registerProcess(VLLogProcess* pProcess)
{
    pImpl_->processes_.add(pProcess);
}

void VLLogPersistence::addConversationAction(SimAction* pAction)
{
    // No check for duplicates is made: an action added twice is handed to the simulation twice.
    pImpl_->conversationActions_.push_back(pAction);
}

void VLLogPersistence::removeConversationAction(SimAction* pAction)
{
    ctl_pvector<SimAction>& actions = pImpl_->conversationActions_;
    const auto found = std::find(actions.begin(), actions.end(), pAction);
    // Erasing end() is undefined, hence the test. One entry goes per call, so an action added
    // twice needs two removals.
    if (found != actions.end())
        actions.erase(found);
}

std::size_t VLLogPersistence::nConversationActions() const
{
    return pImpl_->conversationActions_.size();
}

void VLLogPersistence::clearLoadRegistrations()
{
    pImpl_->clearLoadRegistrations();
}

const MexTransform3d& VLLogPersistence::savedCameraTransform() const
{
    return pImpl_->cameraTransform_;
}

std::int32_t VLLogPersistence::savedImmobileActorsMode() const
{
    return pImpl_->immobileActorsMode_;
}

void VLLogPersistence::setFinishLoadObserver(std::function<void(std::int32_t step)> observer)
{
    // Replaces any earlier observer; an empty function switches the reports off.
    pImpl_->stepObserver_ = std::move(observer);
}

void VLLogPersistence::finishLoad()
{
    VLLogPersistenceImpl& impl = *pImpl_;
    // The flag is taken and reset at once, so a second call without a newly read logic part runs
    // the registration steps alone. Those report 8 to 16 and then 18; the remaining numbers appear
    // only for a whole load.
    const bool whole = impl.logicPartRead_;
    impl.logicPartRead_ = false;
    auto step = [&](std::int32_t number) {
        if (impl.stepObserver_)
            impl.stepObserver_(number);
    };
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    W4dManager& world = W4dManager::instance();
    double worldTime = 0.0;
    if (whole)
    {
        VLPhysPersistence::instance().fixUp();
        step(1);
        // The world clock is remembered and set to the simulation time while the scenario is put
        // back. With a world time of 120 and a simulation time of 118, steps 2 to 21 run at 118,
        // and 120 returns before the camera is added.
        worldTime = world.time();
        const double simTime = SimManager::instance().simTime().time();
        if (W4dSoundManager::exists())
            W4dSoundManager::instance().update();
        world.setTime(simTime);

        step(2);
        scenario.restoreRaces(impl.races_);
        scenario.restoreEntities(impl.entities_);
        scenario.restoreSoundCatalogues(impl.soundCatalogues_);
        scenario.restoreMusicChannels(impl.musicChannels_);
        scenario.restoreVolumetricFiles(impl.volumetricFiles_);
        step(3);
        // From here the scenario owns what the read made.
        impl.ownsLoadedManagers_ = false;
        // Null when the read produced no manager; the scenario then keeps the one it has.
        if (impl.pStrategicZonesManager_)
            scenario.setStrategicZonesManager(impl.pStrategicZonesManager_);
        step(4);
        // Restored before the later steps so that new command ids continue from the saved count
        // and do not start again among ids that loaded orders may hold.
        VLLogCommandId::setCounter(impl.commandIdCounter_);
        step(5);
        scenario.restoreEntryExitPortals(impl.entryExitPortals_);
        impl.entryExitPortals_.clear();
        step(6);
        if (impl.pAvoidanceAreaManager_)
            scenario.setAvoidanceAreaManager(impl.pAvoidanceAreaManager_);
        step(7);
        // The memento is applied only when this scenario uses fog of war; otherwise it stays here
        // unused until it is replaced or deleted.
        if (impl.pFogOfWarMemento_ && scenario.fogOfWarEnabled())
            scenario.fogOfWarMemento().setMemento(*impl.pFogOfWarMemento_);
    }

    step(8);
    for (VLLogMobileActorImpl* pBody : impl.mobileActors_)
        pBody->afterLoad();
    step(9);
    for (VLLogActor* pActor : impl.actors_)
        pActor->restoreAfterLoad();
    step(10);
    for (VLLogWeapon* pWeapon : impl.weapons_)
    {
        pWeapon->initialise();
        pWeapon->refresh();
    }
    step(11);
    // Two passes are made on purpose: the dying animation has been looked up for all the bodies
    // before the animations of the first one are initialised. Merging the loops would change that
    // order.
    for (VLLogActorImpl* pBody : impl.actorAnimations_)
        pBody->findDyingAnimation();
    for (VLLogActorImpl* pBody : impl.actorAnimations_)
        pBody->initialiseAnimations();
    step(12);
    for (VLLogWizard* pWizard : impl.wizards_)
        pWizard->restoreAfterLoad();
    step(13);
    // The subject pointer is read now, not when the link was registered, so subjects that came
    // later in the stream are found.
    for (const VLLogPersistenceImpl::ObserverLink& link : impl.observerLinks_)
        if (W4dSubject* pSubject = link.subjectOf(link.pLocation))
            pSubject->attach(link.pObserver);
    step(14);
    for (const VLLogPersistenceImpl::InventoryObserver& entry : impl.inventoryObservers_)
        if (*entry.pActor && entry.pObserver)
            (*entry.pActor)->inventory().addObserver(entry.pObserver);
    step(15);
    for (VLLogIStrategyQueue* pQueue : impl.strategyQueues_)
        pQueue->stopAll();
    step(16);
    for (const VLLogPersistenceImpl::HandHeldPlacement& placement : impl.handHeldPlacements_)
        placement.pObject->placeInWorld(placement.transform);
    if (whole)
    {
        step(17);
        for (SimAction* pAction : impl.conversationActions_)
            SimManager::instance().addAction(pAction);
        // Emptied once the simulation manager has the actions, so that the next whole load does
        // not add them again.
        impl.conversationActions_.clear();
    }
    step(18);
    for (VLLogCorpse* pCorpse : impl.corpses_)
        pCorpse->restoreAfterLoad();
    if (whole)
    {
        step(19);
        // Through 0, so that the loaded mode always reaches the immobile actors.
        scenario.setImmobileActorsMode(0);
        scenario.setImmobileActorsMode(impl.immobileActorsMode_);
        step(20);
        scenario.registerSoundCatalogues();
        scenario.avoidanceAreaManager().restoreAll();
        scenario.finishFogOfWarSetUp();
        step(21);
        if (W4dSoundManager::exists())
            W4dSoundManager::instance().update();
        // Undoes the clock change made before step 2. The sound manager is updated just before,
        // while the clock still shows the simulation time.
        world.setTime(worldTime);
        step(22);
        VLLogCameras::instance().addCamera(VLLogCameras::FLIGHT_SIM, MexPoint2d(0.0f, 0.0f));
    }
    // Done for partial loads as well. Entries left behind would be walked again by the next
    // finishLoad, by which time their objects may be gone.
    impl.clearLoadRegistrations();
}

std::size_t VLLogPersistence::nMobileActors() const
{
    return pImpl_->mobileActors_.size();
}

std::size_t VLLogPersistence::nActors() const
{
    return pImpl_->actors_.size();
}

std::size_t VLLogPersistence::nWeapons() const
{
    return pImpl_->weapons_.size();
}

// Counts the bodies registered for their animations, not the mobile bodies, which nMobileActors
// counts.
std::size_t VLLogPersistence::nActorBodies() const
{
    return pImpl_->actorAnimations_.size();
}

std::size_t VLLogPersistence::nWizards() const
{
    return pImpl_->wizards_.size();
}

std::size_t VLLogPersistence::nObserverLinks() const
{
    return pImpl_->observerLinks_.size();
}

std::size_t VLLogPersistence::nInventoryObservers() const
{
    return pImpl_->inventoryObservers_.size();
}

std::size_t VLLogPersistence::nStrategyQueues() const
{
    return pImpl_->strategyQueues_.size();
}

std::size_t VLLogPersistence::nHandHeldPlacements() const
{
    return pImpl_->handHeldPlacements_.size();
}

std::size_t VLLogPersistence::nCorpses() const
{
    return pImpl_->corpses_.size();
}

std::size_t VLLogPersistence::nProcesses() const
{
    return pImpl_->processes_.size();
}

std::ostream& operator<<(std::ostream& out, const VLLogPersistence& persistence)
{
    baseWriteDebugStart(out, "VLLogPersistence", &persistence);
    baseWriteDebugStart(out, "VLLogPersistenceImpl", persistence.pImpl_);
    baseWriteDebugEnd(out, "VLLogPersistenceImpl", persistence.pImpl_);
    baseWriteDebugEnd(out, "VLLogPersistence", &persistence);
    return out;
}
