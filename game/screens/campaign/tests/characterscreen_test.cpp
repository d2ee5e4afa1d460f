// The campaign's character screen on the demo campaign's hero: the experience counted up on the
// real-time source (its readings played back on the recorder's time channel, one frame every
// 0.001 s), the steps bought from the campaign's pot meanwhile and after, and the counting's
// faulty settings.

#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/statbarspendercontrol.hpp"
#include "game/screens/campaign/statisticspendervalue.hpp"
#include "game/screens/campaign/tests/campaignscreens.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "base/usererror.hpp"
#include "gui/resourcestring.hpp"
#include "recorder/recorder.hpp"
#include "simulation/timesources.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
constexpr float DEC_X = 325, INC_X = 575, MANA_Y = 330;

std::string experience(int points)
{
    return GuiResourceString(10178, string(std::to_string(points))).text().c_str();
}

// The next reads of the real-time source give t: two of them, and a third to spare, so that
// playback goes on while the screen reads no more than two.
void readingsAt(double t)
{
    constexpr int n = 3;
    static int files = 0;
    const std::string file = "times" + std::to_string(++files) + ".rec";
    RecRecorder& recorder = RecRecorder::instance();
    recorder.configure("", file);
    for (int i = 0; i < n; ++i)
        PhysTimeRecorderChannel::instance().recordDouble(0, t);
    recorder.flush();
    recorder.configure(file, "");
}

void liveTime()
{
    RecRecorder::instance().configure("", "");
}

struct Shown
{
    double at;
    int points;
};

// The screen built at t = 0 and updated once a frame until the counting ends or `until`: each
// change of the experience text with its time.
std::vector<Shown> countUp(std::unique_ptr<VLGuiCampaignCharacterScreen>& pScreen, VLGuiCampaign& campaign,
                           std::string_view dialog, double until = 0.5,
                           const std::function<void(VLGuiCampaignCharacterScreen&, double)>& during = {})
{
    // Built on live inputs (the scaffold reads the settings too); its timer's start is the base of
    // the readings played back.
    pScreen = std::make_unique<VLGuiCampaignCharacterScreen>(campaign, nullptr, dialog);
    const double base = pScreen->timer().startTime();
    std::vector<Shown> shown;
    std::string text = pScreen->experienceText().c_str();
    for (int frame = 0; frame <= int(until * 1000) && VLGuiCampaignCharacterScreen::transferPending(); ++frame)
    {
        const double t = frame / 1000.0;
        readingsAt(base + t);
        pScreen->update();
        EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::PLAYING) << "more than two readings at " << t;
        if (pScreen->experienceText().c_str() != text)
        {
            text = pScreen->experienceText().c_str();
            shown.push_back({t, pScreen->pointsShown()});
        }
        if (during)
            during(*pScreen, t);
    }
    liveTime();
    return shown;
}

// The demo's character screen as a dialog of the test's own, with the transfer's lines replaced.
std::string countingDialog(const std::string& name, const std::string& transferLines)
{
    std::string text = campaigntest::demoDialog("Campaign_Character_Screen", name);
    const std::string head = "item Experience_Points_Transfer\n";
    const std::size_t start = text.find(head);
    const std::size_t open = text.find('{', start);
    const std::size_t close = text.find('}', open);
    return text.substr(0, open + 1) + "\n" + transferLines + text.substr(close);
}

// How late the step of the index may show: a frame for it and each before.
double frameLate(std::size_t step)
{
    return 0.001 * double(step + 1) + 1e-9;
}

VLGuiStatBarCostSpenderControl& bar(VLGuiStatisticSpenderValue& model)
{
    return dynamic_cast<VLGuiStatBarCostSpenderControl&>(model.listener());
}
} // namespace

