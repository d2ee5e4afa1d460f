/*
 * Builds the closing screen of a campaign in its constructor: portrait, class name, score and
 * conclusion are read from the campaign once and not refreshed. The screen keeps no pointer to the
 * campaign, only to its own widgets and models. The score sheet is keyed by character name, so
 * both the portrait's ring and finalScore look a character up by its label. A missing score sheet
 * or player character is allowed and leaves the matching parts out, or the score at 0.
 */
#include "game/screens/campaign/campaignsummaryscreen.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"

#include <array>
#include <string>

namespace
{
constexpr std::uint32_t TITLE = 10296;
constexpr std::uint32_t SCORE_LINE = 10298;
// Sizes the table of counted races and bounds the check before it is indexed, so races 0 to 8 can
// score.
constexpr std::size_t RACE_COUNT = 9;
} // namespace

VLGuiCampaignSummaryScreen::VLGuiCampaignSummaryScreen(const VLGuiCampaign& campaign)
    : VLGuiMenuScreen("Campaign_Summary_Screen")
{
    pMainMenuButton_ = addButton("Main_Menu_Button");
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    addText("Menu_Title_Static_Text", GuiResourceString(TITLE).text().view());
    buildPortrait(campaign);
    new VLGuiBevelledFrame(dialog().itemData("Score_Frame_Art"), scaffold().root());
    // The score goes into the string as decimal text, so a total of 500 is passed as "500".
    pScoreText_ =
        addText("Score_Text", GuiResourceString(SCORE_LINE, string(std::to_string(finalScore(campaign)))).text().view());
    const VLLogScoreSheet* pSheet = campaign.scoreSheet();
    if (pSheet && pSheet->hasConclusionString())
        pSummaryText_ = addText("Summary_Text", GuiResourceString(pSheet->conclusionString()).text().view());
    listenTo(pMainMenuButton_);
}

VLGuiCampaignSummaryScreen::~VLGuiCampaignSummaryScreen()
{
    // The models are the scaffold root's children; they go before the base deletes it.
    pRing_.reset();
    pPortrait_.reset();
}

void VLGuiCampaignSummaryScreen::buildPortrait(const VLGuiCampaign& campaign)
{
    const VLLogCastOfCharacters& cast = campaign.castOfCharacters();
    // Without a player character the portrait, ring and class text stay null, which the
    // destructor's resets accept.
    if (!cast.hasPcCharacter())
        return;
    const VLLogCharacterData& character = cast.pcCharacter();
    const VLGuiDialogItemData& item = dialog().itemData("Portrait");
    const VLGuiScaffoldRoot& root = scaffold().root();
    pPortrait_ = makePortraitModel(root, item);
    // A class the data lack keeps the model's own texture.
    const VLPhysWizardObjectData* pWizard =
        VLPhysDataParser::instance().wizardObjectData(character.label().className.view());
    if (pWizard && !pWizard->healthyTexture().empty())
        pPortrait_->setTexture(pWizard->healthyTexture().view());
    pRing_ = makeRingModel(root, item);
    const VLLogScoreSheet* pSheet = campaign.scoreSheet();
    const string& name = character.label().name;
    // The race is asked for only once the sheet is known to hold the name; otherwise the ring
    // shows no race.
    if (pSheet && pSheet->hasRaceOfName(name))
        pRing_->setRace(pSheet->raceOfName(name));
    else
        pRing_->clearRace();
    new VLGuiBevelledFrame(dialog().itemData("Portrait_Label_Frame_Art"), root);
    // 0 stands for no class name. The text item is still added, but empty, so classText() is
    // non-null whenever there is a player character.
    const std::uint32_t classString = pWizard ? static_cast<std::uint32_t>(pWizard->stringId()) : 0;
    pClassText_ = addText("Portrait_Label_Text", classString ? GuiResourceString(classString).text().view()
                                                             : std::string_view());
}

std::int64_t VLGuiCampaignSummaryScreen::finalScore(const VLGuiCampaign& campaign)
{
    const VLLogScoreSheet* pSheet = campaign.scoreSheet();
    const VLLogCastOfCharacters& cast = campaign.castOfCharacters();
    // Checked up front because pcCharacter() is called below without a further test.
    if (!pSheet || !cast.hasPcCharacter())
        return 0;
    std::array<bool, RACE_COUNT> counted{};
    std::int64_t score = 0;
    auto visit = [&](const VLLogCharacterData& character) {
        const string& name = character.label().name;
        // A character lacking either record returns before its race is marked, so a later member
        // of the same race can still count.
        if (!pSheet->hasRaceOfName(name) || !pSheet->hasRaceScore(name))
            return;
        const std::int32_t race = pSheet->raceOfName(name);
        // A race outside the table cannot be counted once.
        if (race < 0 || static_cast<std::size_t>(race) >= RACE_COUNT || counted[static_cast<std::size_t>(race)])
            return;
        // Example: the player has race 2 and gross 300, one member race 2 and gross 500, another
        // race 5 and gross 200. The second is skipped as already counted, and the result is 300 +
        // 200 = 500.
        counted[static_cast<std::size_t>(race)] = true;
        score += pSheet->raceScore(name).gross();
    };
    // The player character goes first, so its score is the one used for its race even when a
    // member of that race has more.
    visit(cast.pcCharacter());
    for (const VLLogCharacterData* pMember : cast.partyMembers(*pSheet))
        visit(*pMember);
    return score;
}

void VLGuiCampaignSummaryScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pMainMenuButton_)
        finish(0);
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSummaryScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignSummaryScreen");
    return out;
}
