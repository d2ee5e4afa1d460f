#pragma once
// VLGuiIngameConversationContext: a scripted conversation played inside a campaign battle. It
// takes the battle's pending conversation and holds it with the campaign; for now it stays
// current, and its playing comes with the conversation player.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiConversationDescriptorI;

class VLGuiIngameConversationContext : public GuiContext
{
public:
    // Takes ownership of the campaign, whose battle has a pending conversation.
    explicit VLGuiIngameConversationContext(VLGuiCampaign* pCampaign);
    ~VLGuiIngameConversationContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiIngameConversationContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }
    const VLGuiConversationDescriptorI& conversation() const { return *pConversation_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameConversationContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    std::unique_ptr<VLGuiConversationDescriptorI> pConversation_;
};
