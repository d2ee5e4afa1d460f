#pragma once
// VLGuiLoadSavedGameMenuContext: the context of the load menu, opened from the main menu (origin
// 0, no campaign), the campaign escape menu (1) or the quick battle escape menu (2), each with its
// campaign. Cancelled, the campaign goes back where it came from; a save chosen, the loading screen
// takes the save's time point, the origin and the campaign, which it deletes only once the save
// has loaded.

#include "game/screens/frontend/menucontext.hpp"

#include "game/screens/core/timepoint.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiLoadSavedGameMenu;

class VLGuiLoadSavedGameMenuContext : public VLGuiMenuContext
{
public:
    enum Origin
    {
        MAIN_MENU = 0,
        CAMPAIGN_ESCAPE_MENU = 1,
        QBSP_ESCAPE_MENU = 2,
        BATTLE_LOST_MENU = 3
    };

    explicit VLGuiLoadSavedGameMenuContext(int origin);
    // Takes ownership of the campaign.
    VLGuiLoadSavedGameMenuContext(int origin, VLGuiCampaign* pCampaign);
    ~VLGuiLoadSavedGameMenuContext() override;

    string name() const override { return "VLGuiLoadSavedGameMenuContext"; }

    int origin() const { return origin_; }
    // Null without one, or once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null once createNextContext has deleted it.
    const VLGuiLoadSavedGameMenu* menu() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiLoadSavedGameMenuContext& context);

protected:
    void takeFromScreen(const VLGuiMenuScreen& screen) override;
    GuiContext* nextContext(int exitCode) override;

private:
    int origin_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    VLGuiTimePoint chosen_;
};
