// The campaign's screens over and after its battle on the demo meadow: the scroll its rules show
// at 5 s, the scroll's dismissal and text, and a completed campaign's closing film and summary.

#include "game/screens/campaign/campaignoutrocontext.hpp"
#include "game/screens/campaign/campaignsummaryscreen.hpp"
#include "game/screens/campaign/ingamescrolldisplay.hpp"
#include "game/screens/campaign/ingamescrolldisplaycontext.hpp"
#include "game/screens/campaign/tests/campaigntest.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/frontend/filmcontext.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"

#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"

#include "gui/resourcestring.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

using campaigntest::nameOf;
using campaigntest::SteppedClock;
using campaigntest::step;
using screentest::ScreenApp;

namespace
{
// The path serves two ways: below the demo's directory, where meadowText reads the expected text,
// and as the game's own path, which the archive or a loose file answers.
const char* const meadowScroll = "scrolls/meadow.txt";

// The battle's clock, not real time: it stands still while the battle is paused, so two equal
// readings with frames between them show a pause.
double simulationTime()
{
    return SimManager::instance().simTime().time();
}

bool paused()
{
    return SimManager::instance().simTime().isPaused();
}

// The demo's scroll as the screen should show it: its lines joined by line feeds.
std::string meadowText()
{
    std::string text = testsupport::readFile(testsupport::demoDir() / meadowScroll);
    // Drops a single closing line feed, so "a\nb\n" becomes "a\nb" and line feeds stand only
    // between lines. The empty check comes first because back() on an empty string is undefined.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The battle's context run until it finishes; the scroll shown on the way is dismissed by a key,
// after its real-time delay.
std::unique_ptr<GuiContext> runToTheEnd(ScreenApp& app, std::unique_ptr<GuiContext> pBattle)
{
    // One leg is a stretch of battle and the scroll that may end it. Null comes back when the
    // battle does not finish in its allowance, when a context hands on no successor, or when the
    // fourth leg ends in a scroll too.
    for (int leg = 0; leg < 4; ++leg)
    {
        if (!campaigntest::finishes(app, *pBattle, 600))
            return nullptr;
        std::unique_ptr<GuiContext> pNext(pBattle->createNextContext());
        // The successor is made while the battle's context still exists; only then does that
        // context go, before frames run for the scroll.
        pBattle.reset();
        // Anything but a scroll ends the run, a null successor included, so the caller has to
        // check for null before using the result.
        if (!pNext || nameOf(*pNext) != "VLGuiIngameScrollDisplayContext")
            return pNext;
        // The key stays down until the context finishes, so the press may come before the delay is
        // over. The 60 s of real time keep a scroll that does not close from hanging the test.
        app.key(SDL_SCANCODE_A, true);
        const auto start = std::chrono::steady_clock::now();
        while (!pNext->isFinished() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            app.frame();
        // The release gets a frame of its own before the next context is made, so that the
        // following leg starts with the key up.
        app.key(SDL_SCANCODE_A, false);
        app.frames(1);
        pBattle.reset(pNext->createNextContext());
        if (!pBattle)
            return nullptr;
    }
    return nullptr;
}

// The parchment's brown border (cs_scroll_b.tga), through 16-bit textures.
bool brown(std::uint32_t p)
{
    // The shift binds tighter than the mask, so red is bits 16 to 23, green 8 to 15 and blue 0 to
    // 7. Accepted are red 114 to 126, green 66 to 78 and blue 26 to 38; 0x784820 is the exact
    // middle.
    return std::abs(int(p >> 16 & 0xFF) - 120) <= 6 && std::abs(int(p >> 8 & 0xFF) - 72) <= 6 &&
           std::abs(int(p & 0xFF) - 32) <= 6;
}

// The ink's strokes, darker than the border (their blends with the parchment are not counted).
bool ink(std::uint32_t p)
{
    // Red alone decides. Brown needs a red of at least 114, so no pixel is both ink and border;
    // keep this limit below that range if either changes.
    return int(p >> 16 & 0xFF) < 112;
}

// The fewest pixels of parchment between a line's ink and the brown border on the picture of a
// scroll centred on the screen, each row inside the border read from the middle column outwards
// to the border on both sides; -1 when no row has ink.
int inkMargin(const rentest::Frame& frame)
{
    // Both searches start at the frame's centre, which must lie inside the border. They stop at
    // the first brown pixel of the middle column, or at the frame's edge if there is none.
    const std::uint32_t middle = frame.width / 2;
    std::uint32_t top = frame.height / 2, bottom = frame.height / 2;
    while (top > 0 && !brown(frame.at(middle, top)))
        --top;
    while (bottom + 1 < frame.height && !brown(frame.at(middle, bottom)))
        ++bottom;
    int fewest = -1;
    // With the border found at rows 100 and 300, rows 102 to 297 are read, which leaves out the
    // border and the rows beside it. Adding 2 to y instead of taking it from bottom avoids
    // unsigned wrap-around. Here step is the reading direction and hides campaigntest::step.
    for (std::uint32_t y = top + 2; y + 2 < bottom; ++y)
        for (const int step : {-1, 1})
        {
            // Starts afresh for each side of a row, so ink left of the middle is not measured
            // against the right border.
            int lastInk = -1;
            // x is signed so that the leftward walk can pass 0 and end the loop; an unsigned x
            // would wrap round.
            for (int x = int(middle); x >= 0 && x < int(frame.width); x += step)
            {
                const std::uint32_t p = frame.at(std::uint32_t(x), y);
                if (brown(p))
                {
                    // Counts the pixels strictly between: last ink at 500 and border at 505 give
                    // 4. A side without ink, or one that reaches the frame's edge without meeting
                    // brown, adds no measurement.
                    if (lastInk >= 0 && (fewest < 0 || std::abs(x - lastInk) - 1 < fewest))
                        fewest = std::abs(x - lastInk) - 1;
                    break;
                }
                // Overwritten on the way outwards, so at the border it holds the outermost ink.
                if (ink(p))
                    lastInk = x;
            }
        }
    return fewest;
}
} // namespace

TEST(VLGuiIngameScrollDisplayContext, TheMeadowsScrollPausesTheBattleAtFiveSecondsAndAKeyDismissesItOnceTheDelayHasPassed)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = campaigntest::demoCampaignInBattle();
        auto pBattle = std::make_unique<VLGuiInGameContext>(pCampaign);
        // The battle has to end by itself here, since no key is pressed; what ends it is the
        // scroll request checked through the exit code.
        ASSERT_TRUE(campaigntest::finishes(app, *pBattle, 400));
        EXPECT_EQ(pBattle->exitCode(), VLGuiInGameContext::SCROLL);
        EXPECT_GE(simulationTime(), 5.0);
        // The rules' timers are tested at their manager's pace, not every frame.
        EXPECT_LT(simulationTime(), 7.0);
        EXPECT_TRUE(paused());
        // The scroll's delay runs from its screen's building.
        const auto shownAt = std::chrono::steady_clock::now();
        // shownAt was read just before this call, so the time measured from it is no shorter than
        // the screen's own wait, and the 2 s check below cannot fail through the order of the
        // readings.
        std::unique_ptr<GuiContext> pNext(pBattle->createNextContext());
        pBattle.reset();
        // The name is asserted before the static_cast below, which itself checks nothing.
        ASSERT_EQ(nameOf(*pNext), "VLGuiIngameScrollDisplayContext");
        const auto& shown = static_cast<const VLGuiIngameScrollDisplayContext&>(*pNext);
        EXPECT_FALSE(pCampaign->ingame()->scrollPending()) << "the request taken";
        ASSERT_NE(shown.screen(), nullptr);
        const std::string text(shown.screen()->text().view());
        EXPECT_EQ(text, meadowText());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "three lines";
        // The positions of the two line feeds give the middle line's length: at 10 and 131 it is
        // 131 - 10 - 1 = 120.
        const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
        EXPECT_EQ(second - first - 1, 120u) << "the long line whole";
        EXPECT_DOUBLE_EQ(shown.screen()->dismissDelay(), 2.0);
        // A paused clock must return the very same value, so the comparison after five frames is
        // exact, without a tolerance.
        const double stopped = simulationTime();
        app.frames(5);
        EXPECT_EQ(simulationTime(), stopped) << "the battle stands still under the scroll";
        // The longest line keeps clear of the border on both sides.
        EXPECT_GE(inkMargin(screentest::picture("scroll_over_the_battle")), 4);

        // A key held down does not dismiss it before 2 s of real time have passed.
        app.key(SDL_SCANCODE_A, true);
        // The key went down before the delay was over and is not pressed again, so the finish
        // shows that a held key counts once the time has passed.
        while (!pNext->isFinished() && std::chrono::steady_clock::now() - shownAt < std::chrono::seconds(60))
            app.frame();
        app.key(SDL_SCANCODE_A, false);
        EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - shownAt).count(), 2.0);
        std::unique_ptr<GuiContext> pBack(pNext->createNextContext());
        pNext.reset();
        ASSERT_EQ(nameOf(*pBack), "VLGuiInGameContext");
        // Checked before a frame is run: building the battle's context is enough to lift the
        // pause. The frames after it show that time really moves on.
        EXPECT_FALSE(paused()) << "the battle goes on";
        app.frames(3);
        EXPECT_GT(simulationTime(), stopped);
        // The context goes before the races are forgotten, the order kept at the end of the second
        // part too.
        pBack.reset();
        campaigntest::forgetRaces();

        // On the kernel's clock: a key held from the first frame dismisses the scroll in the first
        // frame after 2 s.
        pCampaign = campaigntest::demoCampaignInBattle();
        // Sets the request by hand, in place of running the battle to 5 s for the rule to make it.
        pCampaign->ingame()->setScrollToDisplay(SysPathName(meadowScroll));
        SteppedClock clock;
        // The scroll follows later changes to clock.now, so the clock is declared first and
        // outlives the context.
        auto pScroll = std::make_unique<VLGuiIngameScrollDisplayContext>(pCampaign, clock);
        app.key(SDL_SCANCODE_A, true);
        int frame = 0;
        while (frame < 120 && !pScroll->screen()->isFinished())
        {
            // Frame 60 sets the clock to exactly 2.0 s, which is not yet enough; frame 61 sets
            // about 2.033 s and closes the scroll. The limit of 120 frames is 4 s on this clock.
            clock.now = ++frame / 30.0;
            app.frame();
        }
        app.key(SDL_SCANCODE_A, false);
        EXPECT_EQ(frame, 61) << "the first frame after 2.0 s";
        // The loop watched the screen; these frames let the context that holds it finish in turn.
        app.frames(2);
        ASSERT_TRUE(pScroll->isFinished());
        pBack.reset(pScroll->createNextContext());
        pScroll.reset();
        ASSERT_EQ(nameOf(*pBack), "VLGuiInGameContext");
        pBack.reset();
        campaigntest::forgetRaces();
    });
}

