/*
 * Runs one battle. VLGuiIngame is the face that callers use, while VLGuiIngameImpl holds the state
 * and hears of actors, objects, corpses and the multiplayer session. An update moves the cameras,
 * then the simulation unless paused, then the cursor, the sound listener and the deletion queue.
 * Menus, saves, chat, scrolls and conversations are not opened here: a request sets a flag, which
 * the caller polls and clears. Wizards' deaths queue races that a later update() brings back.
 * Construction builds the world, and the destructor takes it down step by step, in an order that
 * matters.
 */
#include "game/screens/ingame/ingame.hpp"

#include "game/screens/ingame/actorcursortarget.hpp"
#include "game/screens/ingame/corpsecursortarget.hpp"
#include "game/screens/ingame/handheldcursortarget.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/edgescroller.hpp"
#include "game/screens/ingame/impl/ingameimpl.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/wizardleftviaportalevent.hpp"

#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "game/data/physpersistence.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "music/player.hpp"
#include "network/network.hpp"
#include "render/device.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/simpleenvironment.hpp"
#include "world/soundmanager.hpp"
#include "world/soundsourcemanager.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

namespace
{
bool isMultiplayer(const VLLogGameData& data)
{
    return data.gameType() == VLLogGameType::MULTIPLAYER_GAME;
}

// The scenario's live data, as opposed to impl.gameData, the copy taken at construction. Lives,
// win conditions and the countdown are read and written here; the game type is read from the copy.
VLLogGameData& scenarioData()
{
    return VLLogScenario::instance().gameData();
}

// Read once a run, on the first active frame.
std::uint32_t overridePause()
{
    static const std::uint32_t value =
        SysRegistry::instance().queryIntegerValue("in game options", "override pause", SysRegistry::CURRENT_USER);
    return value;
}
} // namespace

// The cast, the sheet and the overlay's dialog data are kept by pointer and must outlive the
// battle; only the game data is copied.
VLGuiIngameImpl::VLGuiIngameImpl(VLGuiIngame& owner, const VLLogGameData& data, VLLogCastOfCharacters& cast,
                                 VLLogScoreSheet& sheet)
    : pOwner(&owner), gameData(data), pCast(&cast), pSheet(&sheet),
      pOverlayDialog(&VLGuiDialogDataRepository::instance().dialogData("Ingame_Gui_Overlay"))
{
    respawns.reserve(9);
}

// Defined here because the header only forward-declares the types that the unique_ptr members
// delete.
VLGuiIngameImpl::~VLGuiIngameImpl() = default;

// The targets delete themselves when their objects go.
void VLGuiIngameImpl::actorAdded(VLLogActor* pActor)
{
    // The scaffold is dereferenced below, so it must exist before the scenario starts to report
    // actors.
    const VLLogScenario& scenario = VLLogScenario::instance();
    // The controller is asked for only once it is known to exist; without one, actors get the
    // non-player target.
    const bool local = scenario.localRaceHasController() && pActor->race() == scenario.localController().race();
    if (local)
        new VLGuiPCActorCursorTarget(*pScaffold, *pOwner, *pActor);
    else
        new VLGuiNonPCActorCursorTarget(*pScaffold, *pOwner, *pActor);
}

void VLGuiIngameImpl::actorRemoved(VLLogActor*) {}

void VLGuiIngameImpl::actorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds)
{
    // Other actors may use a portal without ending the battle.
    if (!pActor || !pActor->isLocalPlayerWizard())
        return;
    // From here on hasEnded() is true, although the event is still to come.
    pExitPortal = pPortal;
    // Due in world time: a delay of 4 seconds reported at time 100 gives an event at 104.
    auto* pEvent = new VLGuiPCWizardLeftViaPortalEvent(W4dManager::instance().time() + seconds, pOwner);
    pPortalEvent = SimDiscreteEvent::Ptr(pEvent);
    SimManager::instance().add(pPortalEvent);
}

void VLGuiIngameImpl::objectAdded(VLLogHandHeldObject* pObject)
{
    new VLGuiHandHeldCursorTarget(*pScaffold, *pObject);
}

