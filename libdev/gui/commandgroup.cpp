/*
 * Keeps the handlers, targets and listeners of a group and sends input through them. The cursor
 * update decides which target is hovered, and the key and character routing then uses that target.
 * Hooks may change the lists, so the loops that call them run over copies, and removing a handler
 * or target also clears the pointers that name it. The focus, hover, pick and drag pointers are
 * borrowed, while key handlers and cursor listeners are deleted with the group.
 */
#include "gui/commandgroup.hpp"

#include "gui/cursorlistener.hpp"
#include "gui/cursortarget.hpp"
#include "gui/draghandler.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/optionalsound.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

class GuiCommandGroupImpl
{
public:
    GuiOptionalSound unhandledKeySound;
    GuiOptionalSound unhandledCharSound;
    std::vector<GuiCursorTarget*> cursorTargets;
    std::vector<GuiKeyHandler*> keyHandlers;
    std::vector<GuiCursorListener*> cursorListeners;
    // The last target told to enter, until it is left or removed.
    GuiCursorTarget* pHovered = nullptr;
    // Kept apart from pHovered so that a disabled target under the pointer can still be reported.
    GuiCursorTarget* pPicked = nullptr;
    GuiKeyHandler* pFocused = nullptr;
    bool active = false;
    bool cursorTracking = true;
    GuiDragHandler* pDragHandler = nullptr;

    // The focused handler when it may take input.
    GuiKeyHandler* enabledFocused() const { return pFocused && !pFocused->isDisabled() ? pFocused : nullptr; }
};

GuiCommandGroup::GuiCommandGroup() : pImpl_(std::make_unique<GuiCommandGroupImpl>()) {}

GuiCommandGroup::~GuiCommandGroup()
{
    // The manager lets go of the group before its handlers are deleted.
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->forgetDestroyedCommandGroup(this);
    deleteKeyHandlers();
    std::vector<GuiCursorListener*>& listeners = pImpl_->cursorListeners;
    while (!listeners.empty())
    {
        // Taken off the list before the delete, so the list holds no dead pointer while the
        // listener's destructor runs.
        GuiCursorListener* pListener = listeners.back();
        listeners.pop_back();
        delete pListener;
    }
}

void GuiCommandGroup::activate()
{
    // Set before the hooks, so they find the group active; deactivate clears it last for the same
    // reason.
    pImpl_->active = true;
    activated();
    // A copy, so a handler that registers another one in its hook does not invalidate the loop;
    // the new one is not visited.
    const std::vector<GuiKeyHandler*> handlers = pImpl_->keyHandlers;
    for (GuiKeyHandler* pHandler : handlers)
        pHandler->commandGroupActivated();
}

void GuiCommandGroup::deactivate()
{
    const std::vector<GuiKeyHandler*> handlers = pImpl_->keyHandlers;
    for (GuiKeyHandler* pHandler : handlers)
        pHandler->commandGroupDeactivated();
    if (GuiCursorTarget* pHovered = pImpl_->pHovered)
    {
        pHovered->leave();
        pImpl_->pHovered = nullptr;
    }
    // The focused handler is not cleared here, so the focus can outlast a deactivation.
    pImpl_->pPicked = nullptr;
    deactivated();
    pImpl_->active = false;
}

bool GuiCommandGroup::isActive() const
{
    return pImpl_->active;
}