TEST(VLGuiIngameScrollDisplay, PointerMovesAndTheMiddleButtonNeverDismissTheScrollTheRightButtonDoes)
{
    screentest::runScreen([](ScreenApp& app) {
        SteppedClock clock;
        VLGuiIngameScrollDisplay display("Scroll_Display_Menu", SysPathName(meadowScroll), clock);
        // 150 frames at 30 a second make 5 s. The middle button is down for ten frames and up for
        // ten, so new presses also come late, at frames 80, 100, 120 and 140, between 2.7 and 4.7
        // s.
        for (int frame = 1; frame <= 150; ++frame)
        {
            clock.now = frame / 30.0;
            app.moveMouse(100 + frame * 3, 100 + frame);
            app.mouseButton(SDL_BUTTON_MIDDLE, frame % 20 < 10);
            app.frame();
        }
        EXPECT_FALSE(display.isFinished()) << "5 s of pointer moves and middle clicks";
        app.mouseButton(SDL_BUTTON_MIDDLE, false);
        app.mouseButton(SDL_BUTTON_RIGHT, true);
        // The clock still stands at 5 s, so one frame with the right button down is enough.
        app.frame();
        EXPECT_TRUE(display.isFinished());
        app.mouseButton(SDL_BUTTON_RIGHT, false);
        app.frame();
    });
}

