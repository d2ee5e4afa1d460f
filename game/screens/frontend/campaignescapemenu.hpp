#pragma once
// VLGuiCampaignEscapeMenu: the campaign's escape menu, "Campaign_Escape_Menu" over a paused battle
// or "Campaign_Options_Menu" between battles. Load Game 0, Retry 1, Return 2, Save Game 4,
// Options 5; Quit Game asks (string 10545) and finishes with 3 on Yes, any other answer leaving
// the menu as it was. Retry is there only when the dialog has it, and disabled unless the
// campaign's retry descriptor has a time point and names an existing file. Return goes back into
// the battle; between battles to the realm map, disabled for a campaign without state or realms.

#include "game/screens/frontend/escapemenuscreen.hpp"

#include <iosfwd>

class VLGuiCampaign;

class VLGuiCampaignEscapeMenu : public VLGuiEscapeMenuScreen
{
public:
    enum ExitCode
    {
        LOAD_GAME = 0,
        RETRY = 1,
        RETURN = 2,
        QUIT = 3,
        SAVE_GAME = 4,
        OPTIONS = 5
    };

    // The campaign's battle decides the dialog; the campaign is the context's.
    explicit VLGuiCampaignEscapeMenu(const VLGuiCampaign& campaign);
    ~VLGuiCampaignEscapeMenu() override;

    // Null when the dialog has none.
    const VLGuiAnimatedPushButton* retryButton() const { return pRetryButton_; }
    const VLGuiAnimatedPushButton& returnButton() const { return *pReturnButton_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEscapeMenu& menu);

private:
    VLGuiAnimatedPushButton* pRetryButton_ = nullptr;
    VLGuiAnimatedPushButton* pReturnButton_;
};
