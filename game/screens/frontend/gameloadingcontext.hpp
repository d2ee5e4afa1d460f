#pragma once
// VLGuiGameLoadingContext: the screen that loads a saved game (the save of a time point; an unset
// time point loads the quick save) and continues it. A load that fails must leave the player
// where they were, so it is also handed the campaign it came from (none from the front end),
// which is deleted only once the load has succeeded. For now it holds the time point and the
// campaign and stays current; its screen and the load come with it.

#include "game/screens/core/timepoint.hpp"

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiGameLoadingContext : public GuiContext
{
public:
    // Takes ownership of the campaign, which may be null.
    VLGuiGameLoadingContext(const VLGuiTimePoint& timePoint, VLGuiCampaign* pCampaign);
    ~VLGuiGameLoadingContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiGameLoadingContext"; }

    const VLGuiTimePoint& timePoint() const { return timePoint_; }
    // Null when it came from no campaign.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameLoadingContext& context);

private:
    VLGuiTimePoint timePoint_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
