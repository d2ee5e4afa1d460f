/*
 * Turns key events and cursor lookups on the battle's viewport into orders for the battle. A key
 * event goes first to the numbered actor groups, if its scan code is one of theirs, and then
 * through the "GlobalCommands" translator, whose command id doCommand carries out as a request to
 * the battle, a call on the actor resource or a change to the overlay or camera. The rubber band
 * and the scanner map are registered from outside as plain pointers and may be absent at any time.
 * A cursor lookup asks the scanner map before the terrain. The group's resources are released
 * before its base class is torn down.
 */
#include "game/screens/ingame/ingamecommandgroup.hpp"

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/impl/ingamecommandgroupimpl.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/rubberband.hpp"
#include "game/screens/ingame/scannermap.hpp"
#include "game/screens/ingame/terraincursortarget.hpp"
#include "game/screens/ingame/terraintrackermapper.hpp"

#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/linetester.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "devices/keyboard.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "world/scene.hpp"

#include <ostream>

namespace
{
// Reads the keyboard's present state, not the state at the time of the event being handled; either
// of the two scan codes is enough.
bool held(std::int32_t left, std::int32_t right)
{
    const DevKeyboard& keyboard = DevKeyboard::instance();
    return keyboard.keyPressed(left) || keyboard.keyPressed(right);
}

// Hands on the scenario's own list by reference, looked up again for each command, so a change of
// the local race or of its actors is seen at once.
const ctl_pvector<VLLogActor>& localMobileActors()
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    return scenario.raceMobileActors(scenario.localRace());
}
} // namespace

// The actor resource is built on the resource manager, so the manager must stay declared before it
// in the class: members are initialised in the order of their declaration, not of this list.
VLGuiIngameCommandGroupImpl::VLGuiIngameCommandGroupImpl(VLGuiIngame& battle, VLGuiCursorManager& cursorManager,
                                                         W4dScene& viewport)
    : pBattle(&battle), pCursorManager(&cursorManager), pViewport(&viewport),
      pResourceManager(std::make_unique<VLGuiResourceManager>()),
      pActorResource(std::make_unique<VLGuiActorResource>(*pResourceManager))
{
}

// Explicit, so that the actor resource goes before the manager it was built on, however the
// members are declared.
VLGuiIngameCommandGroupImpl::~VLGuiIngameCommandGroupImpl()
{
    pActorResource.reset();
    pResourceManager.reset();
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameCommandGroupImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiIngameCommandGroupImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiIngameCommandGroupImpl", &impl);
    return out;
}

// The parts are chained, which fixes their order: the tracker mapper takes the id mapper, and the
// cursor target takes the tracker mapper and the resource manager. The implementation keeps plain
// pointers to the navigator and the mappers for the accessors.
VLGuiIngameCommandGroup::VLGuiIngameCommandGroup(VLGuiIngame& battle, VLGuiCursorManager& cursorManager,
                                                 W4dScene& viewport)
    : pImpl_(std::make_unique<VLGuiIngameCommandGroupImpl>(battle, cursorManager, viewport))
{
    VLGuiIngameCommandGroupImpl& impl = *pImpl_;
    impl.pNavigator = new GuiAutoTabNavigator(this);
    setFocusedKeyHandler(impl.pNavigator);
    // The limit is read once, here; the mapper is not told of a later change.
    impl.pIdMapper = new GuiW4dBoundedIdMapper(VLLogScenario::instance().actorIdLimit());
    impl.pTrackerMapper = new VLGuiTerrainTrackerMapper(impl.pIdMapper);
    addPickHandler(&viewport, impl.pTrackerMapper);
    // Owned by the group as its cursor target.
    new VLGuiTerrainCursorTarget(*this, *impl.pTrackerMapper, *impl.pResourceManager, cursorManager);
}

// The resources go before the key handlers and layers that may still refer to them.
VLGuiIngameCommandGroup::~VLGuiIngameCommandGroup()
{
    pImpl_.reset();
}

GuiAutoTabNavigator& VLGuiIngameCommandGroup::navigator() const
{
    return *pImpl_->pNavigator;
}

GuiW4dBoundedIdMapper& VLGuiIngameCommandGroup::idMapper() const
{
    return *pImpl_->pIdMapper;
}

VLGuiTerrainTrackerMapper& VLGuiIngameCommandGroup::terrainTrackerMapper() const
{
    return *pImpl_->pTrackerMapper;
}

VLGuiResourceManager& VLGuiIngameCommandGroup::resourceManager() const
{
    return *pImpl_->pResourceManager;
}

VLGuiActorResource& VLGuiIngameCommandGroup::actorResource() const
{
    return *pImpl_->pActorResource;
}

// Replaces whatever band was registered; the group does not own it, so a band has to be withdrawn
// before it is deleted.
void VLGuiIngameCommandGroup::setRubberBand(VLGuiRubberBand* pBand)
{
    pImpl_->pRubberBand = pBand;
}