void VLGuiIngameImpl::objectRemoved(VLLogHandHeldObject*) {}

void VLGuiIngameImpl::corpseAdded(VLLogCorpse* pCorpse)
{
    new VLGuiCorpseCursorTarget(*pScaffold, *pCorpse);
}

void VLGuiIngameImpl::corpseRemoved(VLLogCorpse*) {}

void VLGuiIngameImpl::listenTo(VLGuiMultiplayerDataStore& store)
{
    // The multiplayer constructor calls this before build(), so a notice may find no overlay yet;
    // playerLeft() allows for that.
    pStore = &store;
    store.messageBroker().addListener(this);
}

void VLGuiIngameImpl::stopListening()
{
    // A battle made without a store never listened, so there is nothing to undo.
    if (!pStore)
        return;
    pStore->messageBroker().setGameRunning(false, pOwner);
    pStore->messageBroker().removeListener(this);
}

void VLGuiIngameImpl::playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag)
{
    string notice;
    // The overlay is also missing from the local wizard's death until createOverlay() runs again;
    // a notice in that time is dropped. A false result means there is no text to show.
    if (pOverlay && VLGuiMessageDisplay::makePlayerLeftNotice(player, reason, flag, &notice))
        pOverlay->addMessage(notice.view());
}

void VLGuiIngameImpl::sessionLost()
{
    sessionIsLost = true;
}

void VLGuiIngameImpl::hostMigrated()
{
    VLLogScenario::instance().destroyGooeyBlobs();
}

void VLGuiIngameImpl::diagnostics() const
{
    RenDevice* pDevice = RenDevice::current();
    W4dCamera* pCamera = pScaffold->viewport().pCamera();
    // Without a device there is no stream to write to.
    if (!pDevice)
        return;
    std::ostream& out = pDevice->currentOut();
    if (pCamera)
    {
        // The angles come in radians and are shown in degrees, so pi/2 reads as 90.
        const MexTransform3d& global = pCamera->globalTransform();
        MexEulerAngles angles;
        global.rotation(angles);
        out << "Camera is at " << global.position() << " azimuth " << angles.azimuth().asScalar() * 180.0 / std::numbers::pi
            << " elevation is " << angles.elevation().asScalar() * 180.0 / std::numbers::pi << '\n';
    }
    const SimTime& clock = SimManager::instance().simTime();
    // The stream is the device's own, so its precision is put back after the time is written.
    const std::streamsize precision = out.precision(6);
    out << "Time is " << clock.time() << " ct " << clock.maxFrameTime() << '\n';
    out.precision(precision);
    if (!pScaffold->viewport().lightingEnabled())
        out << "Lighting is disabled.\n";
}

// The camera always lies in the domain it looks from.
void VLGuiIngameImpl::placeCameraInItsDomain() const
{
    W4dCamera* pCamera = pScaffold->viewport().pCamera();
    if (!pCamera)
        return;
    const MexPoint3d at = pCamera->globalTransform().position();
    // The tile under the camera picks the domain. The camera is re-attached only when that differs
    // from its present parent, and where there is no domain it keeps the parent it has.
    W4dDomain* pDomain = pLevel->domain(pLevel->tileColumn(at.x()), pLevel->tileRow(at.y()));
    if (pDomain && pCamera->pParent() != pDomain)
        pCamera->attachTo(pDomain);
}

void VLGuiIngameImpl::followPause()
{
    // There are no level sounds until restartLevelSounds() has run.
    if (!pLevelSounds)
        return;
    PhysTimer& clock = pLevelSounds->clock();
    // Comparing the clock's state first means that a call with nothing changed, as togglePause()
    // makes in multiplayer, neither pauses nor resumes a second time.
    if (paused && !clock.isPaused())
        clock.pause();
    else if (!paused && clock.isPaused())
        clock.resume();
}

