// The screens' scenario actions: their blocks read through the action registry (what is built and
// what is not, the next line read as an action either way), and performed by greenvale's
// single-player battle from a rules file of the test's own; the conversation requests with their
// protagonists, prime actor and text id, a protagonist's death before and after the perform, and
// the wizard replacement's overlay rebuild.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/scriptedmusic.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/conversationactions.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/scriptedguiactions.hpp"
#include "game/screens/ingame/tests/savedworld.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionregistry.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/tests/recordingreporter.hpp"
#include "base/usererror.hpp"
#include "music/channel.hpp"
#include "music/player.hpp"
#include "persistence/istream.hpp"
#include "persistence/ostream.hpp"
#include "game/data/objectdata.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "simulation/truecondition.hpp"
#include "simulation/variableholder.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "utility/linetokeniser.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace
{
// The action of the text's first line over a true condition "c"; the tokeniser is left where the
// factory left it, and the line after it is read as a second action.
struct Read
{
    // Reads the text as one action and then a fixed second one, so a test sees both whether the
    // first was built and whether the factory stopped at the right place. A block that was refused
    // but not read to its closing brace would leave its remaining lines to be taken for the second
    // action.
    explicit Read(const std::string& text)
    {
        // The added newline matters for one-line texts such as "remove_timer_icon label c", which
        // would otherwise run into the second action. A block already ends in a newline, so there
        // it just gives a blank line.
        std::istringstream in(text + "\nshow_portmanteau next c\n");
        UtlLineTokeniser tokeniser(in, SysPathName("test.act"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        pFirst.reset(createAction(condition(), tokeniser, nullptr));
        // The first createAction needs no parseNextLine before it, the second does: the factory
        // leaves the tokeniser on the last line of what it read.
        tokeniser.parseNextLine();
        pNext.reset(createAction(condition(), tokeniser, nullptr));
        // A refused action leaves print empty, which is what the tables expect of it.
        if (pFirst)
        {
            std::ostringstream text;
            pFirst->print(text);
            print = text.str();
        }
    }
    // Makes a new condition on every call, so the two actions of one Read do not share one. Its
    // name matches the default condition of block().
    static SimCondition* condition()
    {
        SimCondition* pCondition = new SimTrueCondition("c");
        return pCondition;
    }
    // Null when the factory refused the text.
    std::unique_ptr<SimAction> pFirst;
    std::unique_ptr<SimAction> pNext;
    std::string print;
};

// Builds the text of an action with a braced body: block("play_music", "channel main\n") gives
// "play_music label c\n{\nchannel main\n}\n". The lines must end in a newline, or the closing
// brace joins the last of them. The condition may carry further words after its name, as "now
// remains_even_if_fired" does.
std::string block(const std::string& keyword, const std::string& lines, const std::string& condition = "c")
{
    return keyword + " label " + condition + "\n{\n" + lines + "}\n";
}

// Greenvale's single-player battle reading the rules of the text (from disk, the archive off).
struct Battle
{
    // The default conditions define "now" as true, so actions hung on it are due as soon as the
    // battle runs. A test that needs timers passes its own conditions and must define each name
    // its actions use.
    explicit Battle(const std::string& actions, const std::string& conditions = "true now\n")
    {
        // Comes before the models and the battle are read, since both look up files; the
        // destructor switches the archive back on.
        SysMetaFile::setUseMetaFile(false);
        ingametest::readModels();
        pBattle = std::make_unique<VLGuiIngame>(ingametest::scriptedBattleData("scripted.act", conditions, actions), cast,
                                                sheet, false);
        SimTime& clock = SimManager::instance().simTime();
        // These settings are made on the simulation manager's shared clock, not on the battle, so
        // a battle that is not made through this constructor has to set them itself.
        clock.rate(1000.0);
        clock.maxFrameTime(0.25);
    }
    ~Battle()
    {
        // The battle goes first, while the scenario still has its cast. The scenario is a
        // singleton that outlives this object, so its pointer to the cast must be cleared before
        // the member is destroyed.
        pBattle.reset();
        VLLogScenario::instance().setCastOfCharacters(nullptr);
        SysMetaFile::setUseMetaFile(true);
    }
    // The time is a reading of the simulation clock, not a duration: after runTo(3.0), runTo(6.0)
    // runs about three seconds more.
    void runTo(double seconds) { runBattleTo(*pBattle, seconds); }
    // Frames until the simulation clock has passed the time.
    static void runBattleTo(VLGuiIngame& ingame, double seconds)
    {
        SimTime& clock = SimManager::instance().simTime();
        for (long frames = 0; frames < 1000000 && clock.time() < seconds; ++frames)
            ingame.update();
        // A fatal assertion returns from this helper alone; the calling test carries on with its
        // next statement.
        ASSERT_GE(clock.time(), seconds);
    }
    // Counts the actions the conditions manager still holds. An action that was refused on reading
    // is not among them, and a performed one drops out unless it is marked to remain.
    static std::size_t actions() { return SimManager::instance().pConditionsManager()->actionCount(); }

    // The battle is given the cast and the sheet, so both are declared before it and therefore
    // destroyed after it.
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    std::unique_ptr<VLGuiIngame> pBattle;
};

// Builds the nested block that names an actor: reference("prime_actor", "wolf", "raiders") gives
// "prime_actor\n{\nname wolf\nrace raiders\n}\n". It ends in a newline, so references can be
// strung together inside a block.
std::string reference(const std::string& slot, const std::string& name, const std::string& race)
{
    return slot + "\n{\nname " + name + "\nrace " + race + "\n}\n";
}

VLLogActor& actor(std::int32_t race, std::string_view className)
{
    // The first actor of the class wins if the race has several. The tests pass race 1 for what
    // the rules call hero and race 2 for raiders.
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className)
            return *pActor;
    ADD_FAILURE() << "no " << className << " in race " << race;
    static VLLogActor* pNone = nullptr;
    return *pNone;
}
} // namespace

// Each case checks three things: whether the action was built, how its print begins, and that the
// following line still reads as an action. The last must hold for refused blocks too, or one bad
// block would spoil the rules after it.
TEST(VLGuiScriptedActions, BlocksBuildOnlyWhatTheirActionsNeedAndTheNextLineIsAnActionEitherWay)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        // A list whose track has no audio file does not read.
        testsupport::writeFile(std::filesystem::current_path() / "broken.tracklist", "track\n{\n}\n");
        const std::string menu = "track_list sounds/music/tracklists/menu.tracklist\n";
        // With the archive off, files are looked for on disk, which is what makes the missing
        // scroll and the broken track list fail here.
        SysMetaFile::setUseMetaFile(false);
        struct Case
        {
            std::string text;
            bool built;
            std::string print;
        };
        // Zero and a word are both refused as a countdown, while 30 is taken as the time left and
        // as the time first allotted. A keyword without its value and an empty block are refused
        // as well.
        const Case cases[] = {
            {block("play_music", "channel main\n" + menu), true, "VLGuiIActionPlayMusic(track list:\n"},
            {block("play_music", "channel bad-name\n" + menu), false, ""},
            {block("play_music", "channel main\ntrack_list broken.tracklist\n"), false, ""},
            {block("play_music", menu), false, ""},
            {block("show_timer_icon", "time 0\n"), false, ""},
            {block("show_timer_icon", "time x\n"), false, ""},
            {block("show_timer_icon", "time 30\n"), true,
             "VLGuiActionShowTimerIconI gameType = SINGLE_PLAYER_GAME timeToCountdown = 30 timeOriginallyAllocated = 30"},
            {"remove_timer_icon label c", true, ""},
            {"show_portmanteau label c", true, "VLGuiActionSetWantsPortmanteauI "},
            {block("display_scroll", "scroll_text data/no_such_scroll.txt\n"), false, ""},
            {block("display_scroll", "scroll_text data/db.dat\n"), true,
             "VLGuiDisplayScrollActionI textfile = " + std::string(SysPathName("data/db.dat").c_str()) + " "},
            {block("show_release_for_quick_battle", "character_name hero\n"), true,
             "VLGuiActionShowReleaseForQuickBattleI characterName = hero"},
            {block("show_release_for_quick_battle", "character_name\n"), false, ""},
            {block("remove_conversation_icon", "conversation meeting.cnv\n"), true,
             "VLGuiActionRemoveConversationIconI conversation_ meeting.cnv "},
            {block("remove_conversation_icon", ""), false, ""},
        };
        for (const Case& c : cases)
        {
            const Read read(c.text);
            EXPECT_EQ(read.pFirst != nullptr, c.built) << c.text;
            // Compares only as many characters as the case gives. An empty expectation therefore
            // accepts whatever a built action prints, as for remove_timer_icon.
            EXPECT_EQ(read.print.substr(0, c.print.size()), c.print) << c.text;
            // The cast gives null for a missing action as well as for one of another class, so
            // this catches both kinds of misreading.
            EXPECT_NE(dynamic_cast<VLGuiActionSetWantsPortmanteauI*>(read.pNext.get()), nullptr)
                << "the line after\n" << c.text;
        }

        // Outside a campaign a release only warns.
        const std::uint32_t warnings = BaseUserError::instance().warningCount();
        // The temporary Read owns the action and lives to the end of the statement, long enough
        // for the perform. The warning count belongs to a singleton, so it is compared with its
        // value from just before.
        Read(block("show_release_for_quick_battle", "character_name hero\n")).pFirst->checkAndPerform();
        EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);

        // Through the archive the scroll is not looked for.
        SysMetaFile::setUseMetaFile(true);
        // The same text was refused in the table above while the archive was off.
        EXPECT_NE(Read(block("display_scroll", "scroll_text data/no_such_scroll.txt\n")).pFirst, nullptr);
    });
}

