#pragma once
// VLGuiZareTeamPhoto: the photo film of the main menu (dialog "Zare_Team_Photo"), reached with
// Shift, Ctrl and Alt held, which do not end it: a press or release of Space or Escape while it
// plays, or the left or right mouse button down, does. Then the main menu again.

#include "game/screens/frontend/filmcontext.hpp"

#include <iosfwd>

class VLGuiZareTeamPhoto : public VLGuiFilmContext
{
public:
    VLGuiZareTeamPhoto();
    ~VLGuiZareTeamPhoto() override;

    string name() const override { return "VLGuiZareTeamPhoto"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiZareTeamPhoto& context);

protected:
    bool stopRequested() override;
    GuiContext* nextContext() override;
};