// Withdraws a band only while it is still the registered one: if band A is cleared after band B
// has been set, B stays.
void VLGuiIngameCommandGroup::clearRubberBand(VLGuiRubberBand* pBand)
{
    if (pImpl_->pRubberBand == pBand)
        pImpl_->pRubberBand = nullptr;
}

VLGuiRubberBand* VLGuiIngameCommandGroup::rubberBand() const
{
    return pImpl_->pRubberBand;
}

void VLGuiIngameCommandGroup::setScannerMap(VLGuiScannerMap* pMap)
{
    pImpl_->pScannerMap = pMap;
}

// The same guard as for the rubber band: a map that has already been replaced cannot unregister
// its successor.
void VLGuiIngameCommandGroup::clearScannerMap(VLGuiScannerMap* pMap)
{
    if (pImpl_->pScannerMap == pMap)
        pImpl_->pScannerMap = nullptr;
}

VLGuiScannerMap* VLGuiIngameCommandGroup::scannerMap() const
{
    return pImpl_->pScannerMap;
}

// An idle band is left alone, so this may be called at any time, with or without a band.
void VLGuiIngameCommandGroup::cancelRubberBand()
{
    if (VLGuiRubberBand* pBand = pImpl_->pRubberBand; pBand && pBand->state() != VLGuiRubberBand::IDLE)
        pBand->cancel();
}

void VLGuiIngameCommandGroup::activated()
{
    pImpl_->pCursorManager->show();
}

// A band still being drawn is cancelled, so that it does not carry on when the group is activated
// again.
void VLGuiIngameCommandGroup::deactivated()
{
    pImpl_->pCursorManager->hide();
    cancelRubberBand();
}

// Both routes are tried for each event. When the translator knows the event, the answer of
// doCommand replaces that of groupKey; otherwise the answer of groupKey stands.
bool VLGuiIngameCommandGroup::unhandledKeyEvent(const DevKeyEvent& event, bool& playSound)
{
    playSound = false;
    VLGuiIngameCommandGroupImpl& impl = *pImpl_;
    bool result = false;
    if (event.scanCode() >= 2 && event.scanCode() <= 11)
        result = groupKey(event);
    // The flag is kept apart from the pointer so that a translator that was not found is not
    // searched for again at each key. The lookup waits for the first key event instead of being
    // made in the constructor.
    if (!impl.translatorLookedUp)
    {
        impl.pTranslator = GuiTranslatorManager::instance().translator("GlobalCommands");
        impl.translatorLookedUp = true;
    }
    std::int32_t id = 0;
    if (impl.pTranslator && impl.pTranslator->translate(event, &id))
        result = doCommand(id);
    return result;
}

bool VLGuiIngameCommandGroup::unhandledCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

// A press is answered with false and does nothing; the group is acted on at the key's other
// events, such as its release. The modifiers count as they are at that moment, so letting go of
// Ctrl before the number key selects the group instead of assigning it.
bool VLGuiIngameCommandGroup::groupKey(const DevKeyEvent& event)
{
    if (event.action() == DevButtonEvent::PRESS)
        return false;
    // Scan code 2 gives group 1, 10 gives group 9, and 11 gives group 0. The caller lets only 2 to
    // 11 through, so the subtraction cannot go below 1.
    const std::uint32_t group = event.scanCode() == 11 ? 0 : std::uint32_t(event.scanCode() - 1);
    const bool ctrl = held(29, 157);
    const bool shift = held(42, 54);
    const bool alt = held(56, 184);
    VLGuiActorResource& resource = actorResource();
    // The combinations are tested before the single keys, or they would never be reached. Ctrl
    // outranks Alt: Ctrl with Alt assigns like Ctrl alone, and all three together extend the
    // group.
    if (ctrl && shift)
        resource.extendGroup(group);
    else if (ctrl)
        resource.assignGroup(group);
    else if (shift && alt)
        resource.addGroupAndCentre(group);
    else if (shift)
        resource.addGroup(group);
    else if (alt)
        resource.selectGroupAndCentre(group);
    else
        resource.selectGroup(group);
    return true;
}