TEST(VLGuiScriptedActions, PerformedOnTheBattleTheyRaiseItsRequestsAndTheReleaseListGrows)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        // Used twice in the rules below, to show that the list of released names keeps duplicates.
        const std::string release = block("show_release_for_quick_battle", "character_name hero\n", "now");
        Battle battle("remove_timer_icon r now\nshow_portmanteau p now\n" +
                      block("display_scroll", "scroll_text data/db.dat\n", "now") + release + release +
                      block("show_timer_icon", "time 30\n", "now"));
        VLGuiIngame& ingame = *battle.pBattle;
        ASSERT_NE(ingame.overlay(), nullptr);
        // The timer removal, the portmanteau, the scroll, two releases and the timer icon, counted
        // before a frame has run.
        EXPECT_EQ(Battle::actions(), 6u);
        const string& released = VLGuiCampaign::releasedForSkirmishCharacterNameListVariable();
        // The releases append to this variable, so it is put in place, empty, before the battle
        // runs. The first makes it "hero", the second "hero,hero".
        SimManager::instance().pConditionsManager()->variables().add(new SimMetaVariable(released, string()));
        battle.runTo(3.0);
        EXPECT_EQ(Battle::actions(), 0u) << "each performed once";
        EXPECT_TRUE(ingame.portmanteauRequested());
        ASSERT_TRUE(ingame.scrollPending());
        EXPECT_EQ(ingame.takeScrollToDisplay(), SysPathName("data/db.dat"));
        EXPECT_EQ(std::string(SimManager::instance().variable(released)->stringValue().c_str()), "hero,hero");
        // Removing no timer did nothing; the campaign countdown shows 30 seconds.
        ASSERT_TRUE(ingame.overlay()->hasCountdownTimer());
        EXPECT_DOUBLE_EQ(ingame.overlay()->countdownTotal(), 30.0);
    });
}

