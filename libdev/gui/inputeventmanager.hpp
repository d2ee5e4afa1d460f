#pragma once
// GuiInputEventManager: turns each frame's device input into GUI work. Its dispatch refreshes the
// cursor, lets the active command group pick the target under it, times the tooltip, hands every queued
// key, mouse-button and character event to the active group (or to the unhandled hooks), and then
// deletes the objects handed over for deletion during the dispatch. Owned by the GuiManager once
// installed there; it owns neither the group nor the cursor.
//
// The tooltip timing reads a PhysTimer over the recorded real-time clock, so a recorded run replays it.

#include "devices/eventsource.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>
#include <type_traits>

class DevTime;
class GuiCommandGroup;
class GuiCursor;
class GuiCursorTarget;
class GuiInputEventManagerImpl;

class GuiInputEventManager : public DevEventHandler
{
public:
    // Times tooltips on the recorded real-time clock.
    GuiInputEventManager();
    // Times tooltips on the given clock.
    explicit GuiInputEventManager(const DevTime& clock);
    ~GuiInputEventManager() override;
    GuiInputEventManager(const GuiInputEventManager&) = delete;
    GuiInputEventManager& operator=(const GuiInputEventManager&) = delete;

    void processKeyEvent(const DevKeyEvent& event) override;
    void processCharEvent(const DevCharEvent& event) override;

    // Deactivates the active group first; setting the active group again re-activates it.
    void setActiveCommandGroup(GuiCommandGroup* pGroup);
    void clearActiveCommandGroup();
    bool hasActiveCommandGroup() const;
    GuiCommandGroup* activeCommandGroup() const;

    void setCursor(GuiCursor* pCursor);
    void clearCursor();
    GuiCursor* cursor() const;

    // Seconds.
    void setToolTipDelay(double delay);
    void setToolTipDuration(double duration);
    double toolTipDelay() const;
    double toolTipDuration() const;
    void hideToolTip();

    // The object is deleted, through its virtual destructor, after the last event of the current
    // dispatch, in the order handed over.
    template <typename T>
    void deleteAfterDispatch(T* pObject)
    {
        static_assert(std::has_virtual_destructor_v<T>, "deleted through its virtual destructor");
        deferDeletion(pObject, [](void* p) { delete static_cast<T*>(p); });
    }

    void setUnhandledKeySound(std::string_view sound);
    void setUnhandledCharSound(std::string_view sound);

    // The per-frame step, called by GuiManager::update.
    void dispatchEvents();

    friend std::ostream& operator<<(std::ostream& out, const GuiInputEventManager& manager);

protected:
    // Input that no control wanted; true when consumed. Clearing playSound silences the unhandled sound.
    virtual bool unhandledKeyEvent(const DevKeyEvent&, bool& /*playSound*/) { return false; }
    virtual bool unhandledCharEvent(const DevCharEvent&, bool& /*playSound*/) { return false; }
    // A command group is being destroyed (after it was forgotten as the active group), so that
    // whoever keeps it for later can let it go.
    virtual void commandGroupDestroyed(const GuiCommandGroup*) {}

private:
    friend class GuiCommandGroup;
    // A group destroyed while active is forgotten without its deactivation hooks; then the
    // destruction hook runs.
    void forgetDestroyedCommandGroup(const GuiCommandGroup* pGroup);

    void deferDeletion(void* pObject, void (*pDelete)(void*));
    void timeToolTip(GuiCursorTarget* pCandidate, float x, float y);

    std::unique_ptr<GuiInputEventManagerImpl> pImpl_;
};
