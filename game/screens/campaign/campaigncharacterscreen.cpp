/*
 * Builds the character screen from its dialog and runs the counting of the experience points frame
 * by frame. The constructor reads the transfer's settings and sets up three statistic bars that
 * share the campaign's experience pot; update() then advances the counting while the pending flag
 * is up. Once the flag is down, update() does nothing and the text follows the pot through the
 * notices of the bars. The flag must be raised before the screen is built, since the constructor
 * shows the points at once without it.
 */
#include "game/screens/campaign/campaigncharacterscreen.hpp"

#include "game/screens/campaign/statbarspendercontrol.hpp"
#include "game/screens/campaign/statisticspendervalue.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "base/usererror.hpp"
#include "gui/resourcestring.hpp"
#include "gui/sound.hpp"
#include "utility/textutilities.hpp"

#include <ostream>
#include <string>

namespace
{
constexpr std::uint32_t titleText = 10205;
constexpr std::uint32_t experienceLine = 10178;
constexpr std::uint32_t costLabelText = 10185;
constexpr std::string_view transferItem = "Experience_Points_Transfer";

// Kept outside the class's objects, so that a context can raise it before the screen exists.
bool transferIsPending = false;

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

void warn(const std::string& what)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "The character screen's experience transfer: " << what << ": the experience shows at once" << std::endl;
}
} // namespace

bool VLGuiCampaignCharacterScreen::transferPending()
{
    return transferIsPending;
}

void VLGuiCampaignCharacterScreen::setTransferPending(bool pending)
{
    transferIsPending = pending;
}

VLGuiCampaignCharacterScreen::VLGuiCampaignCharacterScreen(VLGuiCampaign& campaign, VLLogCharacterData* pPartyMember,
                                                           std::string_view dialogName)
    : VLGuiMenuScreen(dialogName), pCampaign_(&campaign), pPartyMember_(pPartyMember),
      timer_(&physRealTimeSource())
{
    addText("Menu_Title_Static_Text", text(titleText).view());
    pRealm_ = addButton("Realm_Button");
    listenTo(pRealm_);
    pInventory_ = addButton("Inventory_Button");
    listenTo(pInventory_);

    const VLGuiScaffoldRoot& root = scaffold().root();
    VLLogCharacterData& hero = campaign.castOfCharacters().pcCharacter();
    hero_ = vlGuiBuildHeroPortrait(dialog(), root, hero, campaign.scoreSheet());

    new VLGuiBevelledFrame(dialog().itemData("Experience_Points_Frame_Art"), root);
    pExperience_ = addText("Experience_Points_Text", "");

    readTransfer();
    // The first step falls in the first frame.
    nextUpdate_ = 0.0;
    // A full counter makes the first step sound. It needs the value from readTransfer, so it
    // cannot be set earlier. With 3 intervals per sound, steps 1, 4 and 7 sound.
    soundCounter_ = intervalsPerSound_;

    addText("Bar_Cost_Text_Label", text(costLabelText).view());
    pHealth_ = makeBar("Health_Stat_Bar", MAX_HIT_POINTS);
    pMana_ = makeBar("Mana_Stat_Bar", MAX_MANA);
    pControlLimit_ = makeBar("Control_Limit_Stat_Bar", CONTROL_LIMIT);

    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");

    // With a transfer pending the text stays empty until the first update() writes it.
    if (!transferIsPending)
        showPoints(campaign.experiencePot().points());
}

VLGuiCampaignCharacterScreen::~VLGuiCampaignCharacterScreen()
{
    // The bars hold this screen as their listener, so it is taken off before they are destroyed
    // and no notice can reach a half-destroyed screen.
    for (std::unique_ptr<VLGuiStatisticSpenderValue>* pModel : {&pHealth_, &pMana_, &pControlLimit_})
    {
        (*pModel)->removeListener(this);
        pModel->reset();
    }
    hero_.pHead.reset();
    hero_.pRing.reset();
    // Leaving during the counting stops it for good.
    transferIsPending = false;
}

// Reads the four settings of the counting. It carries on after a bad property, so that one pass
// warns of all of them, and sets transferUsable_ only at the end; the early return leaves it
// false, as initialised.
void VLGuiCampaignCharacterScreen::readTransfer()
{
    if (!dialog().hasItem(transferItem))
    {
        warn("no item 'Experience_Points_Transfer'");
        return;
    }
    const VLGuiDialogItemData& item = dialog().itemData(transferItem);
    bool usable = true;
    // A missing and an empty property are treated alike: one warning and an empty string, which
    // the parsing below skips so that the same property is not reported twice.
    const auto value = [&](std::string_view property) -> string {
        if (item.hasProperty(property) && !item.property(property).empty())
            return vlGuiFirstValue(item, property);
        warn("no '" + std::string(property) + "'");
        usable = false;
        return string();
    };
    const string interval = value("UpdateInterval");
    const string points = value("XPSTransferredPerInterval");
    const string intervals = value("IntervalsPerTransferSound");
    transferSound_ = value("TransferSound");
    if (!interval.empty() && !utlStringToDouble(interval.view(), &updateInterval_))
    {
        warn("'UpdateInterval' " + std::string(interval.view()) + " is no number");
        usable = false;
    }
    if (!points.empty() && !utlStringToLong(points.view(), &pointsPerInterval_, 0))
    {
        warn("'XPSTransferredPerInterval' " + std::string(points.view()) + " is no integer");
        usable = false;
    }
    else if (!points.empty() && pointsPerInterval_ <= 0)
    {
        warn("'XPSTransferredPerInterval' " + std::to_string(pointsPerInterval_) + " never ends the counting");
        usable = false;
    }
    if (!intervals.empty() && !utlStringToLong(intervals.view(), &intervalsPerSound_, 0))
    {
        warn("'IntervalsPerTransferSound' " + std::string(intervals.view()) + " is no integer");
        usable = false;
    }
    transferUsable_ = usable;
}