namespace
{
// Sees its actor's deletion.
struct Watcher : W4dObserver
{
    // Attaching here means the actor must still be alive when the watcher is made.
    explicit Watcher(VLLogActor& actor) { actor.attach(this); }
    bool beNotified(W4dSubject*, std::int32_t event, std::int32_t) override
    {
        // Event 0 is the deletion. The flag stays set once raised, and false is returned for that
        // event alone.
        gone = gone || event == 0;
        return event != 0;
    }
    bool gone = false;
};

// Kills the watched actor, unless the battle has done so, and runs the battle until the world
// has deleted it.
void killAndDelete(Battle& battle, Watcher& watcher, VLLogActor& victim)
{
    // The watcher is asked first because the reference to the victim is dangling once the actor
    // has been deleted; the short circuit then keeps isDead from being called on it.
    if (!watcher.gone && !victim.isDead())
        victim.takeDamage(victim.hitPoints(), RACE_2, false);
    SimTime& clock = SimManager::instance().simTime();
    // Death and deletion are separate steps, so the battle runs on in half seconds until the
    // watcher reports, for at most 120 simulated seconds from now.
    const double until = clock.time() + 120.0;
    while (!watcher.gone && clock.time() < until)
        battle.runTo(clock.time() + 0.5);
    ASSERT_TRUE(watcher.gone) << "the dead actor is deleted";
}
} // namespace

