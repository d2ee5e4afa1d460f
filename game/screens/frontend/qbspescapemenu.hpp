#pragma once
// VLGuiQBSPEscapeMenu: the dialog "QBSP_Escape_Menu" over a paused single-player quick battle.
// Load Game 0, Return 1, Save Game 3, Options 4; Quit Game asks (string 10547) and finishes with 2
// on Yes, any other answer leaving the menu as it was.

#include "game/screens/frontend/escapemenuscreen.hpp"

#include <iosfwd>

class VLGuiQBSPEscapeMenu : public VLGuiEscapeMenuScreen
{
public:
    enum ExitCode
    {
        LOAD_GAME = 0,
        RETURN = 1,
        QUIT = 2,
        SAVE_GAME = 3,
        OPTIONS = 4
    };

    VLGuiQBSPEscapeMenu();
    ~VLGuiQBSPEscapeMenu() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPEscapeMenu& menu);
};
