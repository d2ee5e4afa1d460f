#pragma once
// GuiCursorTarget: a key handler that the pointer can hover. While it is its group's hovered target it
// gets the key events and characters the focused handler did not take, hears the pointer enter and
// leave, and may offer a tooltip. A target that becomes disabled leaves at once.

#include "gui/keyhandler.hpp"
#include "gui/tooltip.hpp"

#include "containers/countedptr.hpp"

class GuiCursorTargetImpl;

class GuiCursorTarget : public GuiKeyHandler
{
public:
    // Each builds the key-handler part on the same owner, then registers with the group's targets.
    explicit GuiCursorTarget(GuiCommandGroup* pGroup);
    explicit GuiCursorTarget(GuiKeyHandlerNavigator* pNavigator);
    explicit GuiCursorTarget(GuiCompoundKeyHandler* pParent);
    // The group forgets it as hovered or picked target without calling leave.
    ~GuiCursorTarget() override;

    string name() const override { return "GuiCursorTarget"; }

    bool isHovered() const;
    // Called by the command group only.
    void enter();
    void leave();

    bool processCursorKeyEvent(const DevKeyEvent& event);
    bool processCursorCharEvent(const DevCharEvent& event);

    void setEnterSound(std::string_view sound);
    void setLeaveSound(std::string_view sound);
    void setCursorKeySound(std::string_view sound);
    void setCursorCharSound(std::string_view sound);

    // The tooltip to show; the base offers none.
    virtual CtlCountedPtr<GuiToolTip> toolTip();

protected:
    void disabledStateChanged(bool disabled) override;

    virtual void cursorEntered() {}
    virtual void cursorLeft() {}
    virtual bool doProcessCursorKeyEvent(const DevKeyEvent&) { return false; }
    virtual bool doProcessCursorCharEvent(const DevCharEvent&) { return false; }
    virtual void cursorTargetDisabledStateChanged(bool /*disabled*/) {}

private:
    std::unique_ptr<GuiCursorTargetImpl> pImpl_;
};