TEST(VLGuiIngameScrollDisplay, TheDismissDelayIsTheItemsWhenItReadsAsAtLeastATenthOfASecond)
{
    screentest::runScreen([](ScreenApp& app) {
        const struct
        {
            // An empty value leaves the DismissDelay line out of the dialog. A number below 0.1, a
            // word, or a number with text behind it falls back to 2.0; 0.1 itself is accepted.
            const char* pValue;
            double delay;
        } cases[] = {{"", 2.0}, {"0.05", 2.0}, {"soon", 2.0}, {"0.5x", 2.0}, {"0.1", 0.1}, {"0.5", 0.5}, {"3", 3.0}};
        // One dialog for each case goes into a single text that is read once; the index in the
        // name ties a dialog to its case.
        std::string dialogs;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            dialogs += "dialog Scroll_Delay_" + std::to_string(i) +
                       "\n{\n    viewport_rect 0 0 640 480\n    texture_group permanent\n"
                       "    model_file models/gui/core.lod\n    model_file models/gui/widgets.lod\n"
                       "    item Scroll\n    {\n        model scroll\n        font gui/fonts/scroll_ink.fnt\n"
                       "        position 320 400\n        width 300\n        MaxLines 4\n" +
                       (*cases[i].pValue ? std::string("        DismissDelay ") + cases[i].pValue + "\n" : "") +
                       "    }\n}\n";
        screentest::readDialogs(dialogs);
        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(cases[i].pValue);
            SteppedClock clock;
            VLGuiIngameScrollDisplay display("Scroll_Delay_" + std::to_string(i), SysPathName(meadowScroll), clock);
            EXPECT_DOUBLE_EQ(display.dismissDelay(), cases[i].delay);
            app.key(SDL_SCANCODE_A, true);
            // The delay is set as an absolute time, which works because each case has a new clock.
            // At exactly the delay the held key does nothing; one step later it closes the scroll.
            clock.now = cases[i].delay;
            app.frame();
            EXPECT_FALSE(display.isFinished()) << "not at the delay itself";
            clock.now = cases[i].delay + step;
            app.frame();
            EXPECT_TRUE(display.isFinished());
            // The release is handled in a frame before the display goes, so the next case begins
            // with a fresh press.
            app.key(SDL_SCANCODE_A, false);
            app.frame();
        }
    });
}

