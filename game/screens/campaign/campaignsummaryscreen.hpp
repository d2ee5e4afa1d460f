#pragma once
// VLGuiCampaignSummaryScreen: the end of a completed campaign, the dialog "Campaign_Summary_Screen":
// the title (string 10296), the player character's portrait (the healthy texture of its wizard
// class, a ring of the race the score sheet records for its name, the class's name on a frame),
// the final score (string 10298) and the score sheet's conclusion text when it has one.
// "Main_Menu_Button" finishes it.
//
// The score: the player character and then each party member, each race counted once, for the
// first character of it visited that has both a recorded race and a score under its name; it adds
// that score's gross.

#include "game/screens/frontend/menuscreen.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiPortraitModel;
class VLGuiRingModel;

class VLGuiCampaignSummaryScreen : public VLGuiMenuScreen
{
public:
    // The campaign stays the caller's.
    explicit VLGuiCampaignSummaryScreen(const VLGuiCampaign& campaign);
    ~VLGuiCampaignSummaryScreen() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    const VLGuiDialogText& scoreText() const { return *pScoreText_; }
    // Null without a conclusion text.
    const VLGuiDialogText* summaryText() const { return pSummaryText_; }
    // Null without a player character.
    const VLGuiDialogText* classText() const { return pClassText_; }

    static std::int64_t finalScore(const VLGuiCampaign& campaign);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSummaryScreen& screen);

private:
    void buildPortrait(const VLGuiCampaign& campaign);

    VLGuiAnimatedPushButton* pMainMenuButton_;
    std::unique_ptr<VLGuiPortraitModel> pPortrait_;
    std::unique_ptr<VLGuiRingModel> pRing_;
    VLGuiDialogText* pClassText_ = nullptr;
    VLGuiDialogText* pScoreText_ = nullptr;
    VLGuiDialogText* pSummaryText_ = nullptr;
};
