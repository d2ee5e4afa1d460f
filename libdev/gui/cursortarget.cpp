/*
 * Ties a hoverable key handler to its command group and gives each hover reaction an optional
 * sound. Construction registers the target with the group and destruction removes it; which target
 * is hovered is asked of the group, not stored here. Enter, leave, key and character calls pass
 * through here on their way to the subclass hooks.
 */
#include "gui/cursortarget.hpp"

#include "gui/commandgroup.hpp"
#include "gui/optionalsound.hpp"

class GuiCursorTargetImpl
{
public:
    GuiOptionalSound leaveSound;
    GuiOptionalSound enterSound;
    GuiOptionalSound cursorCharSound;
    GuiOptionalSound cursorKeySound;
};

GuiCursorTarget::GuiCursorTarget(GuiCommandGroup* pGroup)
    : GuiKeyHandler(pGroup), pImpl_(std::make_unique<GuiCursorTargetImpl>())
{
    commandGroup().addCursorTarget(this);
}

GuiCursorTarget::GuiCursorTarget(GuiKeyHandlerNavigator* pNavigator)
    : GuiKeyHandler(pNavigator), pImpl_(std::make_unique<GuiCursorTargetImpl>())
{
    commandGroup().addCursorTarget(this);
}

GuiCursorTarget::GuiCursorTarget(GuiCompoundKeyHandler* pParent)
    : GuiKeyHandler(pParent), pImpl_(std::make_unique<GuiCursorTargetImpl>())
{
    commandGroup().addCursorTarget(this);
}

GuiCursorTarget::~GuiCursorTarget()
{
    // The subclass parts are already destroyed here, so a virtual call from the group would reach
    // only this class's versions.
    commandGroup().removeCursorTarget(this);
}

bool GuiCursorTarget::isHovered() const
{
    return commandGroup().hoveredTarget() == this;
}

void GuiCursorTarget::enter()
{
    pImpl_->enterSound.play();
    cursorEntered();
}

void GuiCursorTarget::leave()
{
    pImpl_->leaveSound.play();
    cursorLeft();
}

bool GuiCursorTarget::processCursorKeyEvent(const DevKeyEvent& event)
{
    return pImpl_->cursorKeySound.playIfConsumed([&] { return doProcessCursorKeyEvent(event); });
}

bool GuiCursorTarget::processCursorCharEvent(const DevCharEvent& event)
{
    return pImpl_->cursorCharSound.playIfConsumed([&] { return doProcessCursorCharEvent(event); });
}

void GuiCursorTarget::setEnterSound(std::string_view sound)
{
    pImpl_->enterSound.set(sound);
}

void GuiCursorTarget::setLeaveSound(std::string_view sound)
{
    pImpl_->leaveSound.set(sound);
}

void GuiCursorTarget::setCursorKeySound(std::string_view sound)
{
    pImpl_->cursorKeySound.set(sound);
}

void GuiCursorTarget::setCursorCharSound(std::string_view sound)
{
    pImpl_->cursorCharSound.set(sound);
}

CtlCountedPtr<GuiToolTip> GuiCursorTarget::toolTip()
{
    return CtlCountedPtr<GuiToolTip>();
}

void GuiCursorTarget::disabledStateChanged(bool disabled)
{
    // When disabling, the group is told first, so the subclass hook runs after any leave this
    // causes. Enabling skips that step and goes straight to the hook.
    if (disabled)
        commandGroup().leaveDisabledHoveredTarget();
    cursorTargetDisabledStateChanged(disabled);
}
