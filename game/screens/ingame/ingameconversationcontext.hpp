#pragma once
// VLGuiIngameConversationContext: a scripted conversation played inside a campaign battle. It
// takes the battle's pending conversation, hands it the level, the battle scene and the heads-up
// scene and starts it. Each frame it finishes once the conversation has; the escape key (the
// escape-menu request) cuts the conversation short instead of opening the menu; then the
// conversation and the battle run their frames, the clock never paused. The campaign battle's
// context follows, handed the campaign.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiConversationDescriptorI;

class VLGuiIngameConversationContext : public GuiUpdateResponder, public GuiContext
{
public:
    // Takes ownership of the campaign, whose battle has a pending conversation.
    explicit VLGuiIngameConversationContext(VLGuiCampaign* pCampaign);
    ~VLGuiIngameConversationContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    // Asked once, when finished: the campaign battle's context with the campaign.
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiIngameConversationContext"; }
    void update() override;

    // Null once handed on.
    VLGuiCampaign* campaignHeld() const { return pCampaign_.get(); }
    VLGuiCampaign& campaign() const { return *pCampaign_; }
    const VLGuiConversationDescriptorI& conversation() const { return *pConversation_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameConversationContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    std::unique_ptr<VLGuiConversationDescriptorI> pConversation_;
    bool finished_ = false;
};
