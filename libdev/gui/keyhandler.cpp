/*
 * Ties a control to the objects that must know it and wraps its virtual hooks in sounds and state
 * checks. The constructors register the handler with its navigator or compound and with its group,
 * and the destructor undoes this, so those objects can hold plain pointers. A focus request goes
 * up to the navigator or compound if there is one; focusGained and focusLost then run the sounds
 * and hooks. Input, execution and shortcut queries enter through the public calls and end in the
 * protected virtuals.
 */
#include "gui/keyhandler.hpp"

#include "gui/commandgroup.hpp"
#include "gui/compoundkeyhandler.hpp"
#include "gui/keyhandlernavigator.hpp"
#include "gui/optionalsound.hpp"

#include "devices/keyevent.hpp"

#include <optional>
#include <ostream>

class GuiKeyHandlerImpl
{
public:
    GuiKeyHandlerImpl(GuiCommandGroup* pGroup, GuiKeyHandlerNavigator* pNavigator, GuiCompoundKeyHandler* pParent)
        : pGroup(pGroup), pNavigator(pNavigator), pParent(pParent)
    {
    }

    GuiOptionalSound executeSound;
    GuiOptionalSound keySound;
    GuiOptionalSound charSound;
    GuiOptionalSound gainFocusSound;
    GuiOptionalSound loseFocusSound;
    // Dereferenced without a check from construction to destruction, so the group must be non-null
    // and outlive the handler.
    GuiCommandGroup* pGroup;
    // At most one of this and pParent is set; with both null the handler stands directly on its
    // group.
    GuiKeyHandlerNavigator* pNavigator;
    GuiCompoundKeyHandler* pParent;
    std::optional<DevKeyEvent> shortcut;
    bool disabled = false;
};

GuiKeyHandler::GuiKeyHandler(GuiCommandGroup* pGroup)
    : pImpl_(std::make_unique<GuiKeyHandlerImpl>(pGroup, nullptr, nullptr))
{
    pGroup->addKeyHandler(this);
}

GuiKeyHandler::GuiKeyHandler(GuiKeyHandlerNavigator* pNavigator)
    : pImpl_(std::make_unique<GuiKeyHandlerImpl>(&pNavigator->commandGroup(), pNavigator, nullptr))
{
    // Runs while only the GuiKeyHandler part exists: a keyHandlerAdded hook that asks the new
    // handler for its name() gets "GuiKeyHandler", not the derived name.
    pNavigator->addKeyHandler(this);
    pImpl_->pGroup->addKeyHandler(this);
}

GuiKeyHandler::GuiKeyHandler(GuiCompoundKeyHandler* pParent)
    : pImpl_(std::make_unique<GuiKeyHandlerImpl>(&pParent->commandGroup(), nullptr, pParent))
{
    pParent->addKeyHandler(this);
    pImpl_->pGroup->addKeyHandler(this);
}

GuiKeyHandler::~GuiKeyHandler()
{
    pImpl_->pGroup->removeKeyHandler(this);
    if (pImpl_->pNavigator)
        pImpl_->pNavigator->removeKeyHandler(this);
    if (pImpl_->pParent)
        pImpl_->pParent->removeKeyHandler(this);
}

GuiCommandGroup& GuiKeyHandler::commandGroup() const
{
    return *pImpl_->pGroup;
}

bool GuiKeyHandler::hasNavigator() const
{
    return pImpl_->pNavigator != nullptr;
}

GuiKeyHandlerNavigator* GuiKeyHandler::navigator() const
{
    return pImpl_->pNavigator;
}

void GuiKeyHandler::clearNavigator()
{
    // Drops the back pointer only. The caller must already have taken the handler out of the
    // navigator's list, as the navigator's destructor does; otherwise this handler's own
    // destructor would skip that step and leave a dangling pointer there.
    pImpl_->pNavigator = nullptr;
}

bool GuiKeyHandler::hasCompoundParent() const
{
    return pImpl_->pParent != nullptr;
}

