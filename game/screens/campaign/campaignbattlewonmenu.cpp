/*
 * Lays out the victory dialog and applies the battle's results to the campaign when the player
 * continues. The constructor adds the fixed widgets, then builds the party, the milestones and the
 * released characters in turn; these steps read the campaign, its score sheet and a simulation
 * variable, and change none of them. The campaign itself is changed only in widgetNotified, just
 * before the screen finishes. Positions and depth of the released portraits come from properties
 * of a dialog item, read through number.
 */
#include "game/screens/campaign/campaignbattlewonmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "containers/vector.hpp"
#include "gui/fontmanager.hpp"
#include "gui/resourcestring.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/colour.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "utility/textutilities.hpp"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace
{
constexpr std::uint32_t titleText = 10257;
constexpr std::uint32_t experienceSummary = 10260;
constexpr std::uint32_t releasedCaptionText = 10500;
constexpr std::string_view releasedItem = "Released_For_Quick_Battle_Portrait";

// The portrait items of the player character and the members shown, by the number of members.
std::vector<std::string_view> portraitsFor(std::size_t members)
{
    // The count leaves out the player character. Each case returns at most members + 1 items, so
    // buildParty never indexes past the party: a party of three has two members and gets the three
    // "_Of_3" items, while a party of six gets four.
    switch (members)
    {
    case 0:
        return {"Portrait_1_Of_3"};
    case 1:
        return {"Portrait_2_Of_4", "Portrait_3_Of_4"};
    case 2:
        return {"Portrait_1_Of_3", "Portrait_2_Of_3", "Portrait_3_Of_3"};
    default:
        return {"Portrait_1_Of_4", "Portrait_2_Of_4", "Portrait_3_Of_4", "Portrait_4_Of_4"};
    }
}

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

// The property's token as a decimal number; 0 when it has none such.
double number(const VLGuiDialogItemData& item, std::string_view property, std::size_t index)
{
    // A missing property, too few tokens and a token that does not parse all give 0, so the layout
    // falls back to no offset instead of failing. Index 1 of "PortraitPosition" is its second
    // token, used as the vertical offset.
    if (!item.hasProperty(property))
        return 0.0;
    const ctl_vector<string> values = item.property(property);
    double value = 0.0;
    if (index >= values.size() || !utlStringToDouble(values[index].view(), &value))
        return 0.0;
    return value;
}
} // namespace

VLGuiCampaignBattleWonMenu::VLGuiCampaignBattleWonMenu(VLGuiCampaign& campaign)
    : VLGuiMenuScreen("Campaign_Battle_Won_Menu"), pCampaign_(&campaign)
{
    pContinue_ = addButton("Continue_Button");
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    addText("Menu_Title_Static_Text", text(titleText).view());
    const VLLogScoreSheet* pSheet = campaign.scoreSheet();
    if (pSheet && pSheet->hasConclusionString())
        pConclusion_ = addText("Victory_Conclusion_Static_Text", text(pSheet->conclusionString()).view());

    // Must come before buildParty, which passes the truncation to each portrait.
    truncation_ = vlGuiReadNameTruncation(dialog());
    buildParty();
    buildMilestones();
    buildReleased();
    listenTo(pContinue_);
}

VLGuiCampaignBattleWonMenu::~VLGuiCampaignBattleWonMenu() = default;

void VLGuiCampaignBattleWonMenu::buildParty()
{
    const std::vector<VLLogCharacterData*> party = vlGuiShownParty(*pCampaign_);
    // With an empty party the unsigned size() - 1 below would wrap to a huge count, pick the
    // four-portrait layout and index past the end.
    if (party.empty())
        return;
    const std::vector<std::string_view> items = portraitsFor(party.size() - 1);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const std::string portrait(items[i]);
        const std::string frame = portrait + "_Label_Frame_Art", label = portrait + "_Label_Text";
        portraits_.push_back(std::make_unique<VLGuiPartyPortrait>(dialog(), scaffold().root(), *party[i],
                                                                  pCampaign_->scoreSheet(),
                                                                  VLGuiPortraitTags{portrait, frame, label},
                                                                  truncation_));
    }
}

