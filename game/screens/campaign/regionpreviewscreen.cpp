/*
 * Shows the region the campaign stands in, with its picture, prompt and optional difficulty list,
 * and on the enter button builds the battle before it finishes. The screen owns the campaign from
 * construction until takeCampaign() releases it. showScenario() looks the region's scenario up and
 * sets scenarioKnown_, on which the enter button depends. buildBattle() runs to its end inside the
 * button's notification, handing the hoop to a progress indicator, so the campaign has been told
 * to start its battle by the time ENTER is reported.
 */
#include "game/screens/campaign/regionpreviewscreen.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/keyedtexture.hpp"
#include "game/screens/frontend/loadingscreen.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/progresshoop.hpp"

#include "game/data/stringidtable.hpp"
#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/campaign/worldofrealms.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"

#include "base/tasks/progresstracker.hpp"
#include "gui/resourcestring.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

#include <array>

namespace
{
constexpr std::string_view SEQUENCE = "Load_Campaign_Game";
constexpr std::uint32_t PROMPT = 10207;
constexpr std::uint32_t BUILDING = 10237;
constexpr std::array<std::uint32_t, 4> DIFFICULTIES{10238, 10239, 10240, 10241};
// An index into DIFFICULTIES, counted from 0, so 1 is the second entry, string 10239.
constexpr std::size_t DIFFICULTY_WITHOUT_LIST = 1;

string text(std::uint32_t stringId)
{
    return GuiResourceString(stringId).text();
}

// The region's scenario in the data base; null when the campaign stands in no region or the data
// base lacks it.
const VLGuiScenarioData* regionScenario(const VLGuiCampaign& campaign)
{
    const VLLogCampaignState* pState = campaign.campaignState();
    const VLLogWorldOfRealms* pRealms = campaign.realms();
    // Each test guards the next: currentRegion() is reached with both objects present, a state
    // valid for these realms and a region to return.
    if (!pState || !pRealms || !pState->isValid(*pRealms) || !pState->isInRegion(*pRealms))
        return nullptr;
    const string& name = pState->currentRegion(*pRealms).scenario();
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    return dataBase.findSinglePlayerScenario(name.view()) ? &dataBase.singlePlayerScenario(name.view()) : nullptr;
}
} // namespace

VLGuiRegionPreviewScreen::VLGuiRegionPreviewScreen(std::string_view dialogName, std::unique_ptr<VLGuiCampaign> pCampaign)
    : VLGuiMenuScreen(dialogName), pCampaign_(std::move(pCampaign))
{
    pPreviewButton_ = addButton("Region_Preview");
    showScenario();
    // The button serves as a picture frame here: it is not listened to and takes no clicks.
    pPreviewButton_->setDisabled(true);

    pEnterText_ = addText("Enter_Region_Button_Text", "");
    pCancelButton_ = addButton("Cancel_Button");

    const VLGuiDialogItemData& titleItem = dialog().itemData("Title_Static_Text");
    const string titleName = vlGuiFirstValue(titleItem, "DisplayString");
    const VLPhysStringIdTable& ids = VLPhysStringIdTable::instance();
    // The dialog gives the title as a string's name, not its text. A name the table lacks yields
    // id 0, and the title is then left empty.
    const std::uint32_t titleId = ids.contains(titleName.view()) ? static_cast<std::uint32_t>(ids.id(titleName.view())) : 0;
    pTitleText_ = addText("Title_Static_Text", titleId ? text(titleId).view() : std::string_view());

    pHoop_ = std::make_unique<VLGuiProgressHoop>(dialog().itemData("Progress_Hoop"), dialog(), scaffold().root());
    pHoop_->setProgress(0.0f);

    if (dialog().hasItem("Difficulty_Level_List_Box"))
    {
        pDifficultyList_ =
            std::make_unique<VLGuiListBox>(dialog().itemData("Difficulty_Level_List_Box"), dialog(), scaffold());
        pDifficultyList_->frame().visible(false);
        for (std::size_t i = 0; i < DIFFICULTIES.size(); ++i)
            pDifficultyList_->addItem(i, text(DIFFICULTIES[i]).view());
        // A value from 0 to 3 preselects its entry. With another value nothing is selected, and
        // unless the player picks an entry buildBattle() falls back to DIFFICULTY_WITHOUT_LIST.
        const auto difficulty = static_cast<std::size_t>(pCampaign_->gameData().difficulty_.value());
        if (difficulty < DIFFICULTIES.size())
            pDifficultyList_->select(difficulty);
    }

    pEnterButton_ = addButton("Enter_Region_Button");
    // Without the scenario's data there is no battle to build.
    pEnterButton_->setDisabled(!scenarioKnown_);
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");

    listenTo(pCancelButton_);
    listenTo(pEnterButton_);
}

VLGuiRegionPreviewScreen::~VLGuiRegionPreviewScreen()
{
    // Undoes the lock taken in showScenario(), which is skipped when the scenario is unknown or
    // has no preview texture.
    if (previewLocked_)
        RenTexManager::instance().textureSetManager().setLocked(previewGroup_, false);
    // The hoop's models and the list's parts are the scaffold root's, which the base deletes.
    pHoop_.reset();
    pDifficultyList_.reset();
}