TEST(VLGuiIngameScrollDisplay, ReadsLinesWholeUpTo64KiBTheArchivesFileBeforeALooseOneAndNothingOfAMissingFile)
{
    screentest::runScreen([](ScreenApp&) {
        // The packed archive is in use: its copy of the demo's scroll, not the loose file.
        testsupport::writeFile(meadowScroll, "a loose copy\n");
        // Both copies exist now and differ, so the result tells which one was read.
        EXPECT_EQ(std::string(VLGuiIngameScrollDisplay::readText(SysPathName(meadowScroll)).view()), meadowText());

        // From here on loose files are read, which the cases below write themselves. The switch is
        // global and is set back at the end for the tests that follow.
        SysMetaFile::setUseMetaFile(false);
        // Longer than the limit of 64 * 1024 = 65536 characters, so the last 4464 must be cut off.
        const std::string longLine(70000, 'x');
        // The expected texts fix the rules: one closing line feed is dropped, empty lines inside
        // are kept, a carriage return before a line feed vanishes, and a last line without a line
        // feed still counts.
        const struct
        {
            const char* pName;
            std::string content;
            std::string expected;
        } cases[] = {
            {"two.txt", "one\ntwo\n", "one\ntwo"},
            {"open.txt", "one\ntwo", "one\ntwo"},
            {"gap.txt", "one\n\n\nfour\n", "one\n\n\nfour"},
            {"crlf.txt", "one\r\ntwo\r\n", "one\ntwo"},
            {"empty.txt", "", ""},
            {"long.txt", "short\n" + std::string(200, 'y') + "\nend", "short\n" + std::string(200, 'y') + "\nend"},
            {"huge.txt", longLine, longLine.substr(0, 64 * 1024)},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.pName);
            testsupport::writeFile(c.pName, c.content);
            EXPECT_EQ(std::string(VLGuiIngameScrollDisplay::readText(SysPathName(c.pName)).view()), c.expected);
        }
        EXPECT_EQ(std::string(VLGuiIngameScrollDisplay::readText(SysPathName("missing.txt")).view()), "");
        // The same path as in the first check now gives the loose file, without its closing line
        // feed.
        EXPECT_EQ(std::string(VLGuiIngameScrollDisplay::readText(SysPathName(meadowScroll)).view()), "a loose copy");
        SysMetaFile::setUseMetaFile(true);
    });
}

