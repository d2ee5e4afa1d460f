// The portmanteau's contexts: the campaign's between battles and over a paused battle, and the
// quick battle's from the options menu, from the character menu and from a running battle, each
// built after start-up over the demo campaign's hero and driven through the window's pump.

#include "game/screens/campaign/tests/portmanteauscreens.hpp"

#include "game/screens/campaign/alignmentslider.hpp"
#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/qbspcharactermenucontext.hpp"
#include "game/screens/campaign/qbspportmanteaucontext.hpp"
#include "game/screens/campaign/quickbattlecharactermenu.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/scene.hpp"

#include "libdev/render/tests/readback.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using screentest::ScreenApp;

namespace
{
constexpr float PROCEED_X = 575, PROCEED_Y = 30;
// Two buttons share this point: Realm Map in the campaign's portmanteau and Cancel in the quick
// battle's. The exit code tells which one was there.
constexpr float RETURN_X = 80, RETURN_Y = 456;
// This point is clicked as a button and also read back as a pixel, since the hero's portrait is
// drawn on it.
constexpr float CHARACTER_X = 44, CHARACTER_Y = 454;

// The campaign with the hero, its battle greenvale's skirmish (law the player, chaos the computer).
VLGuiCampaign* campaignInBattle()
{
    ingametest::readModels();
    // The races go to the scenario, which is global, before the battle starts, and forgetRaces
    // takes them out again at the end of the test.
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
    VLLogScenario::instance().setRaceNames(races);
    VLGuiCampaign* pCampaign = pmscreentest::campaignWithHero();
    pCampaign->setGameData(ingametest::skirmishData());
    // The game data has to be in place before the battle starts. The campaign is returned as a raw
    // pointer, and the caller hands it to a context.
    pCampaign->startBattle();
    return pCampaign;
}

// The scenario outlives the test, so its races and its cast are cleared for the next one. Called
// after the contexts have been destroyed, when no battle is using them.
void forgetRaces()
{
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

// The battle counts as shown only when both its viewport and its scene are drawn.
bool battleShown(const VLGuiCampaign& campaign)
{
    const VLGuiIngameScaffold& scaffold = campaign.ingame()->ingameScaffold();
    return scaffold.viewport().renderEnabled() && scaffold.root().scene()->renderEnabled();
}

// Not the opposite of battleShown: with the viewport on and the scene off both functions return
// false, so a battle that is only half switched fails either check.
bool battleHidden(const VLGuiCampaign& campaign)
{
    const VLGuiIngameScaffold& scaffold = campaign.ingame()->ingameScaffold();
    return !scaffold.viewport().renderEnabled() && !scaffold.root().scene()->renderEnabled();
}

// Frames until the context has finished, as the sequencer asks it.
template <class Context>
bool finishes(ScreenApp& app, Context& context)
{
    // Asks before each frame, so a context that has already finished costs no frame, and one that
    // never finishes gives up after ten.
    for (int i = 0; i < 10 && !context.isFinished(); ++i)
        app.frame();
    return context.isFinished();
}

VLGuiQBSPOptions selectionOfTenMinutes()
{
    VLGuiQBSPOptions options;
    // In minutes, while the screen counts in seconds: 10 becomes 600.
    options.selectionTime_ = 10;
    options.magicItemsType_ = 0;
    return options;
}
} // namespace

TEST(VLGuiSPPortmanteauContext, BetweenBattlesLeadsOnByProceedWithTheRealmMapButtonBeside)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pContext = std::make_unique<VLGuiSPPortmanteauContext>(pmscreentest::campaignWithHero());
        // A reference into the context. Making the next context destroys the screen, after which
        // screen() is null and this must not be touched.
        VLGuiPortmanteau& screen = *pContext->screen();
        EXPECT_EQ(screen.options(), VLGuiPortmanteau::PORTMANTEAU_REALM_MAP_BUTTON);
        ASSERT_NE(screen.returnButton(), nullptr);
        EXPECT_EQ(screen.countdown(), nullptr);
        app.moveMouse(636, 236);
        app.frames(3);
        screentest::picture("campaign_portmanteau");

