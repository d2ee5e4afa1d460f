#include "game/screens/frontend/gameloadingcontext.hpp"

#include "game/screens/campaign/campaignbattlelostmenucontext.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/loadingscreen.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/progresshoop.hpp"
#include "game/screens/frontend/qbspescapemenucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/battlepause.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"

#include "game/logic/scenario/gamedata.hpp"

#include "gui/resourcestring.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "simulation/simtime.hpp"

#include <string>

namespace
{
constexpr std::uint32_t UNREADABLE = 10134;

// The context that continues a campaign: the battle context of a campaign's battle or of a quick
// battle; the realm map between battles brings its own.
GuiContext* continuation(VLGuiCampaign* pCampaign)
{
    if (pCampaign->hasIngame())
    {
        if (pCampaign->gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME)
            return new VLGuiInGameContext(pCampaign);
        return new VLGuiQBSPInGameContext(pCampaign);
    }
    if (VLGuiRealmMapContext::canShow(*pCampaign))
        return new VLGuiRealmMapContext(pCampaign);
    delete pCampaign;
    return nullptr;
}
} // namespace

VLGuiGameLoadingContext::VLGuiGameLoadingContext(const VLGuiTimePoint& timePoint, VLGuiCampaign* pCampaign,
                                                 Origin origin)
    : origin_(origin), pCampaign_(pCampaign)
{
    load(timePoint);
}

VLGuiGameLoadingContext::VLGuiGameLoadingContext(const VLGuiCampaignDescriptor& retry, VLGuiCampaign* pCampaign)
    : origin_(RETRY), retry_(retry), pCampaign_(pCampaign)
{
    load(retry.timePoint());
}

VLGuiGameLoadingContext::~VLGuiGameLoadingContext()
{
    pPopup_.reset();
    pScaffold_.reset();
}

std::unique_ptr<VLGuiCampaign> VLGuiGameLoadingContext::read(const VLGuiTimePoint& timePoint)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    if (origin_ == RETRY && !timePoint.isSet())
        return nullptr;
    const VLGuiCampaignDescriptor* pSave = store.saveToLoad(timePoint, origin_ == RETRY);
    bool battleInProgress = false;
    if (!pSave || !store.readsHeader(*pSave, &battleInProgress))
        return nullptr;
    const VLGuiCampaignDescriptor save = *pSave;
    if (!battleInProgress || !pCampaign_ || !pCampaign_->hasIngame())
        return store.loadSave(save);

    // The logic world holds one battle: the running one makes way for the saved one, kept in
    // memory as its save would hold it, and comes back from there when the save cannot be read.
    std::string kept;
    if (!store.keep(*pCampaign_, &kept))
        return nullptr;
    // Its retry save stays on disk until the load has succeeded.
    const VLGuiCampaignDescriptor retry = pCampaign_->descriptor();
    // A battle paused behind a menu stands again once back, at the time it stood at: the read
    // makes a running clock, and the battle's teardown lets the real-time source run on.
    SimTime& clock = SimManager::instance().simTime();
    const bool clockPaused = clock.isPaused();
    const double stoodAt = clock.time();
    const bool realTimePaused = pausableRealTimeSource().isPaused();
    pCampaign_.reset();
    std::unique_ptr<VLGuiCampaign> pLoaded = store.loadSave(save);
    if (pLoaded)
    {
        if (retry.timePoint().isSet() && retry.fileExists())
            store.deleteRetry(retry.timePoint());
        return pLoaded;
    }
    pCampaign_ = store.readKept(kept);
    // Should it not read back, its retry save goes as its deletion would have taken it.
    if (!pCampaign_ && retry.timePoint().isSet() && retry.fileExists())
        store.deleteRetry(retry.timePoint());
    if (pCampaign_ && pCampaign_->hasIngame() && clockPaused)
    {
        vlGuiPauseBattle(*pCampaign_->ingame(), true, realTimePaused ? &pausableRealTimeSource() : nullptr);
        clock.time(stoodAt);
    }
    return nullptr;
}

void VLGuiGameLoadingContext::load(const VLGuiTimePoint& timePoint)
{
    VLGuiLoadingScreenParts parts = vlGuiBuildLoadingScreen(vlGuiSavedGameLoadingDialog);
    pScaffold_ = std::move(parts.pScaffold);
    {
        // The indicator takes the hoop; it reports without polling the window's messages.
        constexpr bool noPolling = true;
        VLGuiLoadingProgressIndicator indicator(parts.pHoop.release(), noPolling);
        indicator.pushLimits(0.0f, 1.0f);
        indicator.report(0.0f, 1.0f);
        VLGuiManager::instance().renderFrame();
        pLoaded_ = read(timePoint);
        indicator.popLimits();
    }

    if (pLoaded_)
    {
        // The campaign left behind goes only now: a failed load keeps it.
        pCampaign_.reset();
        if (origin_ == RETRY)
        {
            VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
            store.deleteRetry(timePoint);
            store.saveRetryPoint(*pLoaded_);
        }
        finished_ = true;
        return;
    }

    // With no battle to show behind the message, the loading screen's backdrop stays, its text gone.
    VLGuiIngame* pBattle = pCampaign_ && pCampaign_->hasIngame() ? pCampaign_->ingame() : nullptr;
    if (pBattle)
    {
        pScaffold_.reset();
        // A battle read back in place of the one that made way is not shown yet.
        if (!pBattle->isScaffoldActive())
            pBattle->activateScaffold();
    }
    else if (parts.pLoadingText)
        parts.pLoadingText->visible(false);
    if (pCampaign_)
    {
        if (origin_ == RETRY)
            pCampaign_->retryDescriptor() = retry_;
        if (origin_ == QUICK_LOAD && pBattle)
            pBattle->requestQuickLoad(false);
    }
    constexpr bool keep = true;
    pPopup_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup", GuiResourceString(UNREADABLE).text().view(),
                                                  keep);
    // The message leaves the battle around it under the battle's own sky.
    if (pBattle)
        pBattle->reinstateBackground();
}

void VLGuiGameLoadingContext::update()
{
    if (!finished_ && pPopup_ && pPopup_->isClosed())
    {
        pPopup_.reset();
        finished_ = true;
    }
}

GuiContext* VLGuiGameLoadingContext::createNextContext()
{
    pScaffold_.reset();
    if (pLoaded_)
        return continuation(pLoaded_.release());
    return returnContext();
}

GuiContext* VLGuiGameLoadingContext::returnContext()
{
    // A battle that made way for the saved one is gone: the player starts again from the menu.
    if (!pCampaign_ && origin_ != MAIN_MENU)
        return origin_ == BATTLE_LOST_MENU ? nullptr : new VLGuiMainMenuContext();
    switch (origin_)
    {
    case MAIN_MENU:
        return new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU);
    case CAMPAIGN_ESCAPE_MENU:
    case RETRY:
        return new VLGuiCampaignEscapeMenuContext(pCampaign_.release());
    case QBSP_ESCAPE_MENU:
        return new VLGuiQBSPEscapeMenuContext(pCampaign_.release());
    case QUICK_LOAD:
        if (pCampaign_)
            return continuation(pCampaign_.release());
        return nullptr;
    case BATTLE_LOST_MENU:
        return new VLGuiCampaignBattleLostMenuContext(pCampaign_.release());
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiGameLoadingContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameLoadingContext");
    return out;
}
