/*
 * Turns key events into clicks for push buttons through two checks. isShortcutKey tests an event
 * against the button's own translator command and, for the default button, against the activation
 * key; unhandledButtonKeyEvent tests the activation key alone. The default state is not stored in
 * the button: GuiDefaultButtonManager holds it per command group, so setDefault, isDefault and the
 * destructor all go through it.
 */
#include "gui/pushbutton.hpp"

#include "gui/defaultbuttonmanager.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

namespace
{
// Looked up on every use; none reads as "not translated".
bool isActivationKey(const DevKeyEvent& event)
{
    constexpr std::int32_t ACTIVATE = 1;
    const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("GuiPushButton");
    std::int32_t command = 0;
    return pTranslator && pTranslator->translate(event, &command) && command == ACTIVATE;
}
} // namespace

GuiPushButton::GuiPushButton(GuiCommandGroup* pGroup) : GuiButton(pGroup) {}

GuiPushButton::GuiPushButton(GuiKeyHandlerNavigator* pNavigator) : GuiButton(pNavigator) {}

GuiPushButton::GuiPushButton(GuiCompoundKeyHandler* pParent) : GuiButton(pParent) {}

GuiPushButton::~GuiPushButton()
{
    // Without the check, destroying any other button of the group would clear a default that is
    // not its own.
    if (isDefault())
        GuiDefaultButtonManager::instance().clearDefaultButton(&commandGroup());
}

void GuiPushButton::setShortcutCommand(const GuiTranslator* pTranslator, std::int32_t commandId)
{
    // Only the pointer is kept, so the translator must outlive the button or be cleared first.
    pShortcutTranslator_ = pTranslator;
    shortcutCommandId_ = commandId;
}

bool GuiPushButton::hasShortcutCommand() const
{
    return pShortcutTranslator_ != nullptr;
}

void GuiPushButton::clearShortcutCommand()
{
    // The null translator alone switches the shortcut off; the old command id stays but is no
    // longer compared.
    pShortcutTranslator_ = nullptr;
}

void GuiPushButton::setDefault(bool makeDefault)
{
    // Also keeps setDefault(false) on a non-default button from clearing another button's default.
    if (makeDefault == isDefault())
        return;
    GuiDefaultButtonManager& manager = GuiDefaultButtonManager::instance();
    if (makeDefault)
        manager.setDefaultButton(&commandGroup(), this);
    else
        manager.clearDefaultButton(&commandGroup());
}

bool GuiPushButton::isDefault() const
{
    return GuiDefaultButtonManager::instance().defaultButton(&commandGroup()) == this;
}

bool GuiPushButton::isShortcutKey(const DevKeyEvent& event) const
{
    std::int32_t command = 0;
    if (pShortcutTranslator_ && pShortcutTranslator_->translate(event, &command) && command == shortcutCommandId_)
        return true;
    return isDefault() && isActivationKey(event);
}

bool GuiPushButton::unhandledButtonKeyEvent(const DevKeyEvent& event)
{
    if (!isActivationKey(event))
        return unhandledPushButtonKeyEvent(event);
    clicked();
    return true;
}
