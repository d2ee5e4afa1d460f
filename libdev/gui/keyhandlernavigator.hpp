#pragma once
// GuiKeyHandlerNavigator: a key handler that owns the focus of the key handlers made on it. It hands
// key events and characters to the handler it has focused, moves the focus along the links the
// program declares when a navigation key arrives, and answers shortcut questions for all of its
// handlers, so a dialog whose group focuses its navigator gets its controls' shortcuts and default
// button wherever the focus is. Navigators may be made on navigators, forming a tree.
//
// A command link moves the focus on a command of the "GuiKeyHandlerNavigator" translator, a key link
// on an equal key event. A link that leads to a disabled handler is followed on from there; the
// search visits each handler at most once and a link back to where it started does not count.
// Removing a handler drops the links from and to it. The handlers are not owned.

#include "gui/keyhandler.hpp"

#include <cstdint>
#include <vector>

class GuiKeyHandlerNavigatorImpl;

class GuiKeyHandlerNavigator : public GuiKeyHandler
{
public:
    explicit GuiKeyHandlerNavigator(GuiCommandGroup* pGroup);
    explicit GuiKeyHandlerNavigator(GuiKeyHandlerNavigator* pNavigator);
    // Lets its handlers go on belonging to their group only; deletes the links.
    ~GuiKeyHandlerNavigator() override;

    string name() const override { return "GuiKeyHandlerNavigator"; }

    // Called by the handlers' constructors and destructors.
    void addKeyHandler(GuiKeyHandler* pHandler);
    void removeKeyHandler(GuiKeyHandler* pHandler);
    bool containsKeyHandler(const GuiKeyHandler* pHandler) const;
    const std::vector<GuiKeyHandler*>& keyHandlers() const;

    bool hasFocusedKeyHandler() const;
    GuiKeyHandler* focusedKeyHandler() const;
    // While the navigator has the focus, the handler focused before loses it and the new one gains
    // it; otherwise the navigator takes the focus itself, which focuses the new handler.
    void setFocusedKeyHandler(GuiKeyHandler* pHandler);

    // A link of the same command (or an equal key) from the same handler is redirected.
    void addCommandLink(std::int32_t commandId, GuiKeyHandler* pFrom, GuiKeyHandler* pTo);
    void addKeyLink(const DevKeyEvent& key, GuiKeyHandler* pFrom, GuiKeyHandler* pTo);

    friend std::ostream& operator<<(std::ostream& out, const GuiKeyHandlerNavigator& navigator);

protected:
    // Executes the handler found by the last isShortcutKey.
    void doExecute() override;
    // The first handler, in registration order, that is not disabled and has the event as shortcut.
    bool isShortcutKey(const DevKeyEvent& event) const override;
    void commandGroupActivated() override;
    void commandGroupDeactivated() override;
    void gainedFocus() override;
    void lostFocus() override;
    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    bool doProcessCharEvent(const DevCharEvent& event) override;

    virtual void keyHandlerAdded(GuiKeyHandler* /*pHandler*/) {}
    virtual bool unhandledNavigatorKeyEvent(const DevKeyEvent&) { return false; }
    // The first handler becomes the focused one, without sound or hook.
    virtual void chooseInitialFocus();
    virtual void navigatorActivated() {}
    virtual void navigatorDeactivated() {}
    virtual void navigatorLostFocus() {}
    virtual void navigatorGainedFocus() {}

private:
    std::unique_ptr<GuiKeyHandlerNavigatorImpl> pImpl_;
};