        pmscreentest::clickAt(app, PROCEED_X, PROCEED_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_EQ(pContext->exitCode(), VLGuiPortmanteau::PROCEED);
        EXPECT_EQ(pContext->screen(), nullptr);
        ASSERT_NE(pNext, nullptr) << "the region's screen";
        EXPECT_EQ(std::string(pNext->name().view()), "VLGuiCampaignEnterRegionScreenContext");
        // The campaign belongs to the region's context now, so destroying the portmanteau's
        // context afterwards does not touch it.
        EXPECT_EQ(pContext->campaign(), nullptr) << "handed on";
        pNext.reset();
        app.frames(2);

        // A new context over a new campaign, as the first campaign has been handed on and a
        // finished context has no screen left.
        pContext = std::make_unique<VLGuiSPPortmanteauContext>(pmscreentest::campaignWithHero());
        app.frames(2);
        pmscreentest::clickAt(app, RETURN_X, RETURN_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        pContext->createNextContext();
        EXPECT_EQ(pContext->exitCode(), VLGuiPortmanteau::REALM_MAP);
        pContext.reset();
        app.frames(2);
    });
}

// The campaign's portmanteau opened from inside a battle has no optional parts: its options are 0,
// so there is no return button, and the alignment slider is locked. Proceed is the way out, back
// to the same battle.
TEST(VLGuiSPPortmanteauContext, DuringABattleTheBattleStandsStillUnseenUntilProceed)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = campaignInBattle();
        ASSERT_TRUE(pCampaign->hasIngame());
        auto pContext = std::make_unique<VLGuiSPPortmanteauContext>(pCampaign);
        VLGuiPortmanteau& screen = *pContext->screen();
        EXPECT_EQ(screen.options(), 0);
        EXPECT_EQ(screen.returnButton(), nullptr);
        EXPECT_TRUE(screen.slider().isDisabled());
        EXPECT_TRUE(battleHidden(*pCampaign));

        const double before = SimManager::instance().simTime().time();
        app.moveMouse(636, 236);
        app.frames(60);
        // Exact equality is meant: the simulation must not advance at all in the sixty frames, not
        // merely run slowly.
        EXPECT_EQ(SimManager::instance().simTime().time(), before);
        screentest::picture("portmanteau_over_a_battle");

        pmscreentest::clickAt(app, PROCEED_X, PROCEED_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        // Back into the battle, whose context takes the campaign.
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        auto* pBattleContext = dynamic_cast<VLGuiInGameContext*>(pNext.get());
        ASSERT_NE(pBattleContext, nullptr);
        EXPECT_EQ(pBattleContext->campaign(), pCampaign);
        EXPECT_EQ(pContext->campaign(), nullptr);
        EXPECT_EQ(pContext->exitCode(), VLGuiPortmanteau::PROCEED);
        // The battle is drawn again as soon as the next context has been made, while the old
        // context still exists.
        EXPECT_TRUE(battleShown(*pCampaign));
        pContext.reset();
        // The battle's context has the campaign by now, so the scenario's races are cleared only
        // after it is gone.
        pNext.reset();
        forgetRaces();
        app.frames(2);
    });
}

