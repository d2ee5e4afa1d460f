#pragma once
// VLGuiCampaignBattleWonMenuContext: the campaign's battle-won menu, shown when a campaign battle
// ended without defeat and the campaign goes on, over the campaign it owns; it starts the menu
// music when the game GUI has a music player. Once Continue has booked the experience: with the
// campaign variable "WantsToSpendXPS" set, the character screen with the experience counted up
// (its transfer raised); otherwise the realm map.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiCampaignBattleWonMenu;

class VLGuiCampaignBattleWonMenuContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignBattleWonMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignBattleWonMenuContext() override;

    string name() const override { return "VLGuiCampaignBattleWonMenuContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null once createNextContext has deleted it.
    const VLGuiCampaignBattleWonMenu* menu() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleWonMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