// Answers true for every id it knows, even when there was nothing to act on, such as a missing
// overlay or rubber band; false means that the id is unknown.
bool VLGuiIngameCommandGroup::doCommand(std::int32_t id)
{
    VLGuiIngame& battle = *pImpl_->pBattle;
    VLGuiActorResource& resource = actorResource();
    // The overlay is null after the local wizard's death, until it is rebuilt, so it and the scene
    // taken from it are tested in each command that uses them.
    VLGuiIngameOverlay* pOverlay = battle.overlay();
    W4dScene* pHeadsUp = pOverlay ? pOverlay->scaffold().root().scene() : nullptr;
    switch (id)
    {
    case MAIN_MENU:
        battle.requestMainMenu();
        break;
    case RUBBER_BAND:
        // Whether Shift is held is settled here, as the band begins.
        if (VLGuiRubberBand* pBand = pImpl_->pRubberBand)
            pBand->begin(held(42, 54));
        break;
    case NOTHING:
        break;
    case HURT_SELECTION:
        resource.hurtSelection();
        break;
    case QUICK_SAVE:
        battle.requestQuickSave(true);
        break;
    case QUICK_LOAD:
        battle.requestQuickLoad();
        break;
    case PAUSE:
        battle.togglePause();
        break;
    case ESCAPE_MENU:
        battle.requestEscapeMenu(true);
        break;
    case HIDE_HEADS_UP:
        if (pHeadsUp && pHeadsUp->renderEnabled())
            pHeadsUp->renderEnabled(false);
        break;
    case SHOW_HEADS_UP:
        if (pHeadsUp && !pHeadsUp->renderEnabled())
            pHeadsUp->renderEnabled(true);
        break;
    case PREVIOUS_ACTOR:
        resource.selectPreviousActor(localMobileActors());
        break;
    case NEXT_ACTOR:
        resource.selectNextActor(localMobileActors());
        break;
    case CENTRE_ON_PREVIOUS:
        resource.centreOnPreviousSelected();
        break;
    case CENTRE_ON_NEXT:
        resource.centreOnNextSelected();
        break;
    case CLEAR_SELECTION:
        resource.clearSelection();
        break;
    case STOP_SELECTION:
        resource.stopSelection();
        break;
    case SELECT_ALL:
        resource.selectAllActors(localMobileActors());
        break;
    case SELECT_WIZARD:
        // Both questions come before the wizard is dereferenced: a local race without a
        // controller, or a controller without a wizard, selects nothing.
        if (const VLLogScenario& scenario = VLLogScenario::instance();
            scenario.localRaceHasController() && scenario.localController().hasWizard())
            resource.selectWizard(static_cast<VLLogWizard&>(*scenario.localController().wizard()));
        break;
    case NEXT_PLACE_OF_POWER:
        resource.nextPlaceOfPower();
        break;
    case PREVIOUS_PLACE_OF_POWER:
        resource.previousPlaceOfPower();
        break;
    case TOGGLE_FOLLOW:
        resource.toggleFollow();
        break;
    case SELECT_ON_SCREEN:
        // Without an overlay the command is ignored, although the selection itself only needs the
        // viewport.
        if (pOverlay)
            resource.selectActorsOnScreen(localMobileActors(), *pImpl_->pViewport);
        break;
    case RESELECT_SPELL:
        if (pOverlay)
            pOverlay->reselectLastSpellIcon();
        break;
    case CHAT_1:
    case CHAT_2:
    case CHAT_3:
        // Relies on the three chat ids being consecutive and in this order: CHAT_2 gives 1 + 1 =
        // mode 2.
        battle.requestChat(id - CHAT_1 + 1);
        break;
    case NEXT_CAMERA:
        // A negative index means no current camera, and it must be ruled out before the conversion
        // to unsigned. The step wraps round: with 3 cameras and index 2, next is 3, which is not
        // below 3, so camera 0 is taken.
        if (VLLogCameras& cameras = VLLogCameras::instance(); cameras.currentCameraIndex() >= 0)
        {
            const std::uint32_t next = std::uint32_t(cameras.currentCameraIndex()) + 1;
            cameras.camera(next < cameras.nCameras() ? next : 0);
        }
        break;
    case SWITCH_CAMERA:
        pImpl_->pViewport->switchCamera();
        break;
    case TOGGLE_LEAGUE_TABLE:
        if (pOverlay)
            pOverlay->toggleLeagueTable();
        break;
    default:
        return false;
    }
    return true;
}

// The pick flag is lowered before each search, so that a hit from the previous one does not
// linger. When the scanner map takes the cursor the base class is not asked, and the terrain
// behind the map is not picked.
bool VLGuiIngameCommandGroup::findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor)
{
    pImpl_->pTrackerMapper->setHadPick(false);
    if (pImpl_->pScannerMap && pImpl_->pScannerMap->findCursorTarget(pTarget))
        return true;
    return GuiW4dFlexiCommandGroup::findCursorTarget(pTarget, cursor);
}

// Other scenes leave *ppTester as the caller set it. The tester is static, so the pointer handed
// out stays valid after the call, and one tester serves every group.
void VLGuiIngameCommandGroup::intersectionTester(W4dScene* pScene, W4dIntersectionTester** ppTester)
{
    if (pScene != pImpl_->pViewport)
        return;
    static VLLogActorLineTester tester;
    *ppTester = &tester;
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameCommandGroup& group)
{
    baseWriteDebugStart(out, "VLGuiIngameCommandGroup", &group);
    out << *group.pImpl_;
    baseWriteDebugEnd(out, "VLGuiIngameCommandGroup", &group);
    return out;
}
