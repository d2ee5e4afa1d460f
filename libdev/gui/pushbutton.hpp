#pragma once
// GuiPushButton: a button with an optional shortcut command and the notion of a default button, one
// per command group (GuiDefaultButtonManager). The activation key, command 1 of the "GuiPushButton"
// translator, clicks a focused push button, and the default button wherever the dialog's focus is.

#include "gui/button.hpp"

#include <cstdint>

class GuiTranslator;

class GuiPushButton : public GuiButton
{
public:
    explicit GuiPushButton(GuiCommandGroup* pGroup);
    explicit GuiPushButton(GuiKeyHandlerNavigator* pNavigator);
    explicit GuiPushButton(GuiCompoundKeyHandler* pParent);
    // Stops being its group's default first.
    ~GuiPushButton() override;

    string name() const override { return "GuiPushButton"; }

    // The button's shortcut: an event the translator turns into the command.
    void setShortcutCommand(const GuiTranslator* pTranslator, std::int32_t commandId);
    bool hasShortcutCommand() const;
    void clearShortcutCommand();

    void setDefault(bool isDefault);
    bool isDefault() const;

protected:
    friend class GuiDefaultButtonManager;

    // The shortcut command, or the activation key while the button is its group's default.
    bool isShortcutKey(const DevKeyEvent& event) const override;
    // The activation key clicks; any other event goes to unhandledPushButtonKeyEvent.
    bool unhandledButtonKeyEvent(const DevKeyEvent& event) override;

    virtual void becameDefault() {}
    virtual void stoppedBeingDefault() {}
    virtual bool unhandledPushButtonKeyEvent(const DevKeyEvent&) { return false; }

private:
    const GuiTranslator* pShortcutTranslator_ = nullptr;
    std::int32_t shortcutCommandId_ = 0;
};