// Each step returns as soon as a receiver consumed the event, touching nothing of the group after it:
// a receiver may delete its screen, this group included.
bool GuiCommandGroup::processKeyEvent(const DevKeyEvent& event)
{
    GuiCommandGroupImpl& impl = *pImpl_;
    if (impl.pDragHandler && impl.pDragHandler->processKeyEvent(event))
        return true;
    // A disabled focused handler is passed over but keeps the focus, and the event goes on to the
    // hovered target.
    if (GuiKeyHandler* pFocused = impl.enabledFocused(); pFocused && pFocused->processKeyEvent(event))
        return true;
    if (impl.pHovered && impl.pHovered->processCursorKeyEvent(event))
        return true;
    // Looked up again, since a receiver that declined the event may still have moved the focus or
    // disabled the handler.
    if (GuiKeyHandler* pFocused = impl.enabledFocused(); pFocused && pFocused->isShortcut(event))
    {
        pFocused->execute();
        return true;
    }
    // Copied before the hook, which may delete the group and its sounds with it.
    const GuiOptionalSound sound = impl.unhandledKeySound;
    // The hook has to clear this to consume the event silently; when it returns false, no sound
    // plays whatever the value.
    bool playSound = true;
    if (!unhandledKeyEvent(event, playSound))
        return false;
    if (playSound)
        sound.play();
    return true;
}

// Follows the route of processKeyEvent, without the shortcut step.
bool GuiCommandGroup::processCharEvent(const DevCharEvent& event)
{
    GuiCommandGroupImpl& impl = *pImpl_;
    if (impl.pDragHandler && impl.pDragHandler->processCharEvent(event))
        return true;
    if (GuiKeyHandler* pFocused = impl.enabledFocused(); pFocused && pFocused->processCharEvent(event))
        return true;
    if (impl.pHovered && impl.pHovered->processCursorCharEvent(event))
        return true;
    const GuiOptionalSound sound = impl.unhandledCharSound;
    bool playSound = true;
    if (!unhandledCharEvent(event, playSound))
        return false;
    if (playSound)
        sound.play();
    return true;
}

void GuiCommandGroup::updateCursor(const GuiCursor& cursor)
{
    // Picking goes first, so the drag handler and the listeners find the hovered target already
    // matched to this cursor. Both are still served while tracking is off.
    if (pImpl_->cursorTracking)
        updateCursorTarget(cursor);
    if (pImpl_->pDragHandler)
        pImpl_->pDragHandler->cursorMoved(cursor);
    const std::vector<GuiCursorListener*> listeners = pImpl_->cursorListeners;
    for (GuiCursorListener* pListener : listeners)
        pListener->cursorUpdated(cursor);
}

void GuiCommandGroup::updateCursorTarget(const GuiCursor& cursor)
{
    GuiCommandGroupImpl& impl = *pImpl_;
    // The result of the search is read from the pointer alone and the returned bool is ignored, so
    // a miss has to start from null.
    impl.pPicked = nullptr;
    findCursorTarget(impl.pPicked, cursor);
    // A disabled hit counts as no hover: the old target is left and none is entered.
    GuiCursorTarget* pNew = impl.pPicked && !impl.pPicked->isDisabled() ? impl.pPicked : nullptr;
    // Staying on the same target causes neither leave nor enter, although this runs every frame.
    if (pNew == impl.pHovered)
        return;
    // During leave the old target is still the hovered one; during enter the new one already is.
    if (impl.pHovered)
        impl.pHovered->leave();
    impl.pHovered = pNew;
    if (pNew)
        pNew->enter();
}

bool GuiCommandGroup::hasHoveredTarget() const
{
    return pImpl_->pHovered != nullptr;
}

GuiCursorTarget* GuiCommandGroup::hoveredTarget() const
{
    return pImpl_->pHovered;
}

bool GuiCommandGroup::hasPickedTarget() const
{
    return pImpl_->pPicked != nullptr;
}

GuiCursorTarget* GuiCommandGroup::pickedTarget() const
{
    return pImpl_->pPicked;
}

void GuiCommandGroup::setFocusedKeyHandler(GuiKeyHandler* pHandler)
{
    pImpl_->pFocused = pHandler;
}

void GuiCommandGroup::clearFocusedKeyHandler()
{
    pImpl_->pFocused = nullptr;
}

bool GuiCommandGroup::hasFocusedKeyHandler() const
{
    return pImpl_->pFocused != nullptr;
}

GuiKeyHandler* GuiCommandGroup::focusedKeyHandler() const
{
    return pImpl_->pFocused;
}

