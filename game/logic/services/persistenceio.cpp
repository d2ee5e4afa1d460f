// The logic part of a saved game: preparing a save, writing it, and reading it step by step.

#include "game/logic/services/persistence.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/impl/ownedpvector.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/orders/commandid.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/fogofwarvisualmemento.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/options.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/services/impl/persistenceimpl.hpp"
#include "game/logic/services/unheldforms.hpp"

#include "base/progressreporter.hpp"
#include "game/data/physpersistence.hpp"
#include "persistence/pvector.hpp"
#include "persistence/vector.hpp"
#include "simulation/action.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/actor.hpp"
#include "simulation/manager.hpp"
#include "simulation/process.hpp"
#include "simulation/readsweep.hpp"
#include "simulation/simtime.hpp"
#include "terrain/levelingame.hpp"
#include "utility/pooledstring.hpp"
#include "utility/textutilities.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

static_assert(sizeof(float) == 4, "a saved transform is twelve 4-byte floats");

namespace
{
constexpr std::uint32_t LOGIC_SAVE_VERSION = 334;
constexpr std::size_t N_RACE_SLOTS = 9;
// An entity takes at least its name length, transform and client data.
constexpr std::uint32_t TRANSFORM_BYTES = 48;
constexpr std::uint32_t MIN_ENTITY_BYTES = 4 + TRANSFORM_BYTES + 4;
constexpr std::uint32_t MAX_COUNT = 0x4000000;

void writeRawU32(PerOstream& out, std::uint32_t value)
{
    perWriteRaw(out, value);
}

void writeEntities(PerOstream& out, const ctl_pvector<W4dEntity>& entities)
{
    writeRawU32(out, static_cast<std::uint32_t>(entities.size()));
    for (const W4dEntity* pEntity : entities)
    {
        const string& name = pEntity->name().text();
        writeRawU32(out, static_cast<std::uint32_t>(name.size()));
        if (!name.empty())
            out.write(name.data(), static_cast<std::uint32_t>(name.size()));
        pEntity->globalTransform().perWriteData(out);
        writeRawU32(out, pEntity->clientData());
    }
}

void collectEntities(const W4dEntity& entity, std::unordered_set<const W4dEntity*>& entities)
{
    entities.insert(&entity);
    for (const W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        collectEntities(*pChild, entities);
}

// The entities below the one that are not among those: the topmost of each new branch.
void collectAdded(W4dEntity& entity, const std::unordered_set<const W4dEntity*>& before,
                  ctl_vector<W4dEntity*>& added)
{
    for (W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (before.count(pChild) == 0)
            added.push_back(pChild);
        else
            collectAdded(*pChild, before, added);
}

// False, with the stream failed, on a short or damaged list.
bool readEntities(PerIstream& in, ctl_pvector<W4dEntity>& entities)
{
    Persistence& persistence = Persistence::instance();
    entities.clear();
    const std::uint32_t count = persistence.readCount(in, MIN_ENTITY_BYTES, MAX_COUNT, "entity count");
    if (in.failed())
        return false;
    entities.setPendingReserve(count);
    std::string name;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t length =
            persistence.readCount(in, 1, MAX_COUNT, "entity name length");
        if (in.failed())
            return false;
        name.assign(length, '\0');
        if (length > 0 && !in.readBytes(name.data(), length))
            return false;
        MexTransform3d transform;
        transform.perReadData(in);
        std::uint32_t clientData = 0;
        perReadRaw(in, clientData);
        if (in.failed())
            return false;
        W4dEntity* pEntity = VLLogActorMaker::makeEntityOnGround(name, transform);
        pEntity->globalTransform(transform);
        pEntity->clientData(clientData);
        entities.push_back(pEntity);
    }
    return true;
}
} // namespace

// Stops a read that went wrong: the registrations made so far go (the actors and processes among
// them are kept for discardFailedRead). The pointers of the observer links read so far are let go: their
// observers were never attached, so no subject would tell them it is gone. The read objects that
// hold them, the portals among them, have item-end steps of their own, which run after this:
// discardFailedRead deletes them after those.
void VLLogPersistenceImpl::abandonRead()
{
    readActors_.assign(actors_.begin(), actors_.end());
    readProcesses_.assign(processes_.begin(), processes_.end());
    letGoOfReadLinks();
    logicPartRead_ = false;
}

namespace
{
// An actor read on its own whose read failed (the simulation's sweep frees what it made): the
// links it registered are let go first and its registrations dropped; before any actor goes, each
// logic actor's inventory lets go of its objects and the squads the actors name (read with them: no
// race holds them) forget their members; after the actors, those squads go, and so do the models
// the read added to the world (a body whose actor never took it), each with what hangs from it, as
// after a saved game's failed read.
class FailedActorReads : public SimReadSweep::Client
{
public:
    explicit FailedActorReads(VLLogPersistenceImpl& impl) : impl_(impl) {}

