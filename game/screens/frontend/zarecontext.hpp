#pragma once
// VLGuiZareContext: the intro film, the last of the start-up (dialog "Zare_Screen"). Any key or the
// left or right mouse button down ends it; then VLGuiMainMenuContext.

#include "game/screens/frontend/filmcontext.hpp"

#include <iosfwd>

class VLGuiZareContext : public VLGuiFilmContext
{
public:
    VLGuiZareContext();
    ~VLGuiZareContext() override;

    string name() const override { return "VLGuiZareContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiZareContext& context);

protected:
    bool stopRequested() override { return anyKeyOrButtonDown(); }
    GuiContext* nextContext() override;
};
