#pragma once
// VLGuiCampaignSelectMenuContext: the campaign select menu's context. Cancel leads back to the main
// menu. A chosen campaign file starts a campaign straight on its realm map: read from the file,
// given a fresh single-player game data, "WantsToSpendXPS" 1 when its experience pot holds
// points (else 0), "WantsAutoSave" 0, and the character screen asked to count the pot's
// transfer when it next opens.

#include "game/screens/frontend/menucontext.hpp"

#include "system/pathname.hpp"

#include <iosfwd>

class VLGuiCampaign;

class VLGuiCampaignSelectMenuContext : public VLGuiMenuContext
{
public:
    VLGuiCampaignSelectMenuContext();
    ~VLGuiCampaignSelectMenuContext() override;

    string name() const override { return "VLGuiCampaignSelectMenuContext"; }

    // The campaign of the file, set up to start on its realm map; the caller owns it.
    static VLGuiCampaign* startCampaign(const SysPathName& campaignFile);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSelectMenuContext& context);

protected:
    void takeFromScreen(const VLGuiMenuScreen& screen) override;
    GuiContext* nextContext(int exitCode) override;

private:
    SysPathName chosen_;
};