// Builds one bar: a control for the dialog item and a model that ties it to the hero's statistic
// and the campaign's pot. All three bars draw on that same pot, and the screen listens to them to
// keep the points shown in step with it.
std::unique_ptr<VLGuiStatisticSpenderValue> VLGuiCampaignCharacterScreen::makeBar(std::string_view tag,
                                                                                  std::int32_t statistic)
{
    VLLogCharacterData& hero = pCampaign_->castOfCharacters().pcCharacter();
    const auto which = static_cast<VLLogCharacterStatistic>(statistic);
    auto pModel = std::make_unique<VLGuiStatisticSpenderValue>(
        std::make_unique<VLGuiStatBarCostSpenderControl>(dialog(), dialog().itemData(tag), scaffold(), hero, which),
        hero, which, pCampaign_->experiencePot(), vlGuiStatisticRule(which));
    pModel->addListener(this);
    return pModel;
}

// Time since the stopwatch's start, the scale nextUpdate_ is kept on; a nextUpdate_ of 0.0 is
// therefore due at once.
double VLGuiCampaignCharacterScreen::elapsed() const
{
    return timer_.time() - timer_.startTime();
}

// Makes at most one step per call. A late frame delays the counting and is not made up for by
// several steps.
void VLGuiCampaignCharacterScreen::update()
{
    if (!transferIsPending)
        return;
    const double t = elapsed();
    if (t < nextUpdate_)
        return;

    const int pot = pCampaign_->experiencePot().points();
    // Unusable settings jump straight to the pot's total, which ends the counting in the branch
    // below.
    pointsShown_ = transferUsable_ ? pointsShown_ + pointsPerInterval_ : pot;
    if (pointsShown_ >= pot)
    {
        // The last step usually overshoots and is cut back to the pot. A pot of 0 ends here at the
        // first step.
        pointsShown_ = pot;
        transferIsPending = false;
    }
    else
    {
        const int remaining = pot - pointsShown_;
        const double now = elapsed();
        // A remainder smaller than a full step waits a proportionate time. With a pot of 250, 100
        // points per interval and 0.5 seconds, 100 shows first, 200 after 0.5 seconds, and 250
        // after a further 50 * 0.5 / 100 = 0.25 seconds. The product is a double, so nothing is
        // lost to integer division.
        nextUpdate_ = remaining >= pointsPerInterval_
                          ? now + updateInterval_
                          : now + remaining * updateInterval_ / pointsPerInterval_;
    }
    showPoints(pointsShown_);

    ++soundCounter_;
    // An interval count of 0 or less passes this test at every step.
    if (soundCounter_ >= intervalsPerSound_)
    {
        if (pointsShown_ > 0 && !transferSound_.empty())
            playGuiSound(transferSound_.view());
        soundCounter_ = 0;
    }
}

void VLGuiCampaignCharacterScreen::showPoints(int points)
{
    pExperience_->setText(GuiResourceString(experienceLine, string(std::to_string(points))).text().view());
}

// Compares addresses as the notifying base class, the type in which a notice names its sender.
bool VLGuiCampaignCharacterScreen::isModel(const VLGuiNotifyingWidget* pWidget) const
{
    for (const VLGuiStatisticSpenderValue* pModel : {pHealth_.get(), pMana_.get(), pControlLimit_.get()})
        if (pWidget == static_cast<const VLGuiNotifyingWidget*>(pModel))
            return true;
    return false;
}

// The first button pressed decides the exit; later ones find the screen finished. A notice from a
// bar is passed over during the counting, because update() reads the pot itself and showing the
// total now would spoil the count.
void VLGuiCampaignCharacterScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pRealm_ && !isFinished())
        finish(REALM_MAP);
    else if (pWidget == pInventory_ && !isFinished())
        finish(INVENTORY);
    else if (isModel(pWidget) && !transferIsPending)
        showPoints(pCampaign_->experiencePot().points());
}

const string& VLGuiCampaignCharacterScreen::experienceText() const
{
    return pExperience_->text();
}

const string& VLGuiCampaignCharacterScreen::wizardNameText() const
{
    return hero_.pName->text();
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignCharacterScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignCharacterScreen");
    return out;
}