VLGuiIngame::VLGuiIngame(const VLLogGameData& gameData, VLLogCastOfCharacters& cast, VLLogScoreSheet& sheet,
                         bool restoring)
    : pImpl_(std::make_unique<VLGuiIngameImpl>(*this, gameData, cast, sheet))
{
    // Done before build(), so that a sound started while building is not cut off.
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().stopAll();
    // A failed build does not throw: the object stays usable enough to be polled, and the caller
    // learns of the failure through mainMenuRequested().
    if (!pImpl_->build(restoring))
        requestMainMenu();
}

VLGuiIngame::VLGuiIngame(const VLLogGameData& gameData, VLGuiMultiplayerDataStore& store, bool restoring)
    : pImpl_(std::make_unique<VLGuiIngameImpl>(*this, gameData, store.castOfCharacters(), store.scoreSheet()))
{
    // The store has to be known before build(), since createOverlay() needs it for the chat
    // history and the league table.
    pImpl_->listenTo(store);
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().stopAll();
    if (!pImpl_->build(restoring))
        requestMainMenu();
    // Paired with the false that stopListening() sends from the destructor.
    store.messageBroker().setGameRunning(true, this);
}

VLGuiIngame::~VLGuiIngame()
{
    VLGuiIngameImpl& impl = *pImpl_;
    VLLogScenario& scenario = VLLogScenario::instance();
    // A conversation that nobody took still belongs to the battle.
    impl.pPendingConversation.reset();
    // Reset by hand because members die in reverse order of declaration, which would destroy the
    // scaffold before the overlay that was built on it.
    impl.pOverlay.reset();
    impl.pLevelSounds.reset();
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().stopAll();
    impl.stopListening();
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
    // The simulation shares the event and may hold it longer than the battle lives, so the event
    // must drop its pointer to this object.
    if (impl.pPortalEvent.isSet())
        static_cast<VLGuiPCWizardLeftViaPortalEvent&>(*impl.pPortalEvent).forgetBattle();
    // The scenario is emptied while the scaffold and the level still stand, and before the
    // observer is taken off.
    scenario.teardown();
    if (impl.observing)
    {
        // The scenario outlives the battle, so it must not keep a pointer to the impl that is
        // about to be freed.
        scenario.worldObjectsStore().hideRaceObjects(&impl);
        scenario.removeActorObserver(&impl);
    }
    // The root keeps no query once it is gone, and saved actors land on no level.
    impl.pScaffold->worldRoot().terrainQuery(nullptr);
    impl.pTerrainQuery.reset();
    VLPhysPersistence::instance().setLevel(nullptr);
    impl.pLevel.reset();
    // The environment is a plain pointer owned by the battle, so no member destructor would free
    // it.
    delete impl.pEnvironment;
    impl.pEnvironment = nullptr;
    // The real-time source is shared by the whole program; leaving a paused battle would otherwise
    // leave it stopped for whatever comes next.
    if (pausableRealTimeSource().isPaused())
        pausableRealTimeSource().resume();
    VLGuiManager::instance().selectMainChannel();
    // Last, because the steps above still reach the world root through it.
    impl.pScaffold.reset();
}

void VLGuiIngame::update()
{
    VLGuiIngameImpl& impl = *pImpl_;
    VLGuiManager& gui = VLGuiManager::instance();
    gui.showDiagnostics();
    if (gui.statisticsShown())
        impl.diagnostics();
    // The cameras move even while the battle is paused.
    VLLogCameras::instance().update();
    if (gui.renderEnabled())
    {
        // The registry is consulted only while paused, as the test stops at the first true
        // operand. A value other than 0 keeps the simulation stepping through a pause.
        if (!impl.paused || overridePause() != 0)
        {
            SimManager& kernel = SimManager::instance();
            kernel.advanceTime();
            VLLogScenario::instance().update();
            kernel.cycle();
            // Wizards are created after the cycle and not inside raceWizardDied(), so a death
            // reported during the cycle does not add an actor in the middle of it.
            for (std::int32_t race : impl.respawns)
                VLLogScenario::instance().createRaceWizard(race);
            impl.respawns.clear();
        }
        // Outside the pause test, so the network is still served while the simulation stands
        // still.
        VLLogNetwork::instance().update();
    }
    // Comes after the simulation step, so the domain matches where the camera ended up in this
    // frame.
    if (impl.pLevel)
        impl.placeCameraInItsDomain();
    impl.pScaffold->cursorManager().update();
    if (W4dSoundManager::exists())
    {
        if (W4dCamera* pCamera = impl.pScaffold->viewport().pCamera())
            W4dSoundManager::instance().updateListener(*pCamera);
        if (impl.pLevelSounds)
            impl.pLevelSounds->update();
    }
    // Kept to the end, after the steps above that may still use a queued entity.
    W4dDeletionQueue::instance().update();
}

