#pragma once
// GuiCompoundKeyHandler: a key handler made of child key handlers that act as one control. Its
// disabled state and focus are its children's; it deletes the children still in it when destroyed.

#include "gui/keyhandler.hpp"

#include <vector>

class GuiCompoundKeyHandler : public GuiKeyHandler
{
public:
    explicit GuiCompoundKeyHandler(GuiCommandGroup* pGroup);
    explicit GuiCompoundKeyHandler(GuiKeyHandlerNavigator* pNavigator);
    explicit GuiCompoundKeyHandler(GuiCompoundKeyHandler* pParent);
    // Deletes the children, first child first.
    ~GuiCompoundKeyHandler() override;

    string name() const override { return "GuiCompoundKeyHandler"; }

    // Called by the children's constructors and destructors.
    void addKeyHandler(GuiKeyHandler* pChild);
    void removeKeyHandler(GuiKeyHandler* pChild);
    bool containsKeyHandler(const GuiKeyHandler* pChild) const;
    const std::vector<GuiKeyHandler*>& keyHandlers() const { return children_; }
    void deleteKeyHandlers();

    // Lets a derived control forward an event to one of its parts.
    bool processChildKeyEvent(const DevKeyEvent& event, GuiKeyHandler* pChild);

protected:
    // Tells each child that is not disabled itself, in registration order, then the compound hook.
    void disabledStateChanged(bool disabled) override;
    // The children's hooks only (no child sound), then the compound hook.
    void gainedFocus() override;
    void lostFocus() override;

    virtual void compoundDisabledStateChanged(bool /*disabled*/) {}
    virtual void compoundGainedFocus() {}
    virtual void compoundLostFocus() {}

private:
    std::vector<GuiKeyHandler*> children_;
};
