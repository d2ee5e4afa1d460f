#include "game/screens/frontend/zareteamphoto.hpp"

#include "game/screens/frontend/mainmenucontext.hpp"

#include "devices/keyboard.hpp"

namespace
{
// Whether Space or Escape changed since the last time they were asked; both are asked each time.
bool spaceOrEscapeChanged()
{
    DevKeyboard& keyboard = DevKeyboard::instance();
    const bool space = keyboard.deltaKeyCodeOfChar(' ') != DevKeyboard::UNCHANGED;
    const bool escape = keyboard.deltaKeyCodeOfChar(27) != DevKeyboard::UNCHANGED;
    return space || escape;
}
} // namespace

VLGuiZareTeamPhoto::VLGuiZareTeamPhoto() : VLGuiFilmContext("Zare_Team_Photo")
{
    // A change from before the film (Space let go on the menu after the last photo) is no stop.
    spaceOrEscapeChanged();
}

VLGuiZareTeamPhoto::~VLGuiZareTeamPhoto() = default;

bool VLGuiZareTeamPhoto::stopRequested()
{
    return spaceOrEscapeChanged() || mouseButtonDown();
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
