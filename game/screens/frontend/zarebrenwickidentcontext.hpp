#pragma once
// VLGuiZareBrenwickIdentContext: the studio's ident, the first film of the start-up (dialog
// "Zare_Brenwick_Ident_Screen"). Any key or the left or right mouse button down ends it; then
// VLGuiZareOrvaneContext.

#include "game/screens/frontend/filmcontext.hpp"

#include <iosfwd>

class VLGuiZareBrenwickIdentContext : public VLGuiFilmContext
{
public:
    VLGuiZareBrenwickIdentContext();
    ~VLGuiZareBrenwickIdentContext() override;

    string name() const override { return "VLGuiZareBrenwickIdentContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiZareBrenwickIdentContext& context);

protected:
    bool stopRequested() override { return anyKeyOrButtonDown(); }
    GuiContext* nextContext() override;
};
