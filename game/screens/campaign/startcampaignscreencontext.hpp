#pragma once
// VLGuiStartCampaignScreenContext: the first battle's region screen of a new campaign, the dialog
// "Start_Campaign_Screen". Enter writes the campaign's retry save once the battle is built and
// hands the campaign to VLGuiInGameContext; Cancel deletes the campaign and leads to the main menu.

#include "game/screens/campaign/regionpreviewcontext.hpp"

#include <iosfwd>

class VLGuiStartCampaignScreenContext : public VLGuiRegionPreviewContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiStartCampaignScreenContext(VLGuiCampaign* pCampaign);
    ~VLGuiStartCampaignScreenContext() override;

    string name() const override { return "VLGuiStartCampaignScreenContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiStartCampaignScreenContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;
};
