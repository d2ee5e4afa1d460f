// The multiplayer set-up's screens on one computer, without a session: the start of the set-up
// from the store, the character menu and the portmanteau in their multiplayer forms with their
// contexts, the time handed between them, the talismans fitted, and a lost session's popup.

#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/qbmpcharactermenucontext.hpp"
#include "game/screens/campaign/qbmpportmanteaucontext.hpp"
#include "game/screens/campaign/quickbattlecharactermenu.hpp"
#include "game/screens/campaign/statisticspendervalue.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogscaffoldstack.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/qbmpsetup.hpp"
#include "game/screens/ingame/countdowntimer.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"

#include <gtest/gtest.h>

#include <memory>

using screentest::ScreenApp;

namespace
{
// The OK button of a "Big_Message_Popup" (tools/gui/core.py), in window points.
constexpr int MESSAGE_OK_X = 290, MESSAGE_OK_Y = 290;

// Builds the data store that each set-up test starts from. The argument picks the path: with 0 the
// set-up opens the portmanteau at once, with 1 it opens the character menu first. The limits and
// counts set here are the numbers the tests read back from the character, so a change here needs
// the same change there.
std::unique_ptr<VLGuiMultiplayerDataStore> storeWithLocalPlayer(std::uint32_t statistics)
{
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setStatisticsAndTalisman(statistics);
    pStore->setMagicItemsType(0);
    // The selection time is in minutes while the screens count seconds: 2 here is the 120.0 the
    // tests expect of timeRemaining().
    pStore->setSelectionTime(2);
    pStore->setControlLimit(12);
    pStore->setWizardMaxMana(150);
    pStore->setWizardMaxHitPoints(90);
    // Chaos, neutral and law counts add up to the character's talisman count: 2 + 2 + 1 = 5, as
    // the fixed-statistics test expects.
    pStore->setChaosTalismanCount(2);
    pStore->setNeutralTalismanCount(2);
    pStore->setLawTalismanCount(1);
    pStore->setXps(300);
    pStore->setMagicItems(3);
    // The record must carry the local player's id. With records of other players alone the set-up
    // makes no player character and goes back to the game selection, as the last test shows.
    VLGuiMultiplayerPlayerData record(NetNetwork::instance().localPlayerId());
    record.race = 1;
    record.wizardMesh = 0;
    pStore->setPlayer(record);
    return pStore;
}

// Sums all three banks, so that a comparison before and after a fitting holds whichever bank the
// talismans were put into.
std::size_t talismans(const VLLogPortmanteau& portmanteau)
{
    std::size_t count = 0;
    for (int bank = 0; bank < 3; ++bank)
        count += portmanteau.talismanBank(std::size_t(bank)).size();
    return count;
}

// Takes ownership of the raw context. When it is null or of another type, the test is marked
// failed with the name of what came instead, and the result is null, so callers assert the result
// before they use it.
template <class Context>
std::unique_ptr<Context> as(GuiContext* pContext)
{
    auto* pTyped = dynamic_cast<Context*>(pContext);
    // EXPECT, not ASSERT: an ASSERT returns without a value, which does not compile in a function
    // that returns one.
    EXPECT_NE(pTyped, nullptr) << (pContext ? pContext->name().c_str() : "no context");
    // The returned pointer would be null here and own nothing, so a context of the wrong type has
    // to be deleted by hand.
    if (!pTyped)
        delete pContext;
    return std::unique_ptr<Context>(pTyped);
}

// Gives the context at most 20 rounds of a frame and an update, so a screen that never finishes
// fails the caller's assertion instead of hanging the test. The callers pass one object twice,
// since their contexts are also the update responders.
bool runUntilFinished(ScreenApp& app, GuiContext& context, GuiUpdateResponder& responder)
{
    for (int i = 0; i < 20 && !context.isFinished(); ++i)
    {
        app.frame();
        responder.update();
    }
    // Asked again because the loop also ends on its count: a context that finishes in the
    // twentieth round still counts as finished.
    return context.isFinished();
}
} // namespace

