#pragma once
// VLGuiCampaignEnterRegionScreenContext: the region screen before every later campaign battle, the
// dialog "Enter_Region_Screen". Opening it writes the campaign's retry save. Enter hands the
// campaign with its battle to VLGuiInGameContext; Cancel goes back to the campaign's portmanteau
// when the campaign has one, else to the realm map.

#include "game/screens/campaign/regionpreviewcontext.hpp"

#include <iosfwd>

class VLGuiCampaignEnterRegionScreenContext : public VLGuiRegionPreviewContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignEnterRegionScreenContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignEnterRegionScreenContext() override;

    string name() const override { return "VLGuiCampaignEnterRegionScreenContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEnterRegionScreenContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;
};
