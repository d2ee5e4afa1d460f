#pragma once
// GuiKeyHandler: the base of every control that takes keyboard input. It belongs to one command group
// for its whole life, directly or through the navigator or compound handler it was made on; it carries
// its focus and disabled state, an optional shortcut and five optional sounds played around its own
// handling.
//
// The input wrappers copy what they need before calling the virtual handler and touch nothing of the
// handler afterwards, so a handler may delete itself, or its screen, while it handles an event.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class DevKeyEvent;
class DevCharEvent;
class GuiCommandGroup;
class GuiCompoundKeyHandler;
class GuiKeyHandlerImpl;
class GuiKeyHandlerNavigator;

class GuiKeyHandler
{
public:
    // Registers with the group.
    explicit GuiKeyHandler(GuiCommandGroup* pGroup);
    // Registers with the navigator (which runs its keyHandlerAdded hook), then with its group.
    explicit GuiKeyHandler(GuiKeyHandlerNavigator* pNavigator);
    // Registers with the compound, then with the compound's group.
    explicit GuiKeyHandler(GuiCompoundKeyHandler* pParent);
    // Leaves the group (which forgets it as focused handler), then its navigator, then the compound.
    virtual ~GuiKeyHandler();
    GuiKeyHandler(const GuiKeyHandler&) = delete;
    GuiKeyHandler& operator=(const GuiKeyHandler&) = delete;

    virtual string name() const { return "GuiKeyHandler"; }

    GuiCommandGroup& commandGroup() const;
    bool hasNavigator() const;
    GuiKeyHandlerNavigator* navigator() const;
    // The handler then behaves as if made on its group.
    void clearNavigator();
    bool hasCompoundParent() const;
    GuiCompoundKeyHandler* compoundParent() const;

    // A handler on a navigator asks the navigator to focus it; a child of a compound focuses the
    // compound; otherwise the handler becomes its group's focused handler with its gain-focus sound,
    // and the handler focused before is not told.
    void gainFocus();
    // Never true while the group is inactive; on a navigator, only while the navigator has the focus
    // and has focused this handler; every child of a focused compound has the focus.
    bool hasFocus() const;
    void focusGained();
    void focusLost();

    // Own flag, or the compound parent's state.
    bool isDisabled() const;
    bool isDisabledItself() const;
    // Calls disabledStateChanged when the effective state changes.
    void setDisabled(bool disabled);

    void setShortcutKey(const DevKeyEvent& key);
    // The stored shortcut when it equals the event, else isShortcutKey.
    bool isShortcut(const DevKeyEvent& event) const;
    void execute();

    bool processKeyEvent(const DevKeyEvent& event);
    bool processCharEvent(const DevCharEvent& event);

    void setExecuteSound(std::string_view sound);
    void setKeySound(std::string_view sound);
    void setCharSound(std::string_view sound);
    void setGainFocusSound(std::string_view sound);
    void setLoseFocusSound(std::string_view sound);

    friend std::ostream& operator<<(std::ostream& out, const GuiKeyHandler& handler);

protected:
    virtual void doExecute() {}
    virtual bool isShortcutKey(const DevKeyEvent&) const { return false; }
    // Called with the new effective state.
    virtual void disabledStateChanged(bool /*disabled*/) {}
    virtual void commandGroupActivated() {}
    virtual void commandGroupDeactivated() {}
    virtual void gainedFocus() {}
    virtual void lostFocus() {}
    virtual bool doProcessKeyEvent(const DevKeyEvent& event) = 0;
    virtual bool doProcessCharEvent(const DevCharEvent&) { return false; }

private:
    friend class GuiCommandGroup;
    friend class GuiCompoundKeyHandler;

    std::unique_ptr<GuiKeyHandlerImpl> pImpl_;
};