void VLGuiCampaignBattleWonMenu::buildMilestones()
{
    // Both columns start empty because their text is known only after the score sheet has been
    // walked; setText fills them below.
    pDescriptions_ = addText("Milestone_Description_Static_Text", "");
    pPoints_ = addText("Milestone_XPS_Static_Text", "");
    GuiFontManager& fonts = GuiFontManager::instance();
    // The milestone texts name this colour in their markup, so it has to be registered with the
    // font manager. A "black" that is already there is kept.
    if (!fonts.hasColour("black"))
        fonts.addColour("black", RenColour(0.0f, 0.0f, 0.0f, 1.0f));

    std::string descriptions, points;
    std::int32_t completed = 0;
    if (const VLLogScoreSheet* pSheet = pCampaign_->scoreSheet())
    {
        for (std::size_t i = 0; i < pSheet->milestoneCount(); ++i)
        {
            const VLLogScenarioMilestone& milestone = pSheet->milestoneAt(i);
            if (!milestone.isCompleted())
                continue;
            // The first completed milestone opens the colour and each later one starts a new line.
            // Both columns get the same separator, so line n of the points belongs to line n of
            // the descriptions. Two milestones worth 100 and 50 make the points
            // "<colour:black>100\n50<colour:off>".
            const char* pBefore = completed == 0 ? "<colour:black>" : "\n";
            descriptions += pBefore;
            points += pBefore;
            descriptions += text(milestone.textId()).c_str();
            points += std::to_string(milestone.experience());
            ++completed;
        }
    }
    descriptions += "<colour:off>";
    points += "<colour:off>";
    pDescriptions_->setText(descriptions);
    pPoints_->setText(points);

    pScroll_ = new VLGuiScroll(dialog().itemData("Milestone_Background_Scroll"), scaffold().root());

    // Without a score sheet the summary shows 0 experience and 0 milestones, since the loop above
    // did not run either.
    const std::int32_t experience = pCampaign_->scoreSheet() ? pCampaign_->scoreSheet()->completedMilestonesExperience() : 0;
    ctl_vector<string> arguments;
    // The order matters to the resource string: the experience is its first argument, the number
    // of completed milestones its second.
    arguments.push_back(string(std::to_string(experience)));
    arguments.push_back(string(std::to_string(completed)));
    pExperience_ = addText("Experience_Points_Static_Text", GuiResourceString(experienceSummary, arguments).text().view());
}

std::vector<string> VLGuiCampaignBattleWonMenu::releasedNames(const string& list)
{
    // Empty pieces are dropped but blanks are kept as part of a name. "A,,B," gives "A" and "B";
    // an empty list gives no names.
    std::vector<string> names;
    const std::string_view text = list.view();
    std::size_t start = 0;
    while (start <= text.size())
    {
        // When no comma is left, find returns npos, which is clamped to the text's size. The last
        // name then ends at the end of the text, and start becomes size + 1, which ends the loop;
        // unclamped, npos + 1 would wrap to 0 and begin again.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            names.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

void VLGuiCampaignBattleWonMenu::buildReleased()
{
    const SimMetaVariable* pList =
        SimManager::instance().variable(VLGuiCampaign::releasedForSkirmishCharacterNameListVariable());
    // Leaving here, or at the empty list below, keeps pReleasedCaption_ null and released_ empty,
    // which is how callers see that nothing was released.
    if (!pList)
        return;
    const std::vector<string> names = releasedNames(pList->stringValue());
    if (names.empty())
        return;

    // The caption has to exist before the row is laid out, because its width sets where the first
    // portrait goes.
    pReleasedCaption_ = addText("Released_For_Quick_Battle_Text", text(releasedCaptionText).view());
    const VLGuiDialogItemData& item = dialog().itemData(releasedItem);
    const double step = number(item, "NextPortraitHorizontalDisplacement", 0);
    const auto depth = static_cast<float>(number(item, "PortraitDepth", 0));
    const MexPoint2d caption = dialog().itemData("Released_For_Quick_Battle_Text").position().position();
    // The horizontal offset counts from the caption's x plus its width, the vertical one from the
    // caption's y. With a caption at x 100, 200 wide, an offset of 10 and a step of 50, the
    // portraits stand at x 310, 360, 410 and so on.
    double x = caption.x() + pReleasedCaption_->width() + number(item, "PortraitPosition", 0);
    const double y = caption.y() + number(item, "PortraitPosition", 1);

    const VLGuiScaffoldRoot& root = scaffold().root();
    for (const string& name : names)
    {
        std::unique_ptr<VLGuiPortraitModel> pPortrait = makePortraitModel(root, item);
        // A class the data lack keeps the model's texture.
        const VLPhysWizardObjectData* pWizard = VLPhysDataParser::instance().wizardObjectData(name.view());
        // A class with an empty healthy texture keeps the model's own as well.
        if (pWizard && !pWizard->healthyTexture().empty())
            pPortrait->setTexture(pWizard->healthyTexture().view());
        pPortrait->localTransform(
            root.itemTransform(MexTransform2d(MexPoint2d(static_cast<float>(x), static_cast<float>(y))), depth));
        released_.push_back(std::move(pPortrait));
        // Every name takes a place in the row, including one whose class is not in the data.
        x += step;
    }
}

void VLGuiCampaignBattleWonMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // The isFinished test keeps a repeated press from adding the experience to the pot a second
    // time.
    if (isFinished() || pWidget != pContinue_)
        return;
    if (const VLLogScoreSheet* pSheet = pCampaign_->scoreSheet())
        pCampaign_->experiencePot().add(pSheet->completedMilestonesExperience());
    // The cast is pruned here and not while the screen is built, so the party shown still includes
    // whatever cameos and dead vlGuiShownParty returned. Both removals come before finish, so the
    // campaign is already up to date when the screen reports its exit.
    VLLogCastOfCharacters& cast = pCampaign_->castOfCharacters();
    cast.removeCameos();
    cast.removeDead();
    finish(0);
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleWonMenu&)
{
    // Only the class name is passed on; none of the menu's state is written.
    vlGuiWriteBareDebug(out, "VLGuiCampaignBattleWonMenu");
    return out;
}
