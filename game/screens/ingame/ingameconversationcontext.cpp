#include "game/screens/ingame/ingameconversationcontext.hpp"

#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include <cassert>

VLGuiIngameConversationContext::VLGuiIngameConversationContext(VLGuiCampaign* pCampaign)
    : pCampaign_(pCampaign)
{
    assert(pCampaign_ && pCampaign_->hasIngame());
    pConversation_.reset(pCampaign_->ingame()->takePendingConversation());
}

// The conversation watches actors of the battle: it goes first.
VLGuiIngameConversationContext::~VLGuiIngameConversationContext()
{
    pConversation_.reset();
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameConversationContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiIngameConversationContext");
    return out;
}