void GuiCommandGroup::setDragHandler(GuiDragHandler* pHandler)
{
    pImpl_->pDragHandler = pHandler;
}

void GuiCommandGroup::clearDragHandler()
{
    pImpl_->pDragHandler = nullptr;
}

bool GuiCommandGroup::hasDragHandler() const
{
    return pImpl_->pDragHandler != nullptr;
}

void GuiCommandGroup::enableCursorTracking()
{
    pImpl_->cursorTracking = true;
}

void GuiCommandGroup::disableCursorTracking()
{
    GuiCommandGroupImpl& impl = *pImpl_;
    if (!impl.cursorTracking)
        return;
    // With tracking off, updateCursor no longer looks for targets, so nothing there would leave
    // this one later.
    if (impl.pHovered)
        impl.pHovered->leave();
    impl.pHovered = nullptr;
    impl.pPicked = nullptr;
    impl.cursorTracking = false;
}

bool GuiCommandGroup::isCursorTracking() const
{
    return pImpl_->cursorTracking;
}

void GuiCommandGroup::addCursorListener(GuiCursorListener* pListener)
{
    pImpl_->cursorListeners.push_back(pListener);
}

void GuiCommandGroup::setUnhandledKeySound(std::string_view sound)
{
    pImpl_->unhandledKeySound.set(sound);
}

void GuiCommandGroup::setUnhandledCharSound(std::string_view sound)
{
    pImpl_->unhandledCharSound.set(sound);
}

void GuiCommandGroup::addKeyHandler(GuiKeyHandler* pHandler)
{
    pImpl_->keyHandlers.push_back(pHandler);
}

void GuiCommandGroup::removeKeyHandler(GuiKeyHandler* pHandler)
{
    std::erase(pImpl_->keyHandlers, pHandler);
    // The focus is dropped without a hook, because the handler is in its destructor.
    if (pImpl_->pFocused == pHandler)
        pImpl_->pFocused = nullptr;
}

void GuiCommandGroup::addCursorTarget(GuiCursorTarget* pTarget)
{
    pImpl_->cursorTargets.push_back(pTarget);
}

void GuiCommandGroup::removeCursorTarget(GuiCursorTarget* pTarget)
{
    std::erase(pImpl_->cursorTargets, pTarget);
    // No leave here, for the target is already being destroyed; clearing both pointers keeps later
    // events and queries from reaching it.
    if (pImpl_->pHovered == pTarget)
        pImpl_->pHovered = nullptr;
    if (pImpl_->pPicked == pTarget)
        pImpl_->pPicked = nullptr;
}

// Key routing does not check whether the hovered target is disabled, so without this call it would
// go on receiving events until the next cursor update. The picked target stays as it is.
void GuiCommandGroup::leaveDisabledHoveredTarget()
{
    GuiCursorTarget* pHovered = pImpl_->pHovered;
    if (!pHovered || !pHovered->isDisabled())
        return;
    pHovered->leave();
    pImpl_->pHovered = nullptr;
}

// Reads the front of the list anew after each deletion, so a handler whose destructor deletes
// others leaves no stale entry to delete twice.
void GuiCommandGroup::deleteKeyHandlers()
{
    // Each handler's destructor takes it out of the list (a cursor target out of both lists).
    while (!pImpl_->keyHandlers.empty())
        delete pImpl_->keyHandlers.front();
}

std::ostream& operator<<(std::ostream& out, const GuiCommandGroup& group)
{
    const GuiCommandGroupImpl& impl = *group.pImpl_;
    return out << group.name() << (impl.active ? " active" : " inactive") << " key handlers "
               << impl.keyHandlers.size() << " cursor targets " << impl.cursorTargets.size() << " listeners "
               << impl.cursorListeners.size() << (impl.cursorTracking ? "" : " not tracking")
               << (impl.pHovered ? " hovering" : "") << (impl.pDragHandler ? " dragging" : "");
}