GuiCompoundKeyHandler* GuiKeyHandler::compoundParent() const
{
    return pImpl_->pParent;
}

void GuiKeyHandler::gainFocus()
{
    if (pImpl_->pNavigator)
    {
        // The navigator plays the sounds and runs the hooks.
        pImpl_->pNavigator->setFocusedKeyHandler(this);
        return;
    }
    if (pImpl_->pParent)
    {
        pImpl_->pParent->gainFocus();
        return;
    }
    pImpl_->pGroup->setFocusedKeyHandler(this);
    focusGained();
}

bool GuiKeyHandler::hasFocus() const
{
    if (const GuiKeyHandlerNavigator* pNavigator = pImpl_->pNavigator)
        return pNavigator->hasFocusedKeyHandler() && pNavigator->hasFocus() && pNavigator->focusedKeyHandler() == this;
    if (pImpl_->pParent)
        return pImpl_->pParent->hasFocus();
    const GuiCommandGroup& group = *pImpl_->pGroup;
    return group.hasFocusedKeyHandler() && group.isActive() && group.focusedKeyHandler() == this;
}

void GuiKeyHandler::focusGained()
{
    pImpl_->gainFocusSound.play();
    gainedFocus();
}

void GuiKeyHandler::focusLost()
{
    pImpl_->loseFocusSound.play();
    lostFocus();
}

bool GuiKeyHandler::isDisabled() const
{
    // A navigator's state does not count: a handler on a disabled navigator still reports itself
    // enabled.
    return pImpl_->disabled || (pImpl_->pParent && pImpl_->pParent->isDisabled());
}

bool GuiKeyHandler::isDisabledItself() const
{
    return pImpl_->disabled;
}

void GuiKeyHandler::setDisabled(bool disabled)
{
    // Compares effective states, not flags: under a disabled compound, setting the own flag from
    // false to true gives true before and after, so the hook stays silent.
    const bool before = isDisabled();
    pImpl_->disabled = disabled;
    const bool after = isDisabled();
    if (before != after)
        disabledStateChanged(after);
}

void GuiKeyHandler::setShortcutKey(const DevKeyEvent& key)
{
    pImpl_->shortcut = key;
}

bool GuiKeyHandler::isShortcut(const DevKeyEvent& event) const
{
    if (pImpl_->shortcut && *pImpl_->shortcut == event)
        return true;
    return isShortcutKey(event);
}

void GuiKeyHandler::execute()
{
    // The sound goes first because doExecute may delete the handler; nothing of it is touched
    // afterwards.
    pImpl_->executeSound.play();
    doExecute();
}

bool GuiKeyHandler::processKeyEvent(const DevKeyEvent& event)
{
    return pImpl_->keySound.playIfConsumed([&] { return doProcessKeyEvent(event); });
}

bool GuiKeyHandler::processCharEvent(const DevCharEvent& event)
{
    return pImpl_->charSound.playIfConsumed([&] { return doProcessCharEvent(event); });
}

void GuiKeyHandler::setExecuteSound(std::string_view sound)
{
    pImpl_->executeSound.set(sound);
}

void GuiKeyHandler::setKeySound(std::string_view sound)
{
    pImpl_->keySound.set(sound);
}

void GuiKeyHandler::setCharSound(std::string_view sound)
{
    pImpl_->charSound.set(sound);
}

void GuiKeyHandler::setGainFocusSound(std::string_view sound)
{
    pImpl_->gainFocusSound.set(sound);
}

void GuiKeyHandler::setLoseFocusSound(std::string_view sound)
{
    pImpl_->loseFocusSound.set(sound);
}

std::ostream& operator<<(std::ostream& out, const GuiKeyHandler& handler)
{
    return out << handler.name() << (handler.isDisabled() ? " disabled" : "") << (handler.hasFocus() ? " focused" : "")
               << (handler.hasNavigator() ? " on a navigator" : "")
               << (handler.hasCompoundParent() ? " in a compound" : "");
}
