/*
 * Lays out the defeat dialog in the constructor and turns button presses into exit codes. The
 * buttons come first, then the texts, then the name truncation is read and buildParty places the
 * party. A slot number chosen from the party's size drives that step: the tag helpers turn it into
 * the names of the dialog items for portrait, label and status. Later, widgetNotified compares the
 * notifying widget with the stored button pointers and finishes the screen with the matching code.
 */
#include "game/screens/campaign/campaignbattlelostmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace
{
constexpr std::uint32_t titleText = 10267;
constexpr std::uint32_t aliveText = 10268;
constexpr std::uint32_t deadText = 10269;

// Slot 0 is the lone player's, 1 to 4 the numbered ones.
const std::string& slotName(int slot)
{
    // The slot indexes this table unchecked, so it must be 0 to 4.
    static const std::array<std::string, 5> names{"No_Party", "1", "2", "3", "4"};
    return names[std::size_t(slot)];
}

std::string portraitTag(int slot)
{
    return slot == 0 ? "No_Party_Portrait" : "Portrait_" + slotName(slot);
}

// For a numbered slot the number sits inside the tag: slot 2 gives "Portrait_Label_2_Frame_Art".
std::string labelFrameTag(int slot)
{
    return slot == 0 ? "No_Party_Portrait_Label_Frame_Art" : "Portrait_Label_" + slotName(slot) + "_Frame_Art";
}

std::string labelTextTag(int slot)
{
    return slot == 0 ? "No_Party_Portrait_Label_Text" : "Portrait_Label_" + slotName(slot) + "_Text";
}

std::string statusFrameTag(int slot)
{
    return slot == 0 ? "No_Party_Status_Frame_Art" : "Status_" + slotName(slot) + "_Frame_Art";
}

std::string statusTextTag(int slot)
{
    return slot == 0 ? "No_Party_Status_Text" : "Status_" + slotName(slot) + "_Text";
}

// The slots of the player character and the members shown, by the number of members.
std::vector<int> slotsFor(std::size_t members)
{
    // The count leaves out the player character, and no case returns more than members + 1 slots,
    // so buildParty can index the party with the same i. A party of six has five members, takes
    // the default and fills four slots.
    switch (members)
    {
    case 0:
        return {0};
    case 1:
        return {2, 4};
    case 2:
        return {2, 1, 3};
    default:
        return {2, 1, 3, 4};
    }
}

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}
} // namespace

VLGuiCampaignBattleLostMenu::VLGuiCampaignBattleLostMenu(VLGuiCampaign& campaign)
    : VLGuiMenuScreen("Campaign_Battle_Lost_Menu"), pCampaign_(&campaign)
{
    pMainMenu_ = addButton("Main_Menu_Button");
    listenTo(pMainMenu_);
    if (!VLGuiSavedGameStore::instance().savedGames().empty())
    {
        pLoadGame_ = addButton("Load_Game_Button");
        listenTo(pLoadGame_);
    }
    const VLGuiCampaignDescriptor& retry = campaign.retryDescriptor();
    // The time point is tested first, so the file is looked for only when one is set.
    if (retry.timePoint().isSet() && retry.fileExists())
    {
        pRetry_ = addButton("Retry_Button");
        listenTo(pRetry_);
    }

    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    addText("Menu_Title_Static_Text", text(titleText).view());
    const VLLogScoreSheet* pSheet = campaign.scoreSheet();
    if (pSheet && pSheet->hasConclusionString())
        pConclusion_ = addText("Defeat_Conclusion_Static_Text", text(pSheet->conclusionString()).view());

    // Must come before buildParty, which hands the truncation to each portrait.
    truncation_ = vlGuiReadNameTruncation(dialog());
    buildParty();
}

VLGuiCampaignBattleLostMenu::~VLGuiCampaignBattleLostMenu() = default;

void VLGuiCampaignBattleLostMenu::buildParty()
{
    const std::vector<VLLogCharacterData*> party = vlGuiShownParty(*pCampaign_);
    // The size is unsigned: without this return, 0 - 1 would wrap to a huge count, slotsFor would
    // give four slots and the loop would read past the empty party.
    if (party.empty())
        return;
    const std::vector<int> slots = slotsFor(party.size() - 1);
    const VLGuiScaffoldRoot& root = scaffold().root();
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const int slot = slots[i];
        const VLLogCharacterData& character = *party[i];
        const std::string portrait = portraitTag(slot), frame = labelFrameTag(slot), label = labelTextTag(slot);
        // Each pass adds one entry to portraits_ and one to statuses_, which keeps the two lists
        // index for index alike.
        portraits_.push_back(std::make_unique<VLGuiPartyPortrait>(dialog(), root, character, pCampaign_->scoreSheet(),
                                                                  VLGuiPortraitTags{portrait, frame, label},
                                                                  truncation_));
        new VLGuiBevelledFrame(dialog().itemData(statusFrameTag(slot)), root);
        statuses_.push_back(addText(statusTextTag(slot), text(character.isDead() ? deadText : aliveText).view()));
    }
}

void VLGuiCampaignBattleLostMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Once an exit has been chosen, later notifications must not replace it.
    if (isFinished())
        return;
    // A button that is not offered is a null pointer, so the null tests below keep a null pWidget
    // from matching it.
    if (pWidget == pMainMenu_)
        finish(MAIN_MENU);
    else if (pRetry_ && pWidget == pRetry_)
        finish(RETRY);
    else if (pLoadGame_ && pWidget == pLoadGame_)
        finish(LOAD_GAME);
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleLostMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignBattleLostMenu");
    return out;
}
