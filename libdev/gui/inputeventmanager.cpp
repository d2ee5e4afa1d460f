/*
 * Runs the GUI's input once a frame and routes each event to the active command group, falling
 * back to hooks for events the group does not take. dispatchEvents sets the order: the cursor is
 * refreshed, the group updates its hover, the tooltip is timed, the queued events are delivered,
 * and last the deferred objects are deleted. Group and cursor are borrowed pointers, so a
 * destroyed group has to be reported through forgetDestroyedCommandGroup.
 */
#include "gui/inputeventmanager.hpp"

#include "gui/commandgroup.hpp"
#include "gui/cursor.hpp"
#include "gui/cursortarget.hpp"
#include "gui/optionalsound.hpp"
#include "gui/tooltip.hpp"

#include "containers/countedptr.hpp"
#include "simulation/timesources.hpp"

#include <cmath>
#include <deque>
#include <ostream>

class GuiInputEventManagerImpl
{
public:
    explicit GuiInputEventManagerImpl(const DevTime& clock) : hoverTimer(&clock), hoverStart(hoverTimer.time()) {}

    // The object's type is lost in the void pointer, so the function stored beside it must be the
    // one that deletes that type.
    struct Deletion
    {
        void* pObject;
        void (*pDelete)(void*);
    };

    std::deque<Deletion> deferredDeletions;
    CtlCountedPtr<GuiToolTip> toolTip;
    GuiOptionalSound unhandledKeySound;
    GuiOptionalSound unhandledCharSound;
    GuiCommandGroup* pGroup = nullptr;
    GuiCursor* pCursor = nullptr;
    // Compared, never followed: the target may be gone.
    const GuiCursorTarget* pHoverTarget = nullptr;
    // Must stay declared before hoverStart, whose initial value is read from this timer.
    PhysTimer hoverTimer;
    double hoverStart;
    double toolTipDelay = 0.5;
    double toolTipDuration = 5.0;
    float hoverX = 0.0f;
    float hoverY = 0.0f;
};

GuiInputEventManager::GuiInputEventManager() : GuiInputEventManager(physRealTimeSource()) {}

GuiInputEventManager::GuiInputEventManager(const DevTime& clock)
    : pImpl_(std::make_unique<GuiInputEventManagerImpl>(clock))
{
}

GuiInputEventManager::~GuiInputEventManager()
{
    // Objects still waiting (handed over outside a dispatch) go with the manager.
    for (const GuiInputEventManagerImpl::Deletion& deletion : pImpl_->deferredDeletions)
        deletion.pDelete(deletion.pObject);
}

void GuiInputEventManager::processKeyEvent(const DevKeyEvent& event)
{
    GuiInputEventManagerImpl& impl = *pImpl_;
    if (impl.pCursor)
        impl.pCursor->processKeyEvent(event);
    if (impl.pGroup && impl.pGroup->processKeyEvent(event))
        return;
    // Taken before the hook runs and played from this local, so nothing after the hook reads the
    // manager's state.
    const GuiOptionalSound sound = impl.unhandledKeySound;
    bool playSound = true;
    // The sound needs both a true answer from the hook and the flag still set; the hook can clear
    // the flag to stay silent.
    if (unhandledKeyEvent(event, playSound) && playSound)
        sound.play();
}

void GuiInputEventManager::processCharEvent(const DevCharEvent& event)
{
    GuiInputEventManagerImpl& impl = *pImpl_;
    if (impl.pGroup && impl.pGroup->processCharEvent(event))
        return;
    const GuiOptionalSound sound = impl.unhandledCharSound;
    bool playSound = true;
    if (unhandledCharEvent(event, playSound) && playSound)
        sound.play();
}

void GuiInputEventManager::setActiveCommandGroup(GuiCommandGroup* pGroup)
{
    // The old group is deactivated before the new one is stored, and the new one is stored before
    // it is activated, so it is already the active group during activate(). The new group must not
    // be null; clearActiveCommandGroup is the way to have none.
    clearActiveCommandGroup();
    pImpl_->pGroup = pGroup;
    pGroup->activate();
}

void GuiInputEventManager::clearActiveCommandGroup()
{
    if (GuiCommandGroup* pGroup = pImpl_->pGroup)
    {
        // The group still counts as active while it deactivates.
        pGroup->deactivate();
        pImpl_->pGroup = nullptr;
    }
}

bool GuiInputEventManager::hasActiveCommandGroup() const
{
    return pImpl_->pGroup != nullptr;
}

GuiCommandGroup* GuiInputEventManager::activeCommandGroup() const
{
    return pImpl_->pGroup;
}

void GuiInputEventManager::forgetDestroyedCommandGroup(const GuiCommandGroup* pGroup)
{
    // Only the pointer is dropped, without deactivate(), as the group is being destroyed. The hook
    // below is told of every group reported, active or not.
    if (pImpl_->pGroup == pGroup)
        pImpl_->pGroup = nullptr;
    commandGroupDestroyed(pGroup);
}

void GuiInputEventManager::setCursor(GuiCursor* pCursor)
{
    pImpl_->pCursor = pCursor;
}

void GuiInputEventManager::clearCursor()
{
    pImpl_->pCursor = nullptr;
}