TEST(VLGuiCampaignOutroContext, ACompletedCampaignEndsInTheFilmThenTheSummaryWhoseButtonDeletesTheCampaign)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        // Race scores count their gross.
        setScoringSystemOption(1);
        // The squire has the hero's race and the scout another; the final score below depends on
        // this difference.
        VLGuiCampaign* pCampaign = campaigntest::campaignOf(
            "party.dat", "pc_character hero race_1 wizard_law start",
            "pc_character hero race_1 wizard_law start\nparty_member squire race_1 wizard_law\n"
            "party_member scout race_2 wizard_chaos");
        ASSERT_TRUE(pCampaign->prepareRegionGameData(1));
        pCampaign->startBattle();
        campaigntest::stepTheBattleClock();
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
        // One save must exist at this point, or the count of 0 at the end would prove nothing
        // about deletion.
        ASSERT_EQ(store.retrySaves().size(), 1u);

        // A rule completes the campaign; the hero's race scores 40 beside its kills.
        SysMetaFile::setUseMetaFile(false);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below.
        std::ofstream("complete.act") << "actions_and_conditions\n{\nconditions\n{\ntrue now\n}\nactions\n{\n"
                                         "modify_variable completed now\n{\nvariable campaign_complete\n"
                                         "operator =\nvalue 1\n}\n}\n}\n";
        // The condition holds at once, but it only marks the campaign as complete; the battle
        // still runs on until its own rule ends it. The archive is switched back on before that.
        actionsAndConditionsRead(SysPathName("complete.act"), pCampaign->ingame());
        SysMetaFile::setUseMetaFile(true);
        VLLogScenario::instance().raceScore(1).addGross(40);

        // The meadow's scroll still comes up on the way and is dismissed inside runToTheEnd.
        std::unique_ptr<GuiContext> pNext = runToTheEnd(app, std::make_unique<VLGuiInGameContext>(pCampaign));
        ASSERT_NE(pNext, nullptr);
        ASSERT_EQ(nameOf(*pNext), "VLGuiCampaignOutroContext");
        EXPECT_EQ(pCampaign->scoreSheet()->outcome(), VLLogScoreSheet::VICTORY) << "the meadow's rule at 12 s";
        const auto& outro = static_cast<const VLGuiCampaignOutroContext&>(*pNext);
        EXPECT_NE(outro.player(), nullptr);
        EXPECT_EQ(outro.mixerLine(), nullptr) << "a silent film";
        app.frames(8);
        // With no key pressed the film is still running after eight frames, so the finish further
        // down comes from the key.
        EXPECT_FALSE(pNext->isFinished());
        screentest::picture("campaign_outro");

        // The party: the squire shares the hero's race and adds nothing; the scout adds its race's.
        // (The battle's sheet knows the races of the scenario's names only.)
        VLLogScoreSheet& sheet = *pCampaign->scoreSheet();
        sheet.setRaceOfName(string("squire"), 1);
        sheet.setRaceOfName(string("scout"), 2);
        for (const char* pMember : {"squire", "scout"})
        {
            // The relation is entered in both directions, member to hero and hero to member.
            sheet.setDisposition(string(pMember), string("hero"), Disposition::PARTY_MEMBER);
            sheet.setDisposition(string("hero"), string(pMember), Disposition::PARTY_MEMBER);
        }
        ASSERT_TRUE(sheet.hasRaceScore(string("hero"))) << sheet;
        // Read before the members' scores are added, and kept as a number for the expected sums
        // below.
        const std::int32_t heroGross = sheet.raceScore(string("hero")).gross();
        EXPECT_GE(heroGross, 40) << sheet;
        VLLogScore squire(1), scout(2);
        squire.addGross(77);
        scout.addGross(30);
        sheet.addRaceScore(string("squire"), squire);
        sheet.addRaceScore(string("scout"), scout);
        // With a hero's gross of 40 the result must be 40 + 30 = 70; counting the squire's 77 as
        // well would give 147.
        EXPECT_EQ(VLGuiCampaignSummaryScreen::finalScore(*pCampaign), heroGross + 30);

        app.key(SDL_SCANCODE_A, true);
        app.frames(2);
        ASSERT_TRUE(pNext->isFinished());
        std::unique_ptr<GuiContext> pSummary(pNext->createNextContext());
        // The reference outro refers to this object and must not be used from here on.
        pNext.reset();
        app.key(SDL_SCANCODE_A, false);
        ASSERT_EQ(nameOf(*pSummary), "VLGuiCampaignSummaryScreenContext");
        app.moveMouse(600, 20);
        app.frames(3);
        screentest::picture("campaign_summary");
        const auto& screen = static_cast<const VLGuiCampaignSummaryScreen&>(
            *static_cast<const VLGuiMenuContext&>(*pSummary).screen());
        // The expected text is built from the same resource with the number filled in, so the
        // check does not depend on its wording.
        EXPECT_EQ(std::string(screen.scoreText().text().view()),
                  std::string(GuiResourceString(10298, string(std::to_string(heroGross + 30))).text().view()));
        EXPECT_EQ(screen.summaryText(), nullptr) << "no conclusion text";
        ASSERT_NE(screen.classText(), nullptr);
        EXPECT_EQ(std::string(screen.classText()->text().view()), "Wizard of Law");

        campaigntest::clickAt(app, 230, 60);
        ASSERT_TRUE(campaigntest::finishes(app, *pSummary, 10));
        // The successor is made while the summary still exists; by then the retry save is gone
        // from the store.
        pNext.reset(pSummary->createNextContext());
        EXPECT_EQ(nameOf(*pNext), "VLGuiMainMenuContext");
        EXPECT_EQ(store.retrySaves().size(), 0u) << "the campaign's retry save deleted with it";
        // The summary goes first, the main menu then runs two frames without it, and the races are
        // forgotten once both contexts are gone.
        pSummary.reset();
        app.frames(2);
        pNext.reset();
        campaigntest::forgetRaces();
    });
}
