#pragma once
// VLGuiZareOrvaneContext: the publisher's film, the second of the start-up (dialog
// "Zare_Orvane_Screen"). Any key or the left or right mouse button down ends it; then
// VLGuiZareContext.

#include "game/screens/frontend/filmcontext.hpp"

#include <iosfwd>

class VLGuiZareOrvaneContext : public VLGuiFilmContext
{
public:
    VLGuiZareOrvaneContext();
    ~VLGuiZareOrvaneContext() override;

    string name() const override { return "VLGuiZareOrvaneContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiZareOrvaneContext& context);

protected:
    bool stopRequested() override { return anyKeyOrButtonDown(); }
    GuiContext* nextContext() override;
};
