#pragma once
// VLGuiIngameScrollDisplayContext: the scroll that a campaign battle's script shows over the paused
// battle (the dialog "Scroll_Display_Menu"). It takes the scroll's file from the campaign's battle,
// which forgets the request, and once the player has dismissed the scroll hands the campaign to a
// new VLGuiInGameContext, which lets the battle run on.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiCampaign;
class VLGuiIngameScrollDisplay;

class VLGuiIngameScrollDisplayContext : public GuiContext, public GuiUpdateResponder
{
public:
    // Takes ownership of the campaign, which holds a battle; the delay runs on real time.
    explicit VLGuiIngameScrollDisplayContext(VLGuiCampaign* pCampaign);
    // The delay runs on the given clock, which outlives the context (tests).
    VLGuiIngameScrollDisplayContext(VLGuiCampaign* pCampaign, const DevTime& clock);
    ~VLGuiIngameScrollDisplayContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiIngameScrollDisplayContext"; }
    void update() override;

    VLGuiCampaign& campaign() const { return *pCampaign_; }
    // Null once createNextContext has deleted it.
    const VLGuiIngameScrollDisplay* screen() const { return pScreen_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameScrollDisplayContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    std::unique_ptr<VLGuiIngameScrollDisplay> pScreen_;
    bool finished_ = false;
};
