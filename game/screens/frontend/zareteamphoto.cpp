#include "game/screens/frontend/zareteamphoto.hpp"

#include "game/screens/frontend/mainmenucontext.hpp"

#include "devices/keyboard.hpp"

VLGuiZareTeamPhoto::VLGuiZareTeamPhoto() : VLGuiFilmContext("Zare_Team_Photo") {}

VLGuiZareTeamPhoto::~VLGuiZareTeamPhoto() = default;

bool VLGuiZareTeamPhoto::stopRequested()
{
    DevKeyboard& keyboard = DevKeyboard::instance();
    // Both keys are asked every frame, so that neither reports a change it saw long ago.
    const bool space = keyboard.deltaKeyCodeOfChar(' ') != DevKeyboard::UNCHANGED;
    const bool escape = keyboard.deltaKeyCodeOfChar(27) != DevKeyboard::UNCHANGED;
    return space || escape || mouseButtonDown();
}

GuiContext* VLGuiZareTeamPhoto::nextContext()
{
    return new VLGuiMainMenuContext();
}

std::ostream& operator<<(std::ostream& out, const VLGuiZareTeamPhoto&)
{
    vlGuiWriteBareDebug(out, "VLGuiZareTeamPhoto");
    return out;
}
