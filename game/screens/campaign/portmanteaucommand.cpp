/*
 * Turns a key event into a portmanteau command by way of a keyboard translator.
 */
#include "game/screens/campaign/portmanteaucommand.hpp"

#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include <cstdint>

int vlGuiPortmanteauCommand(const DevKeyEvent& event)
{
    // A null result is kept too, so if the first call finds no translator, later calls give no
    // command.
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("Portmanteau");
    std::int32_t command = PORTMANTEAU_NO_COMMAND;
    if (!pTranslator || !pTranslator->translate(event, &command))
        return PORTMANTEAU_NO_COMMAND;
    return command;
}
