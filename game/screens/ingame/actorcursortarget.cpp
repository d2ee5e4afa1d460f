/*
 * Ties one actor to the mouse for as long as the actor can be pointed at. Construction enters the
 * target in the id mapper and attaches it to the actor; destruction undoes both. Cursor events
 * change the hover highlight, order the current resource onto the actor, or become a command id
 * that the subclass carries out on the shared actor resource. The actor's notifications end the
 * target's life, so its owner is in effect the actor.
 */
#include "game/screens/ingame/actorcursortarget.hpp"

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/impl/actorresourceimpl.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/spells/wizard.hpp"

#include "devices/buttonevent.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "maths/point3d.hpp"

namespace
{
constexpr std::int32_t rightButton = 257;

// One flag for all targets, false at first use; the reference lets processCommand() and the public
// setter write the same variable.
bool& latch()
{
    static bool latched = false;
    return latched;
}

// Looked up once, at first use, and kept. A null result is kept too, and then
// doProcessCursorKeyEvent() consumes nothing but the right button's release.
const GuiTranslator* translator()
{
    static const GuiTranslator* const pTranslator = GuiTranslatorManager::instance().translator("ActorCursorTarget");
    return pTranslator;
}

bool accepts(const VLLogActor& actor, VLLogSelection state)
{
    return vlGuiAcceptsSelectionState(actor, state);
}
} // namespace

VLGuiActorCursorTarget::VLGuiActorCursorTarget(VLGuiIngameScaffold& scaffold, VLGuiIngame& battle, VLLogActor& actor)
    : GuiCursorTarget(&scaffold.commandGroup().navigator()), pActor_(&actor), pScaffold_(&scaffold),
      pBattle_(&battle), pickId_(actor.clientData()), pIdMapper_(&scaffold.commandGroup().idMapper()),
      pCursorManager_(&scaffold.cursorManager())
{
    pIdMapper_->addWithId(pickId_, this);
    actor.attach(this);
}

// The id comes from pickId_ and not from the actor, which may already be gone. The cursor manager
// must drop this target as its mode source before the memory goes.
VLGuiActorCursorTarget::~VLGuiActorCursorTarget()
{
    pCursorManager_->clearCursorModeSource(this);
    pIdMapper_->remove(pickId_);
    if (pActor_)
        pActor_->detach(this);
}

VLGuiActorResource& VLGuiActorCursorTarget::actorResource() const
{
    return pScaffold_->commandGroup().actorResource();
}

// Asked for anew at each call, because selecting and deselecting change the manager's current
// resource through setResource() and releaseResource().
VLGuiResource& VLGuiActorCursorTarget::resource() const
{
    return pScaffold_->commandGroup().resourceManager().resource();
}

// Needs a live actor: pActor_ is used unchecked, so both processCommand() versions test it first.
void VLGuiActorCursorTarget::cameraToActor() const
{
    MexPoint3d position;
    pActor_->position(&position);
    VLLogCameras::instance().currentMotionControl().moveTo(position);
}

std::int32_t VLGuiActorCursorTarget::cursorMode()
{
    return pActor_ ? resource().cursorForActor(*pActor_) : 0;
}

// Only an unselected actor is highlighted, so hovering never lowers a permanent selection. The
// cursor-mode source is set in either case.
void VLGuiActorCursorTarget::cursorEntered()
{
    if (pActor_ && pActor_->selectionState() == VLLogSelection::NOT_SELECTED &&
        accepts(*pActor_, VLLogSelection::TEMPORARY_SELECTED))
        pActor_->setSelectionState(VLLogSelection::TEMPORARY_SELECTED);
    pScaffold_->cursorManager().setCursorModeSource(this);
}

// An actor clicked while hovered is PERMANENT_SELECTED by now and fails the first test, so it
// keeps its selection when the cursor goes.
void VLGuiActorCursorTarget::cursorLeft()
{
    if (pActor_ && pActor_->selectionState() == VLLogSelection::TEMPORARY_SELECTED &&
        accepts(*pActor_, VLLogSelection::NOT_SELECTED))
        pActor_->setSelectionState(VLLogSelection::NOT_SELECTED);
    pScaffold_->cursorManager().clearCursorModeSource(this);
}

bool VLGuiActorCursorTarget::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    if (event.scanCode() == rightButton && event.action() == DevButtonEvent::RELEASE)
    {
        // The release counts as consumed even when there is no actor to order onto.
        if (pActor_)
            resource().orderOntoActor(*pActor_);
        return true;
    }
    std::int32_t id = 0;
    const GuiTranslator* pTranslator = translator();
    return pTranslator && pTranslator->translate(event, &id) && processCommand(id);
}