    void sweepBegins() override
    {
        marks_ = impl_.registrationMarks();
        before_.clear();
        // The world that the bodies read join: the root above the level's domains.
        const LevelInGame* pLevel = VLPhysPersistence::instance().level();
        pWorld_ = pLevel && pLevel->hasTerrain() ? pLevel->domain(0, 0) : nullptr;
        while (pWorld_ && pWorld_->pParent())
            pWorld_ = pWorld_->pParent();
        if (!pWorld_)
            pWorld_ = VLLogScenarioImpl::instance().gameData().sceneRoot();
        if (pWorld_)
            collectEntities(*pWorld_, before_);
    }

    void letGoOfLinks(const ctl_vector<SimActor*>&) override { impl_.letGoOfReadLinksSince(marks_); }

    void letGoOfHoldings(const ctl_vector<SimActor*>& actors) override
    {
        const std::vector<SimActor*> read(actors.begin(), actors.end());
        for (SimActor* pActor : read)
        {
            // One that an inventory's clearing took has gone.
            if (std::find(actors.begin(), actors.end(), pActor) == actors.end())
                continue;
            auto* pLogActor = dynamic_cast<VLLogActor*>(pActor);
            if (!pLogActor)
                continue;
            for (VLLogSquad* pSquad : pLogActor->squads())
                if (pSquad && std::find(squads_.begin(), squads_.end(), pSquad) == squads_.end())
                    squads_.push_back(pSquad);
            if (pLogActor->hasInventory())
                pLogActor->inventory().clear();
        }
        for (VLLogSquad* pSquad : squads_)
            pSquad->forgetMembers();
    }