const VLLogGameData& VLGuiIngame::gameData() const
{
    return pImpl_->gameData;
}

VLGuiIngameScaffold& VLGuiIngame::ingameScaffold() const
{
    return *pImpl_->pScaffold;
}

VLGuiIngameOverlay* VLGuiIngame::overlay() const
{
    return pImpl_->pOverlay.get();
}

void VLGuiIngame::createOverlay()
{
    VLGuiIngameImpl& impl = *pImpl_;
    // The old overlay goes first, so two never stand on the scaffold at once.
    impl.pOverlay.reset();
    const VLLogScenario& scenario = VLLogScenario::instance();
    // Only an overlay with a wizard is bound to one; an observer or a player whose wizard is dead
    // gets the plain form.
    if (scenario.localRaceHasController() && scenario.localController().hasWizard())
    {
        auto& wizard = static_cast<VLLogWizard&>(*scenario.localController().wizard());
        impl.pOverlay = std::make_unique<VLGuiIngameOverlay>(*impl.pOverlayDialog, *impl.pScaffold, impl.pLevel.get(),
                                                             wizard);
        if (isMultiplayer(impl.gameData))
            impl.pOverlay->createDiplomacyIcon(*this);
    }
    else
        impl.pOverlay = std::make_unique<VLGuiIngameOverlay>(*impl.pOverlayDialog, *impl.pScaffold, impl.pLevel.get());
    // Picks up the countdown that storeCountdown() left: with a limit of 300 and 120 remaining,
    // the new timer starts at 120 of 300. A remaining time of 0 means no timer.
    const VLLogGameData& data = scenarioData();
    if (data.timeRemaining_ > 0.0)
        impl.pOverlay->startCountdownTimer(static_cast<std::int32_t>(impl.gameData.gameType()), data.timeRemaining_,
                                           data.timeLimit_);
    // Multiplayer takes its chat history and league table from the store, a skirmish gets a table
    // without one, and a single-player battle gets neither.
    if (isMultiplayer(impl.gameData) && impl.pStore)
    {
        impl.pOverlay->attachChatHistory(*impl.pStore);
        impl.pOverlay->createLeagueTable(*impl.pStore);
    }
    else if (impl.gameData.gameType() == VLLogGameType::SKIRMISH_GAME)
        impl.pOverlay->createLeagueTable();
}

void VLGuiIngame::restoreOverlay()
{
    // Call this once the local controller has its new wizard, because createOverlay() binds to the
    // wizard it finds at that moment.
    pImpl_->localWizardDead = false;
    createOverlay();
}

void VLGuiIngame::setOverlayVisible(bool visible)
{
    // This hides the world view as well as the overlay.
    pImpl_->pScaffold->viewport().renderEnabled(visible);
    if (pImpl_->pOverlay)
        pImpl_->pOverlay->setVisible(visible);
}

bool VLGuiIngame::isScaffoldActive() const
{
    return pImpl_->pScaffold->isActive();
}

void VLGuiIngame::activateScaffold()
{
    pImpl_->pScaffold->activate();
    VLLogNetwork::instance().reset();
}

void VLGuiIngame::reinstateBackground()
{
    const VLGuiIngameImpl& impl = *pImpl_;
    // Until an environment has supplied a background, the scene manager's colour is left alone.
    if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager(); pScenes && impl.hasBackground)
        pScenes->backgroundColour(impl.background);
}