TEST(VLGuiQBMPSetUp, FixedStatisticsGiveTheSettingsAndGoStraightToThePortmanteauWithTheFullTime)
{
    screentest::runScreen([](ScreenApp& app) {
        // Declared before the context, so it is destroyed after the context and its screen.
        widgettest::TestClock clock;
        auto pContext = as<VLGuiQBMPPortmanteauContext>(vlGuiStartMultiplayerSetUp(storeWithLocalPlayer(0)));
        ASSERT_TRUE(pContext);
        VLGuiMultiplayerDataStore& store = *pContext->dataStore();
        const VLLogCharacterData& character = store.castOfCharacters().pcCharacter();
        EXPECT_EQ(character.label().name, "r1");
        EXPECT_EQ(character.label().className, VLPhysDataParser::instance().generalData().wizardName(0).name());
        EXPECT_EQ(character.controlLimit(), 12);
        EXPECT_EQ(character.maxMana(), 150);
        EXPECT_EQ(character.maxHitPoints(), 90);
        EXPECT_EQ(character.talismanCount(), 5);
        ASSERT_TRUE(character.hasPortmanteau());

        VLGuiPortmanteau& screen = *pContext->screen();
        // Compared as a whole, not bit by bit: with fixed statistics the countdown is the sole
        // option, so a stray character button or slider flag would fail here.
        EXPECT_EQ(screen.options(), VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN);
        EXPECT_NEAR(screen.timeRemaining(), 120.0, 2.0);
        EXPECT_EQ(screen.returnButton(), nullptr);
        ASSERT_NE(screen.sessionPopup(), nullptr);
        app.frames(3);
        screentest::picture("qbmp_portmanteau_fixed");
    });
}

TEST(VLGuiQBMPSetUp, ThePortmanteausChatLineClosedByTheCancelKeyOrSentHandsTheFocusToProceed)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pContext = as<VLGuiQBMPPortmanteauContext>(vlGuiStartMultiplayerSetUp(storeWithLocalPlayer(0)));
        ASSERT_TRUE(pContext);
        VLGuiPortmanteau& screen = *pContext->screen();
        ASSERT_NE(screen.chat(), nullptr);
        VLGuiChatLine& line = *screen.chat()->chatLine();
        app.frames(3);
        // Both keys are tried on the same screen, so the second pass also shows that the line
        // opens again after the cancel key closed it.
        for (const SDL_Scancode closing : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN})
        {
            app.tap(SDL_SCANCODE_F4);
            app.frames(2);
            ASSERT_TRUE(line.hasFocus());
            EXPECT_FALSE(screen.proceedButton().hasFocus());
            // Text is waiting in the line in both passes: the cancel key closes it with the text
            // unsent, Return sends it.
            app.text("hi");
            app.frames(2);
            screentest::picture(closing == SDL_SCANCODE_ESCAPE ? "qbmp_portmanteau_chat_open" : "qbmp_portmanteau_chat_send");
            app.tap(closing);
            app.frames(2);
            EXPECT_FALSE(line.isOpen()) << closing;
            EXPECT_TRUE(screen.proceedButton().hasFocus()) << closing;
            // The focus passes to the proceed button on the very key that closes the line; that
            // key must not also count as a press of the button.
            EXPECT_FALSE(screen.isFinished()) << "the cancel key and the chat never leave the screen";
        }
        app.frames(2);
        screentest::picture("qbmp_portmanteau_chat_closed");
    });
}

TEST(VLGuiQBMPSetUp, BoughtStatisticsLeadToTheCharacterMenuAndTheTimeGoesBackAndForthWithThePortmanteau)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        auto pStore = storeWithLocalPlayer(1);
        auto pMenuContext = as<VLGuiQBMPCharacterMenuContext>(vlGuiStartMultiplayerSetUp(std::move(pStore)));
        ASSERT_TRUE(pMenuContext);
        // The store was moved into the set-up, so from here on it is reached through the context
        // that holds it.
        VLGuiMultiplayerDataStore& store = *pMenuContext->dataStore();
        VLLogCharacterData& character = store.castOfCharacters().pcCharacter();
        const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
        // The free steps stop at the statistic's maximum and cannot be given back.
        EXPECT_LE(character.talismanCount(), general.talismanNumberStat().maximum);
        EXPECT_FALSE(character.isUpgraded(TALISMANS));
        // All 300 points are still there: the free steps are not paid from the pot.
        EXPECT_EQ(character.experiencePot().points(), 300);

        VLGuiQuickBattleCharacterMenu& menu = *pMenuContext->screen();
        EXPECT_EQ(menu.cancelButton(), nullptr) << "the multiplayer form has no cancel button";
        EXPECT_NEAR(menu.timeRemaining(), 120.0, 2.0);
        // The menu's cancel key leaves nothing.
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        EXPECT_FALSE(menu.isFinished());
        app.frames(2);
        screentest::picture("qbmp_character_menu");

        // Two talismans bought: the portmanteau's talismans are fitted to the statistic, and its
        // countdown goes on from the menu's.
        const std::size_t before = talismans(character.portmanteau());
        // Changes the statistic alone. With 5 talismans in the banks it becomes 7, and the banks
        // must have caught up by the time the portmanteau opens.
        character.setTalismanCount(std::int32_t(before) + 2);
        app.click(540, 450);
        ASSERT_TRUE(runUntilFinished(app, *pMenuContext, *pMenuContext));
        // Read before the next context is made, so it is an upper bound for the time the
        // portmanteau may show.
        const double menuLeft = menu.timeRemaining();
        auto pPortmanteauContext = as<VLGuiQBMPPortmanteauContext>(pMenuContext->createNextContext());
        ASSERT_TRUE(pPortmanteauContext);
        VLGuiPortmanteau& screen = *pPortmanteauContext->screen();
        EXPECT_EQ(talismans(character.portmanteau()), before + 2);
        EXPECT_LE(screen.timeRemaining(), menuLeft);
        EXPECT_GT(screen.timeRemaining(), menuLeft - 5.0);
        // Gives the bounds above their force: had the menu used no time, a countdown started
        // afresh at 120 would pass them too.
        EXPECT_LT(menuLeft, 120.0);
        EXPECT_NE(screen.returnButton(), nullptr) << "the character button";
        EXPECT_EQ(screen.options(), VLGuiPortmanteau::PORTMANTEAU_BANK_TOGGLES |
                                        VLGuiPortmanteau::PORTMANTEAU_ALIGNMENT_SLIDER |
                                        VLGuiPortmanteau::PORTMANTEAU_COUNTDOWN |
                                        VLGuiPortmanteau::PORTMANTEAU_MOVABLE_TALISMANS |
                                        VLGuiPortmanteau::PORTMANTEAU_CHARACTER_BUTTON);
        app.frames(3);
        screentest::picture("qbmp_portmanteau_from_character_menu");

        // "Character_Button": back to the character menu with the time then left.
        app.click(45, 25);
        ASSERT_TRUE(runUntilFinished(app, *pPortmanteauContext, *pPortmanteauContext));
        // This exit code separates going back from proceeding; the next context is then the
        // character menu.
        EXPECT_EQ(pPortmanteauContext->exitCode(), VLGuiPortmanteau::CHARACTER);
        const double portmanteauLeft = screen.timeRemaining();
        auto pBack = as<VLGuiQBMPCharacterMenuContext>(pPortmanteauContext->createNextContext());
        ASSERT_TRUE(pBack);
        EXPECT_LE(pBack->screen()->timeRemaining(), portmanteauLeft);
        EXPECT_GT(pBack->screen()->timeRemaining(), portmanteauLeft - 5.0);
    });
}