TEST(VLGuiScriptedActions, ConversationRequestsFillTheirSlotsAndStayWithTheirLiveProtagonists)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        const std::string law = reference("protagonist1", "wizard_law", "hero");
        const std::string goblin = reference("protagonist3", "goblin", "hero");
        // Four actions on two conditions: the kept request, the one without slot 1 and the first
        // start hang on "now", the last start on a timer at 150, which leaves time to kill its
        // protagonist first.
        Battle battle(
            // Offered again at every check.
            block("request_conversation", "conversation meeting.cnv\n" + law + goblin, "now remains_even_if_fired") +
                // The prime actor alone is no slot 1.
                block("request_conversation", "conversation alone.cnv\n" + reference("prime_actor", "goblin", "hero"),
                      "now") +
                block("start_conversation", "conversation meeting.cnv\n" + law + goblin, "now") +
                // Its goblin dies before it is due.
                block("start_conversation", "conversation late.cnv\n" + reference("protagonist1", "goblin", "hero"), "late"),
            "true now\ntimer late 150\n");
        VLGuiIngame& ingame = *battle.pBattle;
        ASSERT_NE(ingame.overlay(), nullptr);
        // The kept request and the two starts. The request for alone.cnv was refused on reading,
        // so it was not added.
        EXPECT_EQ(Battle::actions(), 3u) << "no request without slot 1";
        // These are references to actors owned by the world. The wolf and the goblin are deleted
        // in the course of the test, and after that the checks compare with null or with the
        // wizard only.
        VLLogActor& wizard = actor(1, "wizard_law");
        VLLogActor& hero = actor(1, "goblin");
        VLLogActor& wolf = actor(2, "wolf");
        // Attached before a frame runs, since the battle may kill either actor by itself.
        Watcher heroSeen(hero);
        Watcher wolfSeen(wolf);

        // The prime actor and the text id: from the block, else the prime actor's class, else
        // slot 1's (which is then the prime actor); an unknown id name is ignored.
        const std::string wolfPrime = reference("prime_actor", "wolf", "raiders");
        const std::string wizardSlot = reference("protagonist1", "wizard_law", "hero");
        struct Case
        {
            std::string lines;
            VLLogActor* pPrime;
            std::int32_t id;
        };
        // The first two cases differ only in the id name: a known one gives 1010, an unknown one
        // falls back to the wolf's own text. In the last the bat cannot be found, and the result
        // is the same as with no prime actor at all.
        const Case cases[] = {
            {wizardSlot + wolfPrime + "display_string_id IDS_SPELL_DESCRIPTION_NONE\n", &wolf, 1010},
            {wizardSlot + wolfPrime + "display_string_id ids_no_such_text\n", &wolf, wolf.physicalData().stringId()},
            {wizardSlot, &wizard, wizard.physicalData().stringId()},
            {wizardSlot + reference("prime_actor", "bat", "nobody"), &wizard, wizard.physicalData().stringId()},
        };
        for (const Case& c : cases)
        {
            const Read read(block("request_conversation", "conversation prime.cnv\n" + c.lines));
            EXPECT_NE(dynamic_cast<VLGuiActionSetWantsPortmanteauI*>(read.pNext.get()), nullptr) << c.lines;
            const auto* pRequest = dynamic_cast<const VLGuiRequestConversationActionI*>(read.pFirst.get());
            ASSERT_NE(pRequest, nullptr) << c.lines;
            EXPECT_EQ(pRequest->primeActor(), c.pPrime) << c.lines;
            EXPECT_EQ(pRequest->displayStringId(), c.id) << c.lines;
            // The vector counts from 0, so "protagonist1" of the text is element 0.
            EXPECT_EQ(pRequest->protagonists()[0], &wizard);
        }

        // Slot 1 and a file are required; "protagonist12" is slot 1, "protagonistx" no slot; an
        // actor that is not found leaves its slot empty.
        EXPECT_EQ(Read(block("start_conversation", "conversation m.cnv\n" + goblin)).pFirst, nullptr);
        EXPECT_EQ(Read(block("start_conversation", wizardSlot)).pFirst, nullptr);
        EXPECT_EQ(Read(block("start_conversation", "conversation m.cnv\n" + reference("protagonist1", "goblin", "nobody")))
                      .pFirst,
                  nullptr)
            << "an unknown race gives no reference";
        {
            const Read slots(block("start_conversation", "conversation m.cnv\n" +
                                                             reference("protagonist12", "wizard_law", "hero") +
                                                             reference("protagonistx", "archer", "hero") +
                                                             reference("protagonist5", "dragon", "hero")));
            const auto* pStart = dynamic_cast<const VLGuiStartConversationActionI*>(slots.pFirst.get());
            ASSERT_NE(pStart, nullptr);
            // There are five slots whatever the text fills. The dragon of protagonist5 is not in
            // the battle, and its slot stays null without the start being refused.
            EXPECT_EQ(pStart->protagonists(), (ctl_pvector<VLLogActor>{&wizard, nullptr, nullptr, nullptr, nullptr}));
            // The expected text takes its tail from the actual print, so only the part up to and
            // including the conversation line is checked; 20 is the length of "conversation_
            // m.cnv\n".
            EXPECT_EQ(slots.print, "VLGuiStartConversationActionI protagonist 0 wizard_law\nconversation_ m.cnv\n" +
                                       slots.print.substr(slots.print.find("conversation_ m.cnv\n") + 20));
        }

        // A prime actor that is no protagonist is watched: its deletion clears it, and the
        // request made before (watching it) is deleted after without touching it.
        const Read prime(block("request_conversation", "conversation prime.cnv\n" + wizardSlot + wolfPrime));
        const auto* pRequest = dynamic_cast<const VLGuiRequestConversationActionI*>(prime.pFirst.get());
        ASSERT_NE(pRequest, nullptr);
        // Stays alive through the wolf's death, like the request above, to show that both drop
        // their pointer to it.
        VLGuiConversationDescriptorI offered;
        offered.setProtagonists(pRequest->protagonists());
        offered.setPrimeActor(&wolf);
        // Those deleted before the wolf no longer watch it.
        {
            // The objects of this scope are destroyed at its closing brace, before the kill. If
            // one were still attached, the wolf's deletion would notify an object that no longer
            // exists. They cover the wolf as prime actor of a request and of a descriptor, and as
            // protagonist of a start.
            const Read gone(block("request_conversation", "conversation prime.cnv\n" + wizardSlot + wolfPrime));
            ASSERT_NE(gone.pFirst, nullptr);
            const Read started(block("start_conversation", "conversation m.cnv\n" + reference("protagonist1", "wolf", "raiders")));
            ASSERT_NE(started.pFirst, nullptr);
            VLGuiConversationDescriptorI forgotten;
            forgotten.setProtagonists(pRequest->protagonists());
            forgotten.setPrimeActor(&wolf);
        }
        killAndDelete(battle, wolfSeen, wolf);
        EXPECT_EQ(pRequest->primeActor(), nullptr);
        EXPECT_FALSE(pRequest->cancelled()) << "the prime actor is no protagonist";
        EXPECT_EQ(offered.primeActor(), nullptr);
        // Losing a prime actor who fills no slot clears the pointer and no more; losing a
        // protagonist ends the conversation, as the goblin's death shows further down.
        EXPECT_FALSE(offered.terminating());

        // The frames run while waiting for the wolf's deletion have also performed the start that
        // was due at once.
        ASSERT_TRUE(ingame.conversationPending());
        // Taking the descriptor hands it to the caller and empties the battle's pending slot,
        // which is why nothing is pending a few checks later.
        std::unique_ptr<VLGuiConversationDescriptorI> pStarted(ingame.takePendingConversation());
        EXPECT_EQ(pStarted->fileName(), string("meeting.cnv"));
        EXPECT_EQ(pStarted->protagonist(1), &wizard);
        EXPECT_EQ(pStarted->protagonist(2), nullptr);
        EXPECT_EQ(pStarted->protagonist(3), &hero);
        EXPECT_EQ(pStarted->protagonist(4), nullptr);
        EXPECT_EQ(pStarted->protagonist(5), nullptr);
        std::ostringstream print;
        print << *pStarted;
        // The print skips empty slots and numbers the others from 0, whereas protagonist() counts
        // from 1: the goblin is protagonist(3) but printed as 2.
        EXPECT_EQ(print.str(), "VLGuiConversationDescriptorI meeting.cnv 0 wizard_law 2 goblin ");
        const std::size_t offers = ingame.overlay()->conversationBank().entryCount();
        EXPECT_GE(offers, 1u);
        // The current time is added because runTo takes a clock reading.
        battle.runTo(SimManager::instance().simTime().time() + 4.5);
        EXPECT_GT(ingame.overlay()->conversationBank().entryCount(), offers) << "a kept request offers again at every check";
        EXPECT_FALSE(ingame.conversationPending());

        // The goblin of the start that is not yet due dies; the started conversation is cut short.
        VLGuiConversationDescriptorI both;
        // The goblin is both slot 1 and prime actor here, so a single deletion has to clear two
        // pointers.
        both.setProtagonists(ctl_pvector<VLLogActor>{&hero, &wizard, nullptr, nullptr, nullptr});
        both.setPrimeActor(&hero);
        // Called directly with an event other than 0; the true result means that the descriptor
        // goes on watching.
        EXPECT_TRUE(both.beNotified(&hero, 3, 0)) << "other events change nothing";
        EXPECT_EQ(both.primeActor(), &hero);
        EXPECT_FALSE(both.terminating());
        // The goblin sits in slot 1 of one descriptor and slot 3 of the other. Each clears just
        // that slot and turns to terminating, and the wizard keeps his place in the started one.
        killAndDelete(battle, heroSeen, hero);
        EXPECT_EQ(both.protagonist(1), nullptr);
        EXPECT_EQ(both.primeActor(), nullptr);
        EXPECT_TRUE(both.terminating());
        EXPECT_EQ(pStarted->protagonist(3), nullptr);
        EXPECT_TRUE(pStarted->terminating());
        EXPECT_EQ(pStarted->protagonist(1), &wizard);
        // One second past the timer on which the last start hangs.
        battle.runTo(151.0);
        EXPECT_FALSE(ingame.conversationPending()) << "a start whose protagonist died does nothing";

    });
}