GuiCursor* GuiInputEventManager::cursor() const
{
    return pImpl_->pCursor;
}

void GuiInputEventManager::setToolTipDelay(double delay)
{
    pImpl_->toolTipDelay = delay;
}

void GuiInputEventManager::setToolTipDuration(double duration)
{
    pImpl_->toolTipDuration = duration;
}

double GuiInputEventManager::toolTipDelay() const
{
    return pImpl_->toolTipDelay;
}

double GuiInputEventManager::toolTipDuration() const
{
    return pImpl_->toolTipDuration;
}

void GuiInputEventManager::hideToolTip()
{
    if (!pImpl_->toolTip.isSet())
        return;
    // Released first, so a hide that asks the manager finds no tooltip shown.
    CtlCountedPtr<GuiToolTip> shown = pImpl_->toolTip;
    pImpl_->toolTip.reset();
    shown->hide();
}

void GuiInputEventManager::deferDeletion(void* pObject, void (*pDelete)(void*))
{
    pImpl_->deferredDeletions.push_back({pObject, pDelete});
}

void GuiInputEventManager::setUnhandledKeySound(std::string_view sound)
{
    pImpl_->unhandledKeySound.set(sound);
}

void GuiInputEventManager::setUnhandledCharSound(std::string_view sound)
{
    pImpl_->unhandledCharSound.set(sound);
}

void GuiInputEventManager::dispatchEvents()
{
    GuiInputEventManagerImpl& impl = *pImpl_;
    GuiCursorTarget* pCandidate = nullptr;
    GuiCursor::Position position;
    if (impl.pCursor)
    {
        impl.pCursor->update();
        if (impl.pGroup)
        {
            // The group is tested again afterwards, because code run by this update may have
            // changed or cleared it.
            impl.pGroup->updateCursor(*impl.pCursor);
            // A disabled target counts, so its tooltip can still appear.
            if (impl.pGroup && impl.pGroup->hasPickedTarget())
                pCandidate = impl.pGroup->pickedTarget();
        }
        position = impl.pCursor->position();
    }
    // Called even without a candidate, so that leaving a target or losing the cursor hides the
    // tooltip.
    timeToolTip(pCandidate, position.x, position.y);

    DevEventSource& source = DevEventSource::instance();
    // Runs until the queue is empty, so events added by a handler are delivered in the same frame.
    while (!source.isEmpty())
        source.dispatchNext(this);

    // Deleting may hand over more objects; they go too, after those before them.
    while (!impl.deferredDeletions.empty())
    {
        // Copied and removed before the call, because the deletion may add to the queue and must
        // not find itself there.
        const GuiInputEventManagerImpl::Deletion deletion = impl.deferredDeletions.front();
        impl.deferredDeletions.pop_front();
        deletion.pDelete(deletion.pObject);
    }
}

void GuiInputEventManager::timeToolTip(GuiCursorTarget* pCandidate, float x, float y)
{
    GuiInputEventManagerImpl& impl = *pImpl_;
    const double now = impl.hoverTimer.time();
    // Rest means the same target and less than 0.0001 of movement on each axis since the stored
    // position.
    const bool atRest = pCandidate && pCandidate == impl.pHoverTarget && std::fabs(x - impl.hoverX) < 0.0001f &&
                        std::fabs(y - impl.hoverY) < 0.0001f;
    if (atRest)
    {
        const double elapsed = now - impl.hoverStart;
        const double end = impl.toolTipDelay + impl.toolTipDuration;
        // With the default delay of 0.5 and duration of 5.0, the tooltip may appear from 0.5 to
        // 5.5 seconds after the pointer came to rest and is hidden after that. It does not return
        // until the pointer moves or the target changes, since only that restarts the time.
        if (elapsed >= impl.toolTipDelay && elapsed <= end)
        {
            if (impl.toolTip.isSet())
                return;
            // A target that offers none is asked again each frame while the window lasts. The
            // cursor used below was set when dispatchEvents found the candidate, as it looks for
            // one only with a cursor.
            impl.toolTip = pCandidate->toolTip();
            if (impl.toolTip.isSet())
                impl.toolTip->show(*impl.pCursor);
        }
        else if (elapsed > end)
            hideToolTip();
        return;
    }
    // Movement restarts the time even while a tooltip is shown. If the pointer last moves at 3.0
    // seconds within the same target, the tooltip stays until 8.5.
    impl.hoverStart = now;
    impl.hoverX = x;
    impl.hoverY = y;
    if (pCandidate == impl.pHoverTarget)
        return; // moved within the same target: the tooltip stays
    impl.pHoverTarget = pCandidate;
    hideToolTip();
}

std::ostream& operator<<(std::ostream& out, const GuiInputEventManager& manager)
{
    const GuiInputEventManagerImpl& impl = *manager.pImpl_;
    return out << "GuiInputEventManager" << (impl.pGroup ? " with a group" : " without a group")
               << (impl.pCursor ? " with a cursor" : "") << (impl.toolTip.isSet() ? " showing a tooltip" : "")
               << " delay " << impl.toolTipDelay << " duration " << impl.toolTipDuration << " deletions waiting "
               << impl.deferredDeletions.size();
}