void VLGuiRegionPreviewScreen::showScenario()
{
    const VLGuiScenarioData* pScenario = regionScenario(*pCampaign_);
    scenarioKnown_ = pScenario != nullptr;
    if (!pScenario)
        return;
    if (!pScenario->buttonPreviewTexture().empty())
    {
        previewGroup_ = pScenario->previewGroupName();
        RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
        // Locked before releaseUnused(), so that the group about to be shown is kept while unused
        // sets go.
        sets.setLocked(previewGroup_, true);
        sets.releaseUnused();
        previewLocked_ = true;
        string key = vlGuiFirstValue(dialog().itemData("Region_Preview"), "Preview_Texture_Override_Key");
        vlGuiShowKeyedTexture(*pPreviewButton_, &key, pScenario->buttonPreviewTexture().view());
    }
    pPromptText_ = addText("Prompt_Static_Text", GuiResourceString(PROMPT, text(pScenario->displayStringId())).text().view());
}

void VLGuiRegionPreviewScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Once a button has finished the screen, later notifications are dropped; buildBattle() must
    // not run twice, as it gives the hoop away.
    if (isFinished())
        return;
    if (pWidget == pCancelButton_)
        finish(CANCEL);
    else if (pWidget == pEnterButton_ && scenarioKnown_)
    {
        buildBattle();
        finish(ENTER);
    }
}

VLGuiCampaign* VLGuiRegionPreviewScreen::takeCampaign()
{
    // pCampaign_ is null afterwards and the caller owns the campaign, so nothing that reads the
    // campaign may be called on the screen any more.
    return pCampaign_.release();
}

BaseProgressTaskSequence& VLGuiRegionPreviewScreen::campaignLoadSequence()
{
    return vlGuiBattleLoadSequence(SEQUENCE);
}

// Order matters here: the controls are shut first, the characters' statistics are committed, the
// region's game data is prepared with the chosen difficulty, and the battle starts last, under a
// progress tracker.
void VLGuiRegionPreviewScreen::buildBattle()
{
    pEnterButton_->setText("");
    pEnterButton_->setDisabled(true);
    pEnterText_->setText(text(BUILDING).view());
    if (pDifficultyList_)
        pDifficultyList_->setDisabled(true);
    pCancelButton_->setDisabled(true);
    scaffold().hide();

    // The indicator takes the hoop; it reports without polling the window's messages.
    constexpr bool noPolling = true;
    auto pIndicator = std::make_unique<VLGuiLoadingProgressIndicator>(pHoop_.release(), noPolling);
    // Paired with popLimits() after startBattle(). Between them the preparation is given the range
    // 0 to 0.05, the first twentieth of the hoop, and the load then gets the full range from 0
    // again.
    pIndicator->pushLimits(0.0f, 1.0f);
    pIndicator->report(0.0f, 1.0f);
    pIndicator->changeLimits(0.0f, 0.05f);

    // The list is emptied when the simulation has the variable, and passed over when it has not.
    if (SimMetaVariable* pReleased =
            SimManager::instance().variable(VLGuiCampaign::releasedForSkirmishCharacterNameListVariable()))
        pReleased->value(string());

    // The player character and the party members are committed separately, and before
    // prepareRegionGameData(). Without a score sheet there is no telling who is in the party, so
    // just the player character is done.
    VLLogCastOfCharacters& cast = pCampaign_->castOfCharacters();
    if (cast.hasPcCharacter())
        cast.pcCharacter().commitStatistics();
    if (pCampaign_->hasScoreSheet())
        for (VLLogCharacterData* pMember : cast.partyMembers(*pCampaign_->scoreSheet()))
            pMember->commitStatistics();

    // The list's index is the difficulty itself: the third entry gives 2. A dialog without the
    // list, or a list with no selection, gives 1.
    const std::size_t difficulty =
        pDifficultyList_ && pDifficultyList_->hasSelection() ? pDifficultyList_->selectedIndex() : DIFFICULTY_WITHOUT_LIST;
    pCampaign_->prepareRegionGameData(difficulty);

    pIndicator->changeLimits(0.0f, 1.0f);
    pIndicator->report(0.0f, 1.0f);
    auto pTracker = std::make_unique<BaseProgressTracker>(campaignLoadSequence(), *pIndicator);
    // Made current before startBattle(), so that progress reported during the load can reach the
    // indicator.
    BaseProgressTracker::setCurrent(pTracker.get());
    pCampaign_->startBattle();
    pIndicator->popLimits();
    // Cleared before the tracker is destroyed, so that no pointer to a dead tracker stays current;
    // the indicator goes last because the tracker was built on a reference to it.
    BaseProgressTracker::clearCurrent();
    pTracker.reset();
    pIndicator.reset();
}

std::ostream& operator<<(std::ostream& out, const VLGuiRegionPreviewScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiRegionPreviewScreen");
    return out;
}