namespace
{
// Asks the controller afresh on each call, because a replacement changes which wizard is the local
// one. The cast is unchecked and relies on the controller's wizard being a VLLogWizard.
VLLogWizard& localWizard()
{
    return static_cast<VLLogWizard&>(*VLLogScenario::instance().localController().wizard());
}

using ingametest::SavedBattle;
} // namespace

TEST(VLGuiScriptedActions, ReplacingTheLocalWizardRebuildsTheOverlayAComputersLeavesItAlone)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        // At 3 the local race, hero, takes the raiders' wizard; at 9 the raiders take one from
        // hero. Both blocks are alike but for the races, so the different outcomes come from which
        // race is the local player's.
        Battle battle(block("replace_race_wizard", "race hero\nget_wizard_from_race raiders\n", "local") +
                          block("replace_race_wizard", "race raiders\nget_wizard_from_race hero\n", "computer"),
                      "timer local 3\ntimer computer 9\n");
        VLGuiIngame& ingame = *battle.pBattle;
        // Looked up before the first replacement, to be compared by identity with the local wizard
        // after it.
        VLLogWizard& raiders = static_cast<VLLogWizard&>(actor(2, "wizard_chaos"));
        // A dead local wizard leaves the battle without an overlay until it is rebuilt.
        ingame.localWizardDied(localWizard());
        ASSERT_EQ(ingame.overlay(), nullptr);
        // Between the two timers, so only the first replacement has been performed.
        battle.runTo(6.0);
        EXPECT_EQ(&localWizard(), &raiders) << "the raiders' wizard took over";
        EXPECT_NE(ingame.overlay(), nullptr) << "rebuilt";
        EXPECT_FALSE(ingame.localWizardDead());

        // Drops the overlay once more, so that a rebuild by the second replacement would show.
        ingame.localWizardDied(localWizard());
        battle.runTo(12.0);
        EXPECT_EQ(ingame.overlay(), nullptr) << "the computer's race had no wizard of the local player";
    });
}