    void afterActors() override
    {
        for (VLLogSquad* pSquad : squads_)
            delete pSquad;
        squads_.clear();
        if (pWorld_)
        {
            ctl_vector<W4dEntity*> added;
            collectAdded(*pWorld_, before_, added);
            for (W4dEntity* pEntity : added)
                delete pEntity;
        }
        before_.clear();
        pWorld_ = nullptr;
    }

private:
    VLLogPersistenceImpl& impl_;
    VLLogPersistenceImpl::RegistrationMarks marks_{};
    std::vector<VLLogSquad*> squads_;
    W4dEntity* pWorld_ = nullptr;
    std::unordered_set<const W4dEntity*> before_;
};
} // namespace

void VLLogPersistenceImpl::takeFailedActorReads()
{
    // The persistence lives to the end: so does this.
    static FailedActorReads failedActorReads(*this);
    SimReadSweep::setClient(&failedActorReads);
}

VLLogPersistenceImpl::RegistrationMarks VLLogPersistenceImpl::registrationMarks() const
{
    return {mobileActors_.size(),       actors_.size(),         weapons_.size(),
            actorAnimations_.size(),    wizards_.size(),        observerLinks_.size(),
            inventoryObservers_.size(), strategyQueues_.size(), handHeldPlacements_.size(),
            corpses_.size(),            processes_.size(),
            VLPhysPersistence::instance().marks()};
}

void VLLogPersistenceImpl::letGoOfReadLinksSince(const RegistrationMarks& marks)
{
    std::size_t index = 0;
    for (const ObserverLink& link : observerLinks_)
        if (index++ >= marks.observerLinks)
            link.clear(link.pLocation);
    mobileActors_.truncate(marks.mobileActors);
    actors_.truncate(marks.actors);
    weapons_.truncate(marks.weapons);
    actorAnimations_.truncate(marks.actorAnimations);
    wizards_.truncate(marks.wizards);
    observerLinks_.truncate(marks.observerLinks);
    inventoryObservers_.truncate(marks.inventoryObservers);
    strategyQueues_.truncate(marks.strategyQueues);
    handHeldPlacements_.truncate(marks.handHeldPlacements);
    corpses_.truncate(marks.corpses);
    processes_.truncate(marks.processes);
    VLPhysPersistence::instance().dropSince(marks.physical);
}

void VLLogPersistenceImpl::letGoOfReadLinks()
{
    for (const ObserverLink& link : observerLinks_)
        link.clear(link.pLocation);
    clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
}

void VLLogPersistenceImpl::discardFailedRead()
{
    // Before anything goes: the squads that read actors name and no read race holds (a damaged
    // file may bring one with an actor and never list it in a race) go with the races.
    std::vector<VLLogSquad*> strayedSquads;
    const auto heldByARace = [this](const VLLogSquad* pSquad) {
        if (racesRead_)
            for (const VLLogIRace* pRace : savedRaces_)
                for (std::uint32_t i = 0; pRace->hasSquad(i); ++i)
                    if (&pRace->squad(i) == pSquad)
                        return true;
        return false;
    };
    for (SimActor* pActor : readSimActors_)
        if (const auto* pLogActor = dynamic_cast<const VLLogActor*>(pActor))
            for (VLLogSquad* pSquad : pLogActor->squads())
                if (pSquad && std::find(strayedSquads.begin(), strayedSquads.end(), pSquad) == strayedSquads.end() &&
                    !heldByARace(pSquad))
                    strayedSquads.push_back(pSquad);
    // Every logic actor read, also one that the read never came to register: its inventory
    // lists objects that a process may delete before the actor goes.
    std::vector<VLLogActor*> logicActors(readActors_.begin(), readActors_.end());
    for (SimActor* pActor : readSimActors_)
        if (auto* pLogActor = dynamic_cast<VLLogActor*>(pActor))
            if (std::find(logicActors.begin(), logicActors.end(), pLogActor) == logicActors.end())
                logicActors.push_back(pLogActor);
    // The actors that no process came to list join one made for them, so that every actor goes
    // as a process deletes its actors.
    auto pStrays = std::make_unique<SimProcess>();
    for (SimActor* pActor : readSimActors_)
        if (!pActor->hasProcess() || !pActor->process().holds(pActor))
            pActor->changeProcess(pStrays.get());
    readSimActors_.clear();
    // The portals first: each stops observing the actors it lists. The races' squads forget
    // their members (a damaged file's squads and members need not agree): the actors leave the
    // squads they know when they go, and the races go after them.
    if (portalsRead_)
        for (VLLogEntryExitPortal* pPortal : entryExitPortals_)
            delete pPortal;
    if (portalsRead_)
        entryExitPortals_.clear();
    if (racesRead_)
        for (VLLogIRace* pRace : savedRaces_)
            for (std::uint32_t i = 0; pRace->hasSquad(i); ++i)
                pRace->squad(i).forgetMembers();
    for (VLLogSquad* pSquad : strayedSquads)
        pSquad->forgetMembers();
    if (entitiesRead_)
    {
        for (W4dEntity* pEntity : entities_)
            delete pEntity;
        entities_.clear();
    }
    if (conversationActionsRead_)
    {
        for (SimAction* pAction : conversationActions_)
            delete pAction;
        conversationActions_.clear();
    }
    dropLoadedManagers();
    delete pFogOfWarMemento_;
    pFogOfWarMemento_ = nullptr;
    // The kernel read replaced the fresh battle's (empty) lists: all it holds now is the read's.
    // Every process read goes with its actors, also one that no list of the kernel took; as the
    // scenario's teardown does, the objects the actors hold go before the actors.
    SimManager& kernel = SimManager::instance();
    if (kernelRead_)
        kernel.clearEvents();
    for (VLLogActor* pActor : logicActors)
        if (pActor->hasInventory())
            pActor->inventory().clear();
    readActors_.clear();
    for (VLLogProcess* pProcess : readProcesses_)
        delete pProcess;
    readProcesses_.clear();
    pStrays.reset();
    if (kernelRead_)
        kernel.deleteAll();
    if (racesRead_)
    {
        for (VLLogIRace* pRace : savedRaces_)
            delete pRace;
        savedRaces_.clear();
        races_.clear();
    }
    for (VLLogSquad* pSquad : strayedSquads)
        delete pSquad;
    kernelRead_ = racesRead_ = entitiesRead_ = conversationActionsRead_ = portalsRead_ = false;
    if (textureGroupsAppended_)
        VLLogScenarioImpl::instance().dropTextureGroupsAfter(textureGroupsBefore_);
    textureGroupsAppended_ = false;
    // The models of the actors and places read stay in the world when those go: the ones the
    // read added go now, each with what hangs from it.
    if (W4dEntity* pRoot = VLLogScenarioImpl::instance().gameData().sceneRoot())
    {
        ctl_vector<W4dEntity*> added;
        collectAdded(*pRoot, entitiesBeforeRead_, added);
        for (W4dEntity* pEntity : added)
            delete pEntity;
    }
    entitiesBeforeRead_.clear();
}

void VLLogPersistence::prepareForSave()
{
    VLLogPersistenceImpl& impl = *pImpl_;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();

    impl.dropLoadedManagers();
    impl.raceHasControllerFlags_.clear();
    for (std::size_t slot = 0; slot < N_RACE_SLOTS; ++slot)
        impl.raceHasControllerFlags_.push_back(scenario.raceHasController(static_cast<std::int32_t>(slot)));

    impl.savedRaces_.clear();
    scenario.copyRacesOut(impl.races_);
    for (VLLogIRace* pRace : impl.races_)
        impl.savedRaces_.push_back(pRace);
    utlReportInformation(("Race array has " + std::to_string(impl.savedRaces_.size()) + " races.\n").c_str());

    scenario.copyEntitiesOut(impl.entities_);
    impl.pStrategicZonesManager_ = &scenario.strategicZonesManager();
    impl.commandIdCounter_ = VLLogCommandId::counter();
    scenario.copyModelSetFilesOut(impl.modelSetFiles_);
    scenario.copyTextureGroupsOut(impl.textureGroups_);
    impl.raceData_ = scenario.logicalRaces();
    scenario.copyEntryExitPortalsOut(impl.entryExitPortals_);
    scenario.copySoundCataloguesOut(impl.soundCatalogues_);
    scenario.copyMusicChannelsOut(impl.musicChannels_);
    scenario.copyVolumetricFilesOut(impl.volumetricFiles_);
    impl.pAvoidanceAreaManager_ = &scenario.avoidanceAreaManager();

    delete impl.pFogOfWarMemento_;
    impl.pFogOfWarMemento_ = scenario.fogOfWarEnabled() ? scenario.fogOfWarMemento().createMemento() : nullptr;
}

void perWrite(PerOstream& out, const VLLogPersistence& persistence)
{
    const VLLogPersistenceImpl& impl = *persistence.pImpl_;
    Persistence& registry = Persistence::instance();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();

    registry.setRawMode(out, true);
    writeRawU32(out, LOGIC_SAVE_VERSION);
    writeSimVersion(out);
    registry.setRawMode(out, false);

    out << impl.textureGroups_ << impl.modelSetFiles_;
    out << SimManager::instance();
    out << impl.raceHasControllerFlags_ << impl.savedRaces_;

    registry.setRawMode(out, true);
    for (std::uint32_t position = 0; position < impl.races_.size(); ++position)
        writeRawU32(out, position);
    writeEntities(out, impl.entities_);
    registry.setRawMode(out, false);

    out << static_cast<const VLLogIStrategicZonesManager*>(impl.pStrategicZonesManager_);
    out << impl.commandIdCounter_;
    out << impl.conversationActions_ << impl.raceData_;
    out << impl.entryExitPortals_;
    out << impl.soundCatalogues_ << impl.musicChannels_;
    out << static_cast<const VLLogFogOfWarVisualMemento*>(impl.pFogOfWarMemento_);
    out << impl.volumetricFiles_;
    out << static_cast<const VLLogAvoidanceAreaManagerI*>(impl.pAvoidanceAreaManager_);

    registry.setRawMode(out, true);
    perWriteRaw(out, scenario.immobileActorsMode());
    registry.setRawMode(out, false);

    VLLogCameras& cameras = VLLogCameras::instance();
    out << (cameras.currentCameraIndex() >= 0 ? cameras.currentCamera().globalTransform() : VLLogPersistenceImpl::unmovedTransform());
}

void perRead(PerIstream& in, VLLogPersistence& persistence)
{
    VLLogPersistenceImpl& impl = *persistence.pImpl_;
    Persistence& registry = Persistence::instance();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    impl.logicPartRead_ = false;

    // The version words are not compared: every save of this layout reads alike.
    std::uint32_t version = 0;
    registry.setRawMode(in, true);
    perReadRaw(in, version);
    perReadRaw(in, version);
    registry.setRawMode(in, false);

    impl.clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    // The saved game around this part may still fail after it (a later item, a pointer no object
    // answers): the read is then undone at the item's end, before any other item-end step deletes
    // a read object whose observer link is let go.
    registry.atItemEnd(
        in,
        [](PerIstream& item, void* pContext) {
            auto& read = *static_cast<VLLogPersistenceImpl*>(pContext);
            if (item.failed() && read.logicPartRead_)
                read.abandonRead();
        },
        &impl);
    // Those of the last save are the scenario's.
    impl.entryExitPortals_.clear();
    impl.dropLoadedManagers();
    impl.pStrategicZonesManager_ = nullptr;
    impl.pAvoidanceAreaManager_ = nullptr;
    impl.kernelRead_ = impl.racesRead_ = impl.entitiesRead_ = impl.conversationActionsRead_ = impl.portalsRead_ =
        impl.textureGroupsAppended_ = false;
    impl.entitiesBeforeRead_.clear();
    if (const W4dEntity* pRoot = scenario.gameData().sceneRoot())
        collectEntities(*pRoot, impl.entitiesBeforeRead_);
    // On every way out, the last step at the item's end: registered after those of the objects
    // read here, it frees what a failed read made once they have run.
    struct DiscardAtItemEnd
    {
        PerIstream& in;
        VLLogPersistenceImpl& impl;
        ~DiscardAtItemEnd()
        {
            Persistence::instance().atItemEnd(
                in,
                [](PerIstream& item, void* pContext) {
                    if (item.failed())
                        static_cast<VLLogPersistenceImpl*>(pContext)->discardFailedRead();
                },
                &impl);
        }
    } discard{in, impl};
    // Noted until the read ends (then handed to discardFailedRead), for a read that fails.
    struct NoteActorsRead
    {
        VLLogPersistenceImpl& impl;
        SimActor::ReadLog log;
        ~NoteActorsRead()
        {
            impl.readSimActors_.assign(log.objects().begin(), log.objects().end());
        }
    } actorsRead{impl, {}};
    if (in.failed())
        return;

    BaseProgressReporter* pReporter = nullptr;
    if (hasCurrentProgressReporter())
    {
        pReporter = &currentProgressReporter();
        clearCurrentProgressReporter();
    }
    auto restoreReporter = [&] {
        if (pReporter)
            setCurrentProgressReporter(pReporter);
        pReporter = nullptr;
    };
    auto failed = [&] {
        if (!in.failed())
            return false;
        restoreReporter();
        impl.abandonRead();
        return true;
    };

    in >> impl.textureGroups_;
    if (failed())
        return;
    impl.textureGroupsBefore_ = scenario.textureGroups().size();
    impl.textureGroupsAppended_ = true;
    scenario.restoreTextureGroups(impl.textureGroups_);
    in >> impl.modelSetFiles_;
    if (failed())
        return;
    scenario.restoreModelSetFiles(impl.modelSetFiles_);

    SimManager& kernel = SimManager::instance();
    impl.kernelRead_ = true;
    in >> kernel;
    if (failed())
        return;
    std::int32_t speed = 1000;
    VLLogOptions::instance().integerValue(VLLogOptions::GAME_SPEED, speed);
    kernel.simTime().rate(speed / 1000.0);
    restoreReporter();

    in >> impl.raceHasControllerFlags_;
    if (failed())
        return;
    // Each race and each conversation action is this part's own: no other holder of the item
    // may own one too (a failed read deletes them).
    impl.racesRead_ = true;
    impl.savedRaces_.clear();
    vlLogReadOwnedPvector(in, impl.savedRaces_, N_RACE_SLOTS, "a saved logic part's race is missing");
    if (failed())
        return;
    if (impl.savedRaces_.size() != N_RACE_SLOTS)
    {
        in.fail("a saved logic part holds " + std::to_string(impl.savedRaces_.size()) + " races, not nine");
        failed();
        return;
    }

    impl.races_.clear();
    impl.races_.setPendingReserve(impl.savedRaces_.size());
    registry.setRawMode(in, true);
    for (VLLogIRace* pRace : impl.savedRaces_)
    {
        std::uint32_t position = 0;
        perReadRaw(in, position);
        impl.races_.push_back(pRace);
    }
    impl.entitiesRead_ = !in.failed();
    const bool entitiesRead = !in.failed() && readEntities(in, impl.entities_);
    registry.setRawMode(in, false);
    if (!entitiesRead)
    {
        failed();
        return;
    }

    // New managers, handed to the scenario by finishLoad: a failed read leaves the scenario's own.
    impl.ownsLoadedManagers_ = true;
    perReadOwnedPointer(in, impl.pStrategicZonesManager_);
    if (failed())
        return;
    in >> impl.commandIdCounter_;
    if (failed())
        return;
    impl.conversationActionsRead_ = true;
    impl.conversationActions_.clear();
    vlLogReadOwnedPvector(in, impl.conversationActions_, 0, "a saved conversation action is missing");
    if (failed())
        return;
    in >> impl.raceData_;
    if (failed())
        return;
    scenario.setRaceNames(impl.raceData_);
    impl.portalsRead_ = true;
    vlLogReadOwnedPvector(in, impl.entryExitPortals_, 0, "a saved entry/exit portal is missing");
    if (failed())
        return;
    in >> impl.soundCatalogues_;
    if (failed())
        return;
    in >> impl.musicChannels_;
    if (failed())
        return;
    delete impl.pFogOfWarMemento_;
    impl.pFogOfWarMemento_ = nullptr;
    perReadOwnedPointer(in, impl.pFogOfWarMemento_);
    if (failed())
        return;
    in >> impl.volumetricFiles_;
    if (failed())
        return;
    perReadOwnedPointer(in, impl.pAvoidanceAreaManager_);
    if (failed())
        return;

    registry.setRawMode(in, true);
    perReadRaw(in, impl.immobileActorsMode_);
    registry.setRawMode(in, false);
    in >> impl.cameraTransform_;
    if (failed())
        return;
    impl.logicPartRead_ = true;
}