TEST(VLGuiCampaignCharacterScreen, CountsThePotUpInStepsOfItsIntervalTheLastOneShorterAndSoundsEverySecondStep)
{
    screentest::runScreen([](ScreenApp&) {
        screentest::readDialogs(countingDialog("Counting_Test_Screen",
                                               "UpdateInterval 0.1\nXPSTransferredPerInterval 250\n"
                                               "IntervalsPerTransferSound 2\nTransferSound xp_tick\n"));
        struct Case
        {
            int pot;
            std::vector<Shown> expected;
            int sounds;
        };
        const std::vector<Case> cases = {
            {1000, {{0.0, 250}, {0.1, 500}, {0.2, 750}, {0.3, 1000}}, 2},
            // The last 50 of 300: a fifth of the interval.
            {800, {{0.0, 250}, {0.1, 500}, {0.2, 750}, {0.22, 800}}, 2},
            {0, {{0.0, 0}}, 0},
        };
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("campaign");
        for (const Case& c : cases)
        {
            SCOPED_TRACE("a pot of " + std::to_string(c.pot));
            widgettest::SoundLog sounds;
            pCampaign->experiencePot().setPoints(c.pot);
            VLGuiCampaignCharacterScreen::setTransferPending(true);
            std::unique_ptr<VLGuiCampaignCharacterScreen> pScreen;
            EXPECT_EQ(pScreen.get(), nullptr);
            const std::vector<Shown> shown = countUp(pScreen, *pCampaign, "Counting_Test_Screen");
            ASSERT_EQ(shown.size(), c.expected.size());
            for (std::size_t i = 0; i < shown.size(); ++i)
            {
                // Each step is due an interval after the frame of the last one, which may fall a
                // frame after its time.
                EXPECT_NEAR(shown[i].at, c.expected[i].at, frameLate(i)) << "step " << i;
                EXPECT_EQ(shown[i].points, c.expected[i].points) << "step " << i;
            }
            EXPECT_FALSE(VLGuiCampaignCharacterScreen::transferPending()) << "the counting ended";
            EXPECT_EQ(pScreen->experienceText().c_str(), experience(c.pot));
            EXPECT_EQ(sounds.take("xp_tick"), c.sounds);
        }
        // With 1000 and 300 per step: 300, 600, 900, then the last 100 after a third of the interval.
        screentest::readDialogs(countingDialog("Counting_300_Screen",
                                               "UpdateInterval 0.1\nXPSTransferredPerInterval 300\n"
                                               "IntervalsPerTransferSound 4\nTransferSound xp_tick\n"));
        pCampaign->experiencePot().setPoints(1000);
        VLGuiCampaignCharacterScreen::setTransferPending(true);
        std::unique_ptr<VLGuiCampaignCharacterScreen> pScreen;
        const std::vector<Shown> shown = countUp(pScreen, *pCampaign, "Counting_300_Screen");
        ASSERT_EQ(shown.size(), 4u);
        const double ends[4] = {0.0, 0.1, 0.2, 0.2 + 0.1 * 100 / 300};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(shown[i].at, ends[i], frameLate(i)) << "step " << i;
            EXPECT_EQ(shown[i].points, i < 3 ? 300 * (i + 1) : 1000) << "step " << i;
        }
    });
}