TEST(VLGuiScriptedActions, ASavedBattleRestartsItsScriptedMusicAndItsActionsActOnTheRestoredBattle)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 2, SysRegistry::CURRENT_USER);
        RecordingReporter reporter;
        VLGuiManager::instance().initSound(reporter);
        ASSERT_NE(VLGuiManager::instance().musicPlayer(), nullptr);
        // The data base, made by the preload, registers the screen actions' classes.
        VLGuiDataBase::instance();
        // Carries the save out of the scope below. The first battle is destroyed completely before
        // the second is read, so the two do not share the singletons.
        std::string bytes;
        {
            Battle battle(block("play_music", "channel main\ntrack_list sounds/music/tracklists/menu.tracklist\n", "now") +
                              "show_portmanteau p later\n" +
                              block("replace_race_wizard", "race hero\nget_wizard_from_race raiders\n", "later"),
                          "true now\ntimer later 6\n");
            // Past the music, which is due at once, and short of the timer at 6. The two actions
            // still waiting are what the save has to carry.
            battle.runTo(3.0);
            MusicChannel* pMain = VLGuiManager::instance().musicPlayer()->channel("main");
            ASSERT_TRUE(scriptedMusicTrackList().isSet());
            // Compares the holders, so the channel must be playing the very same list object and
            // not an equal one.
            EXPECT_EQ(pMain->trackList().holder(), scriptedMusicTrackList().holder());
            EXPECT_EQ(std::string(scriptedMusicChannelName().c_str()), "main");
            EXPECT_EQ(Battle::actions(), 2u);

            std::ostringstream target(std::ios::binary);
            SavedBattle game{&battle.cast, &battle.sheet, battle.pBattle.get()};
            {
                // The scope ends the output stream before the bytes are taken from its target.
                PerOstream out(target);
                out << game;
            }
            ASSERT_TRUE(game.done);
            bytes = target.str();
        }
        // The player and the scripted music state outlive the battle. Both are cleared so that a
        // list found after loading can only have come from the save.
        VLGuiManager::instance().stopMusic();
        clearScriptedMusicState();

        VLLogCastOfCharacters cast;
        VLLogScoreSheet sheet;
        std::istringstream source(bytes, std::ios::binary);
        // No battle is given this time; reading makes one and leaves it in pRead.
        SavedBattle game{&cast, &sheet};
        {
            PerIstream in(source);
            in >> game;
            ASSERT_FALSE(in.failed()) << in.errorText();
        }
        ASSERT_TRUE(game.done);
        // Takes ownership of the battle that was read. It is declared after the cast and the
        // sheet, so it is also destroyed before them if a later assertion leaves early.
        std::unique_ptr<VLGuiIngame> pRestored(game.pRead);
        EXPECT_EQ(VLGuiPersistence::instance().ingame(), pRestored.get());
        ASSERT_TRUE(scriptedMusicTrackList().isSet()) << "the list was playing when saved";
        MusicChannel* pMain = VLGuiManager::instance().musicPlayer()->channel("main");
        EXPECT_EQ(pMain->trackList().holder(), scriptedMusicTrackList().holder()) << "started again on load";
        // The list begins again at its first track.
        EXPECT_EQ(pMain->trackIndex(), 0u);
        // The portmanteau and the replacement; the music action had been performed before the save
        // and does not come back.
        EXPECT_EQ(Battle::actions(), 2u);

        SimTime& clock = SimManager::instance().simTime();
        // This battle did not go through Battle's constructor, so the clock gets the same settings
        // by hand.
        clock.rate(1000.0);
        clock.maxFrameTime(0.25);
        // Takes the overlay away first, so that its return can be put down to the restored
        // replacement action.
        pRestored->localWizardDied(localWizard());
        ASSERT_EQ(pRestored->overlay(), nullptr);
        // Past the timer at 6, on which both restored actions wait.
        Battle::runBattleTo(*pRestored, 7.0);
        EXPECT_TRUE(pRestored->portmanteauRequested()) << "the read action's battle is the restored one";
        EXPECT_NE(pRestored->overlay(), nullptr) << "the read replacement rebuilt the restored battle's overlay";
        // The same order as in Battle's destructor: the battle, then the scenario's pointer to the
        // local cast, which is about to go out of scope.
        pRestored.reset();
        VLLogScenario::instance().setCastOfCharacters(nullptr);
        SysMetaFile::setUseMetaFile(true);
    });
}