void VLGuiIngame::togglePause()
{
    VLGuiIngameImpl& impl = *pImpl_;
    // In multiplayer the paused flag never changes here, so one player cannot stop the others'
    // battle.
    if (!isMultiplayer(impl.gameData))
    {
        impl.paused = !impl.paused;
        SimTime& clock = SimManager::instance().simTime();
        if (impl.paused)
        {
            suspendResources();
            if (impl.pOverlay)
                impl.pOverlay->showPauseIcon();
            // Two clocks stop, the real-time source and the simulation's; the other branch must
            // resume the same two.
            pausableRealTimeSource().pause();
            clock.pause();
        }
        else
        {
            resumeResources();
            if (impl.pOverlay)
                impl.pOverlay->hidePauseIcon();
            pausableRealTimeSource().resume();
            clock.resume();
        }
    }
    impl.followPause();
}

bool VLGuiIngame::isPaused() const
{
    return pImpl_->paused;
}

void VLGuiIngame::suspendResources()
{
    VLGuiResourceManager& manager = pImpl_->pScaffold->commandGroup().resourceManager();
    // The test makes repeated calls harmless, for instance a pause after a caller has already
    // suspended the resources. resumeResources() does the same in reverse.
    if (!manager.isSuspended())
        manager.suspend();
}

void VLGuiIngame::resumeResources()
{
    VLGuiResourceManager& manager = pImpl_->pScaffold->commandGroup().resourceManager();
    if (manager.isSuspended())
        manager.resume();
}

void VLGuiIngame::requestMainMenu()
{
    // This request takes no argument and cannot be withdrawn, unlike the quick save or the escape
    // menu.
    pImpl_->mainMenuRequest = true;
}

bool VLGuiIngame::mainMenuRequested() const
{
    return pImpl_->mainMenuRequest;
}

void VLGuiIngame::requestQuickSave(bool request)
{
    pImpl_->quickSaveRequest = request;
    // The running countdown lives in the overlay, so it is copied into the scenario's data when
    // the request is made. Withdrawing the request leaves the stored values as they are.
    if (request && pImpl_->pOverlay)
        storeCountdown(*pImpl_->pOverlay);
}

bool VLGuiIngame::quickSaveRequested() const
{
    return pImpl_->quickSaveRequest;
}

void VLGuiIngame::requestEscapeMenu(bool request)
{
    pImpl_->escapeMenuRequest = request;
    // Stored as for a quick save, so an overlay rebuilt later can carry on from this moment.
    if (request && pImpl_->pOverlay)
        storeCountdown(*pImpl_->pOverlay);
}

bool VLGuiIngame::escapeMenuRequested() const
{
    return pImpl_->escapeMenuRequest;
}

void VLGuiIngame::requestPortmanteau(bool request)
{
    pImpl_->portmanteauRequest = request;
    // The same copy of the countdown, again only when the request is raised.
    if (request && pImpl_->pOverlay)
        storeCountdown(*pImpl_->pOverlay);
}

bool VLGuiIngame::portmanteauRequested() const
{
    return pImpl_->portmanteauRequest;
}

void VLGuiIngame::requestQuickLoad(bool request)
{
    pImpl_->quickLoadRequest = request;
}

bool VLGuiIngame::quickLoadRequested() const
{
    return pImpl_->quickLoadRequest;
}

void VLGuiIngame::requestDiplomacy(bool request)
{
    pImpl_->diplomacyRequest = request;
}

bool VLGuiIngame::diplomacyRequested() const
{
    return pImpl_->diplomacyRequest;
}

void VLGuiIngame::requestChat(std::int32_t mode)
{
    // A second request before clearChatRequest() simply replaces the mode. Any number is accepted,
    // but for one such as 4 all three chatModeIs tests are false.
    pImpl_->chatRequest = true;
    pImpl_->chatMode = mode;
}

bool VLGuiIngame::chatRequested() const
{
    return pImpl_->chatRequest;
}

bool VLGuiIngame::chatModeIs1() const
{
    return pImpl_->chatMode == 1;
}

bool VLGuiIngame::chatModeIs2() const
{
    return pImpl_->chatMode == 2;
}

bool VLGuiIngame::chatModeIs3() const
{
    return pImpl_->chatMode == 3;
}