TEST(VLGuiQBMPSetUp, ALostSessionShowsItsPopupASecondEventReplacesItAndClosingItLeavesTheSession)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pContext = as<VLGuiQBMPCharacterMenuContext>(vlGuiStartMultiplayerSetUp(storeWithLocalPlayer(1)));
        ASSERT_TRUE(pContext);
        VLGuiMessageBroker& broker = pContext->dataStore()->messageBroker();
        VLGuiSessionPopup& session = *pContext->screen()->sessionPopup();
        // The screen's own scaffolds are on the stack already, so the popup is counted relative to
        // this size.
        const std::size_t stacked = VLGuiDialogScaffoldStack::instance().size();
        // The event is raised on the broker directly, which stands in for the network as no
        // session is running.
        broker.sessionLost();
        app.frames(2);
        EXPECT_EQ(session.shownStringId(), 10015u);
        broker.hostMigrated();
        app.frames(2);
        EXPECT_EQ(session.shownStringId(), 10491u);
        EXPECT_EQ(VLGuiDialogScaffoldStack::instance().size(), stacked + 1) << "one popup, the first replaced";
        screentest::picture("qbmp_character_menu_host_gone");
        // Neither event ends the screen by itself; it stays until the player closes the popup.
        EXPECT_FALSE(pContext->isFinished());

        app.click(MESSAGE_OK_X, MESSAGE_OK_Y);
        ASSERT_TRUE(runUntilFinished(app, *pContext, *pContext));
        EXPECT_EQ(pContext->screen()->exitCode(), VLGuiQuickBattleCharacterMenu::NETWORK_POPUP_CLOSED);
        EXPECT_EQ(session.popup(), nullptr);
        auto pNext = as<VLGuiQBMPGameSelectMenuContext>(pContext->createNextContext());
        // The left side guards the right: a failed cast gives null, which must not be
        // dereferenced.
        EXPECT_TRUE(pNext && pNext->dataStore());
    });
}

TEST(VLGuiQBMPSetUp, WithoutARecordOfTheLocalPlayerTheSessionIsLeft)
{
    screentest::runScreen([](ScreenApp&) {
        // Built by hand because storeWithLocalPlayer would add the very record that has to be
        // absent.
        auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
        pStore->setStatisticsAndTalisman(0);
        // Any id other than the local one would do; the offset makes sure the two differ.
        VLGuiMultiplayerPlayerData other(NetNetwork::instance().localPlayerId() + 7);
        other.race = 2;
        pStore->setPlayer(other);
        auto pNext = as<VLGuiQBMPGameSelectMenuContext>(vlGuiStartMultiplayerSetUp(std::move(pStore)));
        ASSERT_TRUE(pNext);
        EXPECT_FALSE(pNext->dataStore()->castOfCharacters().hasPcCharacter());
    });
}
