#pragma once
// VLGuiCampaignBattleLostMenuContext: the campaign's battle-lost menu, shown when a campaign battle
// ended in defeat, over the campaign it owns; it starts the defeat music when the game GUI has a
// music player. Exits of the screen: Main Menu (0) deletes the campaign, its retry save with it,
// and goes to the main menu; Retry (1) takes the retry descriptor out of the campaign and hands
// both to the loading screen, which loads the retry save and deletes the campaign only once that
// has loaded; Load Game (2) goes to the load menu with the campaign, whose Cancel comes back here.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiCampaignBattleLostMenu;

class VLGuiCampaignBattleLostMenuContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignBattleLostMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignBattleLostMenuContext() override;

    string name() const override { return "VLGuiCampaignBattleLostMenuContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null once createNextContext has deleted it.
    const VLGuiCampaignBattleLostMenu* menu() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleLostMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