TEST(VLGuiQBSPPortmanteauContext, FromTheOptionsMenuCountsDownTheSelectionTimeAndCancelDropsTheCharacter)
{
    screentest::runScreen([](ScreenApp& app) {
        // Time for the countdown moves only when a test adds to now, so the seconds can be
        // compared exactly. The clock is declared before the contexts that are given its address
        // and therefore outlives them.
        widgettest::TestClock clock;
        auto pContext = std::make_unique<VLGuiQBSPPortmanteauContext>(selectionOfTenMinutes(),
                                                                      pmscreentest::campaignHero(), &clock);
        VLGuiPortmanteau& screen = *pContext->screen();
        EXPECT_EQ(screen.options(), 68);
        ASSERT_NE(screen.countdown(), nullptr);
        EXPECT_DOUBLE_EQ(screen.timeRemaining(), 600.0);
        // The total equals the time remaining here because the countdown starts full. The tests
        // below open it partly run down.
        EXPECT_DOUBLE_EQ(screen.countdown()->total(), 600.0);
        app.moveMouse(636, 236);
        app.frames(3);
        screentest::picture("quick_battle_from_options");

        pmscreentest::clickAt(app, RETURN_X, RETURN_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        {
            // The inner scope destroys the options menu before the portmanteau's context is looked
            // at again.
            const std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
            ASSERT_NE(pNext, nullptr);
            EXPECT_EQ(pNext->name(), "VLGuiQBSPOptionsMenuContext");
        }
        EXPECT_EQ(pContext->exitCode(), VLGuiPortmanteau::CANCEL);
        EXPECT_EQ(pContext->character(), nullptr);
        pContext.reset();
        app.frames(2);

        // The countdown running out leads to the loading screen, as Proceed does, with the character.
        for (const bool proceed : {false, true})
        {
            pContext = std::make_unique<VLGuiQBSPPortmanteauContext>(selectionOfTenMinutes(),
                                                                     pmscreentest::campaignHero(), &clock);
            app.frames(2);
            // The first turn lets the time run out: 600 seconds are added at once to a countdown
            // of exactly 600, so nothing is left and no real waiting is needed. The second turn
            // clicks Proceed. Both must lead to the same next context and differ only in the exit
            // code.
            if (proceed)
                pmscreentest::clickAt(app, PROCEED_X, PROCEED_Y);
            else
                clock.now += 600.0;
            ASSERT_TRUE(finishes(app, *pContext));
            std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
            EXPECT_EQ(pContext->exitCode(), proceed ? VLGuiPortmanteau::PROCEED : VLGuiPortmanteau::COUNTDOWN_OVER);
            ASSERT_NE(pNext, nullptr);
            EXPECT_EQ(pNext->name(), "VLGuiQBSPGameLoadingContext");
            EXPECT_EQ(pContext->character(), nullptr) << "handed on";
            // Gone before its first update, which would load the battle.
            pNext.reset();
            pContext.reset();
            app.frames(2);
        }
    });
}

// Opens the portmanteau with a character who owns more talismans than he may carry and with part
// of the time already used, then goes back to the character menu. The second half repeats the
// opening with another setting for the magic items.
TEST(VLGuiQBSPPortmanteauContext, FromTheCharacterMenuFitsTheTalismansAndWearsThePortrait)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        std::unique_ptr<VLLogCharacterData> pHero = pmscreentest::campaignHero();
        pHero->setTalismanCount(3);
        // Taken before pHero is moved away. Moving a unique_ptr hands over the pointer and leaves
        // the character where it is, so this reference stays good for as long as the character
        // lives.
        VLLogPortmanteau& portmanteau = pHero->portmanteau();
        auto pContext =
            std::make_unique<VLGuiQBSPPortmanteauContext>(selectionOfTenMinutes(), std::move(pHero), 30.0, &clock);
        VLGuiPortmanteau& screen = *pContext->screen();
        EXPECT_EQ(screen.options(), 47);
        EXPECT_DOUBLE_EQ(screen.timeRemaining(), 30.0);
        // The 30.0 passed in is the time left, while the total still comes from the options: 10
        // minutes, or 600 seconds. The countdown thus opens with 570 seconds already gone.
        EXPECT_DOUBLE_EQ(screen.countdown()->total(), 600.0);
        // Five talismans to three: the centre's empty one, then the left's (of equal counts the
        // higher bank first).
        EXPECT_EQ(pmtest::bankContents(portmanteau.talismanBank(0)), "emberroot");
        EXPECT_EQ(pmtest::bankContents(portmanteau.talismanBank(1)), "");
        EXPECT_EQ(pmtest::bankContents(portmanteau.talismanBank(2)), "toadstool moonpetal");
        EXPECT_EQ(screen.previewTextureKey(), "wizard_law_portrait");
        app.moveMouse(636, 236);
        app.frames(3);
        const rentest::Frame frame = screentest::picture("quick_battle_from_character_menu");
        // The portrait, not the grey stand-in.
        const std::uint32_t pixel =
            frame.at(std::uint32_t(pmtest::windowX(CHARACTER_X)), std::uint32_t(pmtest::windowY(CHARACTER_Y)));
        // The texture key alone would not show that the portrait is really drawn, so the picture
        // is read at that point. The pixel is printed in hex if it is still the grey.
        EXPECT_FALSE(rentest::near(pixel, 136, 136, 136)) << std::hex << pixel;

        clock.now += 5.0;
        pmscreentest::clickAt(app, CHARACTER_X, CHARACTER_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        // Back to the character menu with the character and the time left.
        std::unique_ptr<GuiContext> pBack(pContext->createNextContext());
        EXPECT_EQ(pContext->exitCode(), VLGuiPortmanteau::CHARACTER);
        // 30 seconds less the 5 added to the clock. The frames run in between cost nothing, since
        // they do not move the test's clock.
        EXPECT_DOUBLE_EQ(pContext->secondsLeft(), 25.0);
        ASSERT_NE(pBack, nullptr);
        ASSERT_EQ(pBack->name(), "VLGuiQBSPCharacterMenuContext");
        const auto& characterMenu = static_cast<const VLGuiQBSPCharacterMenuContext&>(*pBack);
        // The same address shows that the character itself came back and not a copy, so changes
        // made in the portmanteau stay with him.
        EXPECT_EQ(&characterMenu.character()->portmanteau(), &portmanteau);
        EXPECT_DOUBLE_EQ(characterMenu.screen()->timeRemaining(), 25.0);
        pBack.reset();
        pContext.reset();
        app.frames(2);

        // With the magic items in character the talismans stay.
        pHero = pmscreentest::campaignHero();
        pHero->setTalismanCount(3);
        VLLogPortmanteau& kept = pHero->portmanteau();
        VLGuiQBSPOptions inCharacter = selectionOfTenMinutes();
        inCharacter.magicItemsType_ = 2;
        pContext = std::make_unique<VLGuiQBSPPortmanteauContext>(inCharacter, std::move(pHero), 30.0, &clock);
        // The count is 3 here too, yet the empty talismans are still in their banks: with this
        // setting the limit is not applied.
        EXPECT_EQ(pmtest::bankContents(kept.talismanBank(0)), "emberroot -");
        EXPECT_EQ(pmtest::bankContents(kept.talismanBank(1)), "-");
        pContext.reset();
        app.frames(2);
    });
}

