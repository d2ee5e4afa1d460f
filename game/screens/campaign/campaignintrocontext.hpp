#pragma once
// VLGuiCampaignIntroContext: the film that opens a new campaign (dialog "Campaign_Intro_Screen").
// When it ends, a new campaign is read from the campaign file and VLGuiStartCampaignScreenContext
// shows its first region.

#include "game/screens/campaign/campaignfilmcontext.hpp"

#include <iosfwd>

class VLGuiCampaignIntroContext : public VLGuiCampaignFilmContext
{
public:
    VLGuiCampaignIntroContext();
    ~VLGuiCampaignIntroContext() override;

    string name() const override { return "VLGuiCampaignIntroContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignIntroContext& context);

protected:
    GuiContext* nextContext() override;
};
