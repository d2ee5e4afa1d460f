/*
 * Plays the opening film and then hands a new campaign to the start screen.
 */
#include "game/screens/campaign/campaignintrocontext.hpp"

#include "game/screens/campaign/startcampaignscreencontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiCampaignIntroContext::VLGuiCampaignIntroContext() : VLGuiCampaignFilmContext("Campaign_Intro_Screen") {}

VLGuiCampaignIntroContext::~VLGuiCampaignIntroContext() = default;

GuiContext* VLGuiCampaignIntroContext::nextContext()
{
    // The campaign is created only now, after the film, and passed straight on; this context never
    // holds one.
    return new VLGuiStartCampaignScreenContext(VLGuiCampaign::newCampaign());
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignIntroContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignIntroContext");
    return out;
}