// Unlike the campaign's portmanteau, this one hides the battle without stopping it. Its time comes
// from the scenario's game data rather than from the options and is written back there on leaving.
TEST(VLGuiQBSPPortmanteauContext, FromARunningBattleTheBattleRunsOnAndTakesTheTimeLeftBack)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        VLGuiCampaign* pCampaign = campaignInBattle();
        ASSERT_TRUE(pCampaign->hasIngame());
        VLLogGameData& data = VLLogScenario::instance().gameData();
        data.winConditions_ = 1;
        data.timeLimit_ = 300.0;
        data.timeRemaining_ = 120.0;
        SimManager::instance().simTime().rate(10.0);

        auto pContext = std::make_unique<VLGuiQBSPPortmanteauContext>(pCampaign, &clock);
        VLGuiPortmanteau& screen = *pContext->screen();
        // The expected value follows the context's own options, so the check holds whichever way
        // the statistics and talisman setting stands.
        EXPECT_EQ(screen.options(), pContext->options().statisticsAndTalisman_ != 0 ? 15 : 4);
        EXPECT_DOUBLE_EQ(screen.timeRemaining(), 120.0);
        EXPECT_DOUBLE_EQ(screen.countdown()->total(), 300.0);
        EXPECT_TRUE(battleHidden(*pCampaign));

        const double before = SimManager::instance().simTime().time();
        app.moveMouse(636, 236);
        app.frames(20);
        // The simulation has to move on within twenty frames although the battle is not drawn. Its
        // rate was set to 10 above.
        EXPECT_GT(SimManager::instance().simTime().time(), before) << "the battle runs under the portmanteau";
        screentest::picture("portmanteau_over_a_running_battle");

        clock.now += 20.0;
        pmscreentest::clickAt(app, PROCEED_X, PROCEED_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(pNext->name(), "VLGuiQBSPInGameContext");
        EXPECT_EQ(pContext->campaign(), nullptr);
        // 120 seconds less the 20 added to the clock. The twenty frames of simulation did not
        // count against it, as the countdown follows the clock it was given and not the
        // simulation's time. The game data is fetched afresh, so this reads what the battle will
        // use.
        EXPECT_DOUBLE_EQ(VLLogScenario::instance().gameData().timeRemaining_, 100.0);
        EXPECT_TRUE(battleShown(*pCampaign));
        pContext.reset();
        pNext.reset();
        forgetRaces();
        app.frames(2);
    });
}