// Event 0 comes from the actor's destructor, at every teardown too: the actor is half gone and
// no death is reported.
bool VLGuiActorCursorTarget::beNotified(W4dSubject*, std::int32_t event, std::int32_t data)
{
    if (event != 0)
    {
        // Other news leaves the target in place: event 1 with data 3 returns here, while event 1
        // with data 7 goes on to the deletion below.
        if (event != 1 || (data != 7 && data != 8))
            return true;
        VLLogActor& actor = *pActor_;
        if (accepts(actor, VLLogSelection::NOT_SELECTED))
            actor.setSelectionState(VLLogSelection::NOT_SELECTED);
        if (actor.isLocalPlayerWizard())
            pBattle_->localWizardDied(static_cast<VLLogWizard&>(actor));
        else if (actor.isAIWizard())
            pBattle_->raceWizardDied(static_cast<VLLogWizard&>(actor));
    }
    // Cleared first so that the destructor does not call detach() on the actor in the middle of
    // its notification. After the delete no member may be touched.
    pActor_ = nullptr;
    delete this;
    return false;
}

VLGuiPCActorCursorTarget::VLGuiPCActorCursorTarget(VLGuiIngameScaffold& scaffold, VLGuiIngame& battle,
                                                   VLLogActor& actor)
    : VLGuiActorCursorTarget(scaffold, battle, actor)
{
}

VLGuiPCActorCursorTarget::~VLGuiPCActorCursorTarget() = default;

bool VLGuiPCActorCursorTarget::doubleClickLatch()
{
    return latch();
}

void VLGuiPCActorCursorTarget::setDoubleClickLatch(bool latched)
{
    latch() = latched;
}

// Only SELECT and TOGGLE use up the latch; CAMERA_TO leaves it as it is. Known commands return
// true even without an actor.
bool VLGuiPCActorCursorTarget::processCommand(std::int32_t id)
{
    VLLogActor* pActor = actor();
    VLGuiActorResource& selection = actorResource();
    switch (id)
    {
    case SELECT:
        if (latch())
            latch() = false;
        else if (pActor && accepts(*pActor, VLLogSelection::PERMANENT_SELECTED))
        {
            // Clearing first makes SELECT replace the selection, where TOGGLE adds to it or takes
            // from it.
            selection.clearSelection();
            selection.select(*pActor);
        }
        return true;
    case TOGGLE:
        if (latch())
            latch() = false;
        else if (pActor)
        {
            if (selection.isSelected(*pActor))
                selection.deselect(*pActor);
            else if (selection.isSelectable(*pActor))
                selection.select(*pActor);
        }
        return true;
    case CAMERA_TO:
        if (pActor)
            cameraToActor();
        return true;
    case SELECT_KIND_ON_SCREEN:
        if (pActor)
            selection.selectAllOfKindOnScreen(*pActor, scaffold().viewport());
        latch() = true;
        return true;
    // The direction follows the actor's state after the first click of the pair: if that click
    // toggled it in, the rest of its kind on screen join it; if it toggled it out, they leave too.
    case TOGGLE_KIND_ON_SCREEN:
        if (pActor)
        {
            if (selection.isSelected(*pActor))
                selection.addAllOfKindOnScreen(*pActor, scaffold().viewport());
            else
                selection.removeAllOfKindOnScreen(*pActor, scaffold().viewport());
        }
        latch() = true;
        return true;
    default:
        return false;
    }
}

VLGuiNonPCActorCursorTarget::VLGuiNonPCActorCursorTarget(VLGuiIngameScaffold& scaffold, VLGuiIngame& battle,
                                                         VLLogActor& actor)
    : VLGuiActorCursorTarget(scaffold, battle, actor)
{
}

VLGuiNonPCActorCursorTarget::~VLGuiNonPCActorCursorTarget() = default;

// Ignores the latch and knows no commands for a whole kind, so ids 9 and 10 return false. So do
// SELECT and TOGGLE when the actor is missing or refuses selection.
bool VLGuiNonPCActorCursorTarget::processCommand(std::int32_t id)
{
    VLLogActor* pActor = actor();
    VLGuiActorResource& selection = actorResource();
    if (id == CAMERA_TO)
    {
        if (pActor)
            cameraToActor();
        return true;
    }
    if ((id != SELECT && id != TOGGLE) || !pActor || !accepts(*pActor, VLLogSelection::PERMANENT_SELECTED))
        return false;
    // Examining replaces whatever was selected, for TOGGLE as well as for SELECT.
    if (VLGuiActorResource::isForeignActor(*pActor))
        selection.examine(*pActor);
    else if (id == SELECT)
    {
        selection.clearSelection();
        selection.select(*pActor);
    }
    else if (selection.isSelected(*pActor))
        selection.deselect(*pActor);
    else
        selection.select(*pActor);
    return true;
}
