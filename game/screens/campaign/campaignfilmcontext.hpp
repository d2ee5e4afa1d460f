#pragma once
// VLGuiCampaignFilmContext: what the campaign's two films add to a film context. Built, it sets the
// film up without drawing a frame and stops the music, so that the film's sound plays alone;
// destroyed, it starts the menu music again (the next screen is already built by then). Any key or
// the left or right mouse button down ends the film.

#include "game/screens/frontend/filmcontext.hpp"

#include <string_view>

class VLGuiCampaignFilmContext : public VLGuiFilmContext
{
public:
    ~VLGuiCampaignFilmContext() override;

protected:
    explicit VLGuiCampaignFilmContext(std::string_view dialogName);

    bool stopRequested() override { return anyKeyOrButtonDown(); }
};
