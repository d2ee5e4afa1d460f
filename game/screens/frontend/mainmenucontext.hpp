#pragma once
// VLGuiMainMenuContext: the context of the main menu. Built anew each time the menu is entered, it
// builds the menu and asks the GUI manager for the menu music when there is a music player. Next,
// by the menu's exit code: 0 the new campaign's introduction, 1 the campaign select menu, 2 the
// shutdown context, 3 the quick battle menu, 4 the option tab last chosen, 5 the load menu, 6 the
// photo film.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>

class VLGuiMainMenuContext : public VLGuiMenuContext
{
public:
    VLGuiMainMenuContext();
    ~VLGuiMainMenuContext() override;

    string name() const override { return "VLGuiMainMenuContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMainMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;
};
