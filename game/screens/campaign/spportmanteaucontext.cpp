/*
 * Runs the portmanteau screen over a campaign and chooses the following context from its exit
 * code. Whether the campaign has a battle decides both the screen's buttons and where "Proceed"
 * leads. The constructor hides a running battle, and createNextContext shows it again before
 * handing the campaign over.
 */
#include "game/screens/campaign/spportmanteaucontext.hpp"

#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "world/scene.hpp"

#include <ostream>

void vlGuiShowBattle(VLGuiCampaign& campaign, bool shown)
{
    // Without a battle there is no scaffold or overlay to switch, so callers need not test first.
    if (!campaign.hasIngame())
        return;
    VLGuiIngame& battle = *campaign.ingame();
    battle.ingameScaffold().viewport().renderEnabled(shown);
    battle.setOverlayVisible(shown);
}

VLGuiSPPortmanteauContext::VLGuiSPPortmanteauContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign)
{
    int options = VLGuiPortmanteau::PORTMANTEAU_REALM_MAP_BUTTON;
    if (pCampaign_->hasIngame())
    {
        vlGuiShowBattle(*pCampaign_, false);
        options = 0;
    }
    VLLogCharacterData& character = pCampaign_->castOfCharacters().pcCharacter();
    pScreen_ = std::make_unique<VLGuiPortmanteau>(character.maxMana(), character.portmanteau(), options);
}

VLGuiSPPortmanteauContext::~VLGuiSPPortmanteauContext() = default;

void VLGuiSPPortmanteauContext::update()
{
    if (!finished_ && pScreen_ && pScreen_->isFinished())
        finished_ = true;
}

GuiContext* VLGuiSPPortmanteauContext::createNextContext()
{
    // The screen is deleted by the first call, so a second call ends here and returns null.
    if (!pScreen_)
        return nullptr;
    // The code has to be read before the reset below destroys the screen.
    exitCode_ = pScreen_->exitCode();
    pScreen_.reset();
    if (exitCode_ == VLGuiPortmanteau::PROCEED && pCampaign_->hasIngame())
    {
        vlGuiShowBattle(*pCampaign_, true);
        // release() gives the campaign to the new context, after which campaign() returns null.
        return new VLGuiInGameContext(pCampaign_.release());
    }
    if (exitCode_ == VLGuiPortmanteau::REALM_MAP && VLGuiRealmMapContext::canShow(*pCampaign_))
        return new VLGuiRealmMapContext(pCampaign_.release());
    // The region screen (exit 5 between battles) comes with its own work.
    return nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiSPPortmanteauContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
