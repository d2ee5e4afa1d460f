/*
 * Silences the music for the lifetime of a campaign film and passes the derived context's dialog
 * name on to the film base class. Both music calls are skipped when there is no music player.
 */
#include "game/screens/campaign/campaignfilmcontext.hpp"

#include "game/screens/core/guimanager.hpp"

namespace
{
constexpr bool RENDER_FIRST_FRAME = false;
} // namespace

VLGuiCampaignFilmContext::VLGuiCampaignFilmContext(std::string_view dialogName)
    : VLGuiFilmContext(dialogName, RENDER_FIRST_FRAME)
{
    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
        manager.stopMusic();
}

VLGuiCampaignFilmContext::~VLGuiCampaignFilmContext()
{
    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
        manager.playMenuMusic();
}