void VLGuiIngame::clearChatRequest()
{
    // The mode survives, so the chatModeIs tests still answer for the last request.
    pImpl_->chatRequest = false;
}

void VLGuiIngame::reopenChat()
{
    // Always mode 2, whatever mode was requested before.
    requestChat(2);
}

void VLGuiIngame::setScrollToDisplay(const SysPathName& path)
{
    // Only one scroll is held: a path not yet taken is overwritten.
    pImpl_->scrollToDisplay = path;
    pImpl_->scrollPending = true;
}

bool VLGuiIngame::scrollPending() const
{
    return pImpl_->scrollPending;
}

SysPathName VLGuiIngame::takeScrollToDisplay()
{
    // Only the flag is cleared. The path stays, so a second call returns it again; ask
    // scrollPending() first.
    pImpl_->scrollPending = false;
    return pImpl_->scrollToDisplay;
}

void VLGuiIngame::setPendingConversation(VLGuiConversationDescriptorI* pConversation)
{
    // The battle takes ownership and deletes an earlier conversation that was not taken. The flag
    // is separate from the pointer, so even a null descriptor counts as pending.
    pImpl_->pPendingConversation.reset(pConversation);
    pImpl_->conversationPending = true;
}

bool VLGuiIngame::conversationPending() const
{
    return pImpl_->conversationPending;
}

VLGuiConversationDescriptorI* VLGuiIngame::takePendingConversation()
{
    pImpl_->conversationPending = false;
    // Ownership passes to the caller, who gets null when nothing was set.
    return pImpl_->pPendingConversation.release();
}

void VLGuiIngame::addConversationIcon(VLGuiConversationDescriptorI* pConversation)
{
    // The caller gives up the descriptor either way: with no overlay to show it, it is deleted at
    // once.
    if (pImpl_->pOverlay)
        pImpl_->pOverlay->addConversationIcon(pConversation, *this);
    else
        delete pConversation;
}

void VLGuiIngame::removeConversationIcon(std::string_view name)
{
    if (pImpl_->pOverlay)
        pImpl_->pOverlay->removeConversationIcon(name);
}

bool VLGuiIngame::localWizardDead() const
{
    return pImpl_->localWizardDead;
}

void VLGuiIngame::localWizardDied(VLLogWizard& wizard)
{
    VLGuiIngameImpl& impl = *pImpl_;
    VLLogGameData& data = scenarioData();
    const VLLogGameType type = impl.gameData.gameType();
    impl.localWizardDead = true;
    // The countdown must be read before the overlay is reset below, or its remaining time would be
    // lost.
    if (type != VLLogGameType::SINGLE_PLAYER_GAME && data.winConditions_ == 1 && impl.pOverlay)
        storeCountdown(*impl.pOverlay);
    // The overlay was built around this wizard, so it may not stay once he is dead.
    impl.pOverlay.reset();
    // A multiplayer life is reported through the broker, while a skirmish takes it straight from
    // the scenario's data, and only under win condition 0.
    if (type == VLLogGameType::MULTIPLAYER_GAME && impl.pStore)
        impl.pStore->messageBroker().localPlayerLostLife();
    else if (type == VLLogGameType::SKIRMISH_GAME && data.winConditions_ == 0)
        data.loseLife(wizard.race());
    // A defeat is entered only while the outcome is open, so a result already reached stands.
    if (type != VLLogGameType::SINGLE_PLAYER_GAME)
        if (VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet();
            pSheet && pSheet->outcome() == VLLogScoreSheet::NOT_CONCLUDED)
            pSheet->setOutcome(VLLogScoreSheet::DEFEAT);
}