TEST(VLGuiCampaignCharacterScreen, AStepBoughtWhileCountingLowersItsEndAndOneGivenBackAfterShowsAtOnce)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("campaign");
        VLGuiCampaign& campaign = *pCampaign;
        VLLogCharacterData& hero = campaign.castOfCharacters().pcCharacter();
        campaign.experiencePot().setPoints(100);
        EXPECT_EQ(hero.maxHitPoints(), 60);
        EXPECT_EQ(hero.maxMana(), 120);

        // From the realm map, no transfer pending: the pot at once.
        auto pScreen = std::make_unique<VLGuiCampaignCharacterScreen>(campaign);
        EXPECT_EQ(pScreen->experienceText().c_str(), experience(100));
        EXPECT_EQ(pScreen->wizardNameText(), GuiResourceString(1100).text());
        EXPECT_EQ(pScreen->portrait().texture, string("wizard_law_portrait.tga"));
        EXPECT_EQ(pScreen->portrait().race, 1);
        pScreen.reset();

        // A pending transfer: 25 at 0, then mana bought for 75 leaves 25, where the counting ends.
        widgettest::SoundLog sounds;
        VLGuiCampaignCharacterScreen::setTransferPending(true);
        const std::vector<Shown> shown =
            countUp(pScreen, campaign, VLGuiCampaignCharacterScreen::DIALOG, 0.5,
                    [](VLGuiCampaignCharacterScreen& screen, double t) {
                        if (t == 0.0)
                        {
                            EXPECT_EQ(screen.mana().value(), 120);
                            EXPECT_EQ(bar(screen.mana()).costText(), "75");
                            screen.mana().stepUp();
                        }
                    });
        ASSERT_EQ(shown.size(), 1u) << "25 at 0, and 25 it stays";
        EXPECT_EQ(shown[0].points, 25);
        EXPECT_FALSE(VLGuiCampaignCharacterScreen::transferPending());
        EXPECT_EQ(sounds.take("xp_tick"), 1) << "the first step sounds";
        EXPECT_EQ(hero.maxMana(), 140);
        EXPECT_EQ(campaign.experiencePot().points(), 25);

        app.moveMouse(20, 20);
        app.frames(3);
        EXPECT_EQ(pScreen->experienceText().c_str(), experience(25));
        EXPECT_EQ(bar(pScreen->mana()).valueText(), "140/300");
        EXPECT_TRUE(bar(pScreen->health()).incrementButton().isDisabled()) << "the health step costs 50";
        EXPECT_EQ(bar(pScreen->health()).costText(), "50");
        screentest::picture("character_screen_after_the_counting");

        // Given back through the pump, after the counting: the text follows at once.
        campaigntest::clickAt(app, DEC_X, MANA_Y);
        EXPECT_EQ(hero.maxMana(), 120);
        EXPECT_EQ(pScreen->experienceText().c_str(), experience(100));
        campaigntest::clickAt(app, INC_X, MANA_Y);
        EXPECT_EQ(pScreen->experienceText().c_str(), experience(25));

        // Leaving during a counting stops it for good.
        VLGuiCampaignCharacterScreen::setTransferPending(true);
        pScreen.reset();
        EXPECT_FALSE(VLGuiCampaignCharacterScreen::transferPending());
    });
}

TEST(VLGuiCampaignCharacterScreen, AMissingOrUnreadableTransferSettingOrNoPointsPerStepShowThePotAtTheFirstStep)
{
    screentest::runScreen([](ScreenApp&) {
        const std::vector<std::pair<std::string, std::string>> variants = {
            {"no interval", "XPSTransferredPerInterval 25\nIntervalsPerTransferSound 4\nTransferSound xp_tick\n"},
            {"no points", "UpdateInterval 0.1\nXPSTransferredPerInterval 0\nIntervalsPerTransferSound 4\n"
                          "TransferSound xp_tick\n"},
            {"fewer than none", "UpdateInterval 0.1\nXPSTransferredPerInterval -5\nIntervalsPerTransferSound 4\n"
                                "TransferSound xp_tick\n"},
            {"words", "UpdateInterval soon\nXPSTransferredPerInterval many\nIntervalsPerTransferSound 4\n"
                      "TransferSound xp_tick\n"},
        };
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("campaign");
        pCampaign->experiencePot().setPoints(300);
        int n = 0;
        for (const auto& [what, lines] : variants)
        {
            SCOPED_TRACE(what);
            const std::string name = "Faulty_Transfer_" + std::to_string(++n);
            screentest::readDialogs(countingDialog(name, lines));
            VLGuiCampaignCharacterScreen::setTransferPending(true);
            std::unique_ptr<VLGuiCampaignCharacterScreen> pScreen;
            std::ostringstream errors;
            BaseUserError::instance().setStream(&errors);
            const std::vector<Shown> shown = countUp(pScreen, *pCampaign, name);
            BaseUserError::instance().setStream(nullptr);
            const std::string warnings = errors.str();
            EXPECT_NE(warnings.find("experience transfer"), std::string::npos) << warnings;
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].at, 0.0);
            EXPECT_EQ(shown[0].points, 300);
            EXPECT_FALSE(VLGuiCampaignCharacterScreen::transferPending());
        }
    });
}
