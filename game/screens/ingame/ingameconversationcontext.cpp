/*
 * Plays a scripted conversation over a running battle and then returns to the battle's own
 * context. The constructor takes the conversation from the battle and starts it, update steps the
 * conversation and then the battle, and createNextContext passes the campaign on.
 */
#include "game/screens/ingame/ingameconversationcontext.hpp"

#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/logic/scenario/gamedata.hpp"

#include <cassert>

VLGuiIngameConversationContext::VLGuiIngameConversationContext(VLGuiCampaign* pCampaign)
    : pCampaign_(pCampaign)
{
    assert(pCampaign_ && pCampaign_->hasIngame());
    VLGuiIngame& battle = *pCampaign_->ingame();
    pConversation_.reset(battle.takePendingConversation());
    // With nothing pending the context is finished from the start, and conversation() has no
    // object to refer to.
    if (!pConversation_)
    {
        finished_ = true;
        return;
    }
    pConversation_->setLevel(battle.gameData().level());
    pConversation_->setBattleScene(&battle.ingameScaffold().viewport());
    // A battle without an overlay gives the conversation a null scene.
    pConversation_->setOverlayScene(battle.overlay() ? battle.overlay()->scaffold().root().scene() : nullptr);
    pConversation_->start(battle);
}

// The conversation watches actors of the battle: it goes first.
VLGuiIngameConversationContext::~VLGuiIngameConversationContext()
{
    pConversation_.reset();
}

void VLGuiIngameConversationContext::update()
{
    if (!pCampaign_)
        return;
    VLGuiIngame& battle = *pCampaign_->ingame();
    if (pConversation_)
    {
        // Tested before the conversation's update, so one that ends during this frame is noticed
        // in the next.
        if (!finished_ && pConversation_->finished())
            finished_ = true;
        if (battle.escapeMenuRequested())
        {
            // This only asks for the end: the context still waits until the conversation reports
            // that it has finished.
            pConversation_->setTerminating(true);
            battle.requestEscapeMenu(false);
        }
        pConversation_->update();
    }
    battle.update();
}

GuiContext* VLGuiIngameConversationContext::createNextContext()
{
    // Destroyed while the battle whose actors it watches still exists.
    pConversation_.reset();
    return new VLGuiInGameContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameConversationContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiIngameConversationContext");
    return out;
}