void VLGuiIngame::raceWizardDied(VLLogWizard& wizard)
{
    VLGuiIngameImpl& impl = *pImpl_;
    VLLogGameData& data = scenarioData();
    const std::int32_t race = wizard.race();
    if (impl.gameData.gameType() == VLLogGameType::SKIRMISH_GAME)
    {
        // The lives are tested before one is taken: a race with 2 is queued at 2 and at 1, and its
        // third death finds 0 and is final. Under other win conditions nothing is deducted here.
        if (data.lives(race) > 0)
        {
            impl.respawns.push_back(race);
            if (data.winConditions_ == 0)
                data.loseLife(race);
        }
    }
    else if (isMultiplayer(impl.gameData) && impl.pStore && NetNetwork::instance().isHost())
    {
        // The life goes first: a race of n lives comes back n - 1 times.
        impl.pStore->messageBroker().raceLostLife(static_cast<std::uint32_t>(race));
        // Only the host gets here, so clients queue nothing themselves. With 2 lives the first
        // death leaves 1 and queues a return; the second leaves 0 and does not.
        if (data.lives(race) > 0)
            impl.respawns.push_back(race);
    }
}

std::size_t VLGuiIngame::respawnsPending() const
{
    // Stays above zero until an update() that steps the simulation empties the queue, so also
    // throughout a pause.
    return pImpl_->respawns.size();
}

bool VLGuiIngame::hasEnded() const
{
    // True as soon as the local wizard enters the portal; leftViaPortal() is a separate flag, set
    // from outside.
    return pImpl_->pExitPortal != nullptr;
}

VLLogEntryExitPortal* VLGuiIngame::exitPortal() const
{
    return pImpl_->pExitPortal;
}

void VLGuiIngame::setLeftViaPortal(bool left)
{
    pImpl_->leftViaPortal = left;
}

bool VLGuiIngame::leftViaPortal() const
{
    return pImpl_->leftViaPortal;
}

bool VLGuiIngame::sessionLost() const
{
    return pImpl_->sessionIsLost;
}

void VLGuiIngame::setModeFlag(bool on)
{
    pImpl_->modeFlag = on;
}

bool VLGuiIngame::modeFlag() const
{
    return pImpl_->modeFlag;
}

void VLGuiIngame::storeCountdown(const VLGuiIngameOverlay& overlay)
{
    VLLogGameData& data = scenarioData();
    // Without a timer both values become 0, which createOverlay() reads as no countdown.
    if (overlay.hasCountdownTimer())
    {
        data.timeLimit_ = overlay.countdownTotal();
        // A timer that has run over, say to -0.5, is stored as 0, so it is not started again.
        data.timeRemaining_ = std::max(overlay.countdownRemaining(), 0.0);
    }
    else
        data.timeLimit_ = data.timeRemaining_ = 0.0;
}

void VLGuiIngame::addLevelMusicChannels()
{
    VLGuiManager& gui = VLGuiManager::instance();
    MusicPlayer* pMusic = gui.musicPlayer();
    // With no music player the channels are left untouched.
    if (!pMusic)
        return;
    gui.selectMainChannel();
    for (const string& name : VLLogScenarioImpl::instance().musicChannels())
        pMusic->addChannel(name);
}

void VLGuiIngame::restartLevelSounds()
{
    VLGuiIngameImpl& impl = *pImpl_;
    if (!W4dSoundManager::exists())
        return;
    // Assigning frees the previous manager, so a repeated call does not double the sources. The
    // manager refers to the world root, which is why the destructor drops it before the scaffold.
    impl.pLevelSounds = std::make_unique<SndSourceManager>(&impl.pScaffold->worldRoot());
    for (const SysPathName& file : VLLogScenarioImpl::instance().volumetricFiles())
        readSoundSources(file, *impl.pLevelSounds);
}

// The command group owns the scroller.
void VLGuiIngame::createEdgeScroller()
{
    W4dSceneManager* pScenes = W4dManager::instance().sceneManager();
    // The scene manager's device is preferred; the current one serves when there is no scene
    // manager.
    RenDevice* pDevice = pScenes ? pScenes->pDevice() : RenDevice::current();
    pImpl_->pScaffold->commandGroup().addCursorListener(
        new VLGuiEdgeScroller(&VLLogCameras::instance().currentMotionControl(), pDevice, this));
}

bool VLGuiIngame::lightingEnabled() const
{
    return pImpl_->pScaffold->viewport().lightingEnabled();
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngame& battle)
{
    baseWriteDebugStart(out, "VLGuiIngame", &battle);
    baseWriteDebugEnd(out, "VLGuiIngame", &battle);
    return out;
}
