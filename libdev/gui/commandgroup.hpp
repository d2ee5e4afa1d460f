#pragma once
// GuiCommandGroup: the input context of one screen, dialog or 3D view. It holds the screen's key
// handlers (owned) and cursor targets, knows the focused handler and the target under the pointer, and
// routes each key event and character: drag handler, focused handler, hovered target, the focused
// handler's shortcut, then the unhandled hook. One group is active at a time (GuiInputEventManager).
// Derived groups say how the target under the pointer is found.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class DevKeyEvent;
class DevCharEvent;
class GuiCursor;
class GuiCursorListener;
class GuiCursorTarget;
class GuiDragHandler;
class GuiKeyHandler;
class GuiCommandGroupImpl;

class GuiCommandGroup
{
public:
    GuiCommandGroup();
    // Deletes the key handlers (first of the list each time), then the cursor listeners (last added
    // first). An input event manager that still has the group active forgets it, without hooks.
    virtual ~GuiCommandGroup();
    GuiCommandGroup(const GuiCommandGroup&) = delete;
    GuiCommandGroup& operator=(const GuiCommandGroup&) = delete;

    virtual string name() const { return "GuiCommandGroup"; }

    // Called by the input event manager only.
    void activate();
    void deactivate();
    bool isActive() const;

    // True when some receiver consumed the event.
    bool processKeyEvent(const DevKeyEvent& event);
    bool processCharEvent(const DevCharEvent& event);

    // Once a frame for the active group: re-pick the hovered target (while tracking), move the drag
    // handler, tell the cursor listeners.
    void updateCursor(const GuiCursor& cursor);
    void updateCursorTarget(const GuiCursor& cursor);

    // Never a disabled target.
    bool hasHoveredTarget() const;
    GuiCursorTarget* hoveredTarget() const;
    // The last search result, disabled or not.
    bool hasPickedTarget() const;
    GuiCursorTarget* pickedTarget() const;

    // Plain access: no hook, sound or notification.
    void setFocusedKeyHandler(GuiKeyHandler* pHandler);
    void clearFocusedKeyHandler();
    bool hasFocusedKeyHandler() const;
    GuiKeyHandler* focusedKeyHandler() const;

    // Not owned.
    void setDragHandler(GuiDragHandler* pHandler);
    void clearDragHandler();
    bool hasDragHandler() const;

    void enableCursorTracking();
    // Leaves the hovered target and forgets the hovered and picked targets; nothing when already off.
    void disableCursorTracking();
    bool isCursorTracking() const;

    // The group takes ownership.
    void addCursorListener(GuiCursorListener* pListener);

    void setUnhandledKeySound(std::string_view sound);
    void setUnhandledCharSound(std::string_view sound);

    // Called by the constructors and destructors of key handlers and cursor targets.
    void addKeyHandler(GuiKeyHandler* pHandler);
    void removeKeyHandler(GuiKeyHandler* pHandler);
    void addCursorTarget(GuiCursorTarget* pTarget);
    void removeCursorTarget(GuiCursorTarget* pTarget);

    // Called by a cursor target that has just become disabled.
    void leaveDisabledHoveredTarget();
    void deleteKeyHandlers();

    friend std::ostream& operator<<(std::ostream& out, const GuiCommandGroup& group);

protected:
    virtual void activated() {}
    virtual void deactivated() {}
    virtual bool unhandledKeyEvent(const DevKeyEvent&, bool& /*playSound*/) { return false; }
    virtual bool unhandledCharEvent(const DevCharEvent&, bool& /*playSound*/) { return false; }
    // Writes the target under the cursor into pTarget, which the caller has set to null.
    virtual bool findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor) = 0;

private:
    std::unique_ptr<GuiCommandGroupImpl> pImpl_;
};
