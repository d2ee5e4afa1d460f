// The GUI message broker between processes on 127.0.0.1: this process hosts the session with its
// multiplayer data store, and joiners (children of this program, each with a store of its own) join
// it and act on the test's commands. Every wait is bounded and waits on what it expects to see.

#include "game/screens/core/tests/network/brokersession.hpp"

#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayersettings.hpp"
#include "game/screens/core/timedgameaction.hpp"

#include "game/data/mobileactor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "maths/transform3d.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/network.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace brokertest;

namespace
{
// Texts are compared in hexadecimal because a joiner answers in "key=value" lines, where a raw
// newline or control byte would blur the result.
std::string hexOfText(const std::string& text)
{
    return hexOf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Everything the host sent before the mark has arrived at the joiner once it shows the mark.
State markedState(VLGuiMultiplayerDataStore& store, Joiner& joiner, const std::string& mark)
{
    // The mark goes out last, over the same link as whatever the host sent before it, so its
    // arrival proves that the rest has arrived too.
    store.messageBroker().sendChatToAll(string(std::string_view(mark)));
    return joiner.run("waitchat " + mark);
}

// The joiner's state once its store holds what the host's does, with nothing of either still on
// its way. The joiner's request for all the data, which it sent on joining, has reached the host
// once a chat line it sends after it has (a link keeps its order); the answer draws a new seed,
// which the host's mark then follows. Both lines name the joiner: a line another joiner's
// agreement left in a history would pass the wait at once.
State agreedState(VLGuiMultiplayerDataStore& store, Joiner& joiner, const std::string& mark)
{
    // The id makes the text differ per joiner: with the mark "settled" and the ids 5 and 6 the
    // lines are "settled 5" and "settled 6", so two joiners can share a mark.
    const std::string own = mark + " " + std::to_string(joiner.id());
    joiner.run("chat " + own + " asked");
    // An EXPECT, since an ASSERT needs a function that returns void; after a timeout the helper
    // still goes on to its mark, and the test is already marked as failed.
    EXPECT_TRUE(pumpUntil([&] { return hasChatLine(store, own + " asked"); })) << own;
    return markedState(store, joiner, own);
}

// Gives each test a session of its own, hosted by this process with a fresh store. Joiners are
// locals of the test body, so their destructors have ended the children before TearDown closes the
// session.
class GuiSession : public testing::Test
{
protected:
    void SetUp() override
    {
        // This reads the data anew, so it comes before the wizards' variables are set and before
        // the store is made.
        useDemoData();
        setWizardsAvailable(1);
        pStore_ = std::make_unique<VLGuiMultiplayerDataStore>();
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(hostSession(*pStore_));
        hostId_ = NetNetwork::instance().localPlayerId();
    }

    void TearDown() override
    {
        // The session closes while the store and its broker still exist; the store goes
        // afterwards.
        NetNetwork::instance().closeSession();
        pStore_.reset();
    }

    VLGuiMessageBroker& broker() { return pStore_->messageBroker(); }
    // Returns a copy, so a test may alter it to build a message without touching the store, and
    // must call again to see a change. An id without a record gives a blank Record(0) instead of
    // an access to an empty optional.
    Record record(std::uint32_t id) const
    {
        const std::optional<Record> held = recordOf(*pStore_, id);
        return held ? *held : Record(0);
    }
    // A joiner's answer to a command says nothing about whether the host has handled the request
    // it sent, so the result is awaited in the host's store.
    bool raceBecomes(std::uint32_t id, std::uint32_t race) const
    {
        return pumpUntil([&] { return record(id).race == race; });
    }

    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::uint32_t hostId_ = 0;
};
} // namespace

// The entry point of the child processes. In an ordinary run the role is not set and the test
// skips itself; a process that sets the role must set the name as well, because a std::string
// cannot be made from a null pointer.
TEST(GuiSessionChild, Run)
{
    const char* pRole = std::getenv("VL2_GUI_ROLE");
    if (!pRole)
        GTEST_SKIP() << "runs as a joiner of the session tests";
    runJoiner(pRole, std::getenv("VL2_GUI_NAME"));
}

// Follows the races as they are handed out: the host holds 1, Ann gets 2 and Bo 3, and each later
// request moves one holder while the others stay put.
TEST_F(GuiSession, JoinersTakeTheFreeRacesAndSlotsAndEveryStoreHoldsTheHostsData)
{
    EXPECT_EQ(record(hostId_).race, 1u);
    EXPECT_EQ(record(hostId_).playerSlotDesignation, 0u);
    Joiner ann("ann", "ann");
    ASSERT_TRUE(ann.ready());
    EXPECT_EQ(record(ann.id()).race, 2u);
    EXPECT_EQ(record(ann.id()).playerSlotDesignation, 1u);
    EXPECT_EQ(record(ann.id()).wizardMesh, 1u) << "the first wizard no one holds";
    EXPECT_EQ(record(ann.id()).livesRemaining, 3u);
    State seen = agreedState(*pStore_, ann, "mark 1");
    // An answer without "store" yields an empty string here, which fails the comparison instead of
    // throwing.
    EXPECT_EQ(seen["store"], storeBytes(*pStore_)) << "the same records and settings, the seed the host drew included";
    EXPECT_LE(pStore_->randomSeed(), 254u);

    Joiner bo("bo", "bo");
    ASSERT_TRUE(bo.ready());
    EXPECT_EQ(record(bo.id()).race, 3u);
    EXPECT_EQ(record(bo.id()).playerSlotDesignation, 2u);

    // Two joiners asking for race 3: the first gets it, the second the next free one.
    bo.run("race 5");
    // Bo must have left race 3 at the host before Ann asks for it; the two requests travel over
    // different links, which have no common order.
    ASSERT_TRUE(raceBecomes(bo.id(), 5));
    ann.run("race 3");
    ASSERT_TRUE(raceBecomes(ann.id(), 3));
    bo.run("race 3");
    // Race 3 is Ann's by now, so the search goes upwards from there and ends at 4.
    ASSERT_TRUE(raceBecomes(bo.id(), 4));
    // A computer player takes race 2, the first free one, and steps down from it past the host's 1 to 8.
    broker().addAIPlayer(3);
    const std::uint32_t computer = 1;
    ASSERT_EQ(record(computer).isAI, 1u);
    // Race 2 is free because Ann gave it up for race 3.
    EXPECT_EQ(record(computer).race, 2u);
    broker().selectPreviousRace(computer);
    EXPECT_EQ(record(computer).race, 8u);
    // 8 and then 1 are held: 2.
    bo.run("race 8");
    // The search wraps round after 8, which the computer player now holds, and reaches 2, which
    // that player has just left.
    ASSERT_TRUE(raceBecomes(bo.id(), 2));

    EXPECT_EQ(agreedState(*pStore_, ann, "mark 2")["store"], storeBytes(*pStore_));
    EXPECT_EQ(agreedState(*pStore_, bo, "mark 3")["store"], storeBytes(*pStore_));
    // A request for a held race is answered with another race and does not count as dropped.
    EXPECT_EQ(broker().droppedCount(), 0u);
}

// Sends handmade messages from a joined process and compares the host's and Bo's stores and drop
// counters before and after each. A chat line sent behind the forged message shows when it has
// been handled.
TEST_F(GuiSession, WhatAJoinerForgesIsDroppedAndCountedAndOnlyItsOwnLostLifeIsTaken)
{
    Joiner forger("forger", "ann");
    ASSERT_TRUE(forger.ready());
    Joiner bo("bo", "bo");
    ASSERT_TRUE(bo.ready());
    // Data still on its way from the joining would change the stores between the two snapshots, so
    // both joiners are brought level first.
    agreedState(*pStore_, forger, "settled");
    agreedState(*pStore_, bo, "settled");

    // These are copies of true records with the race alone changed to 7, which no one holds, so a
    // refusal cannot come from the race being taken.
    Record hosts = record(hostId_);
    hosts.race = 7;
    Record bos = record(bo.id());
    bos.race = 7;
    Record own = record(forger.id());
    Record shortOwn = own;
    // The lambda runs at once and cuts the last byte off an otherwise valid message, so its length
    // is all that is wrong with it.
    const Bytes shortPlayerData = [&] {
        Bytes bytes = playerDataMessage(PLAYER_DATA, shortOwn);
        bytes.pop_back();
        return bytes;
    }();
    // One past the last race: stepping down from race 1 wraps to 8, so the races run from 1 to 8.
    own.race = 9;
    VLGuiAllMultiplayerDataMessage all;
    // Carries the forger's record alone, so a store that accepted it would no longer match its
    // earlier snapshot.
    all.addRecord(record(forger.id()));
    all.setSettings(pStore_->settings());
    const VLGuiAllMultiplayerDataMessage::Bytes allBytes = all.bytes();
    struct Forgery
    {
        const char* what;
        Bytes message;
        std::uint32_t droppedByBo; // the requests are the host's alone to answer
    };
    const Forgery forgeries[] = {
        {"PLAYER_DATA for the host's id", playerDataMessage(PLAYER_DATA, hosts), 1},
        {"a request naming the other joiner", playerDataMessage(REQUEST_CHANGE_PLAYER_DATA, bos), 0},
        {"START_GAME", guiMessage(START_GAME), 1},
        {"ALL_MULTIPLAYER_DATA", Bytes(allBytes.begin(), allBytes.end()), 1},
        {"a 26-byte PLAYER_DATA", shortPlayerData, 1},
        {"a request for race 9", playerDataMessage(REQUEST_CHANGE_PLAYER_DATA, own), 0},
    };
    int mark = 0;
    for (const Forgery& forgery : forgeries)
    {
        SCOPED_TRACE(forgery.what);
        const std::string hostBefore = storeBytes(*pStore_);
        const std::uint32_t hostDropped = broker().droppedCount();
        const State boBefore = bo.run("print");
        // A new number per round, since a line from an earlier round is still in the history and
        // would end the wait too soon.
        const std::string text = "forged " + std::to_string(++mark);
        forger.run("raw " + hexOf(forgery.message.data(), forgery.message.size()));
        // Follows the raw message on the same link, so once the host shows this text the forgery
        // has been dealt with and the counter can be read.
        forger.run("chat " + text);
        ASSERT_TRUE(pumpUntil([&] { return hasChatLine(*pStore_, text); }));
        EXPECT_EQ(broker().droppedCount(), hostDropped + 1);
        EXPECT_EQ(storeBytes(*pStore_), hostBefore);
        const State boAfter = bo.run("waitchat " + text);
        // Here at() throws when the key is missing, so a joiner that did not answer fails the test
        // instead of comparing two empty values.
        EXPECT_EQ(std::stoul(boAfter.at("dropped")), std::stoul(boBefore.at("dropped")) + forgery.droppedByBo);
        EXPECT_EQ(boAfter.at("store"), boBefore.at("store"));
        EXPECT_EQ(boAfter.at("starting"), "0");
    }

    // Its own record with a life less (and another race): the life is taken, the race is not.
    Record lower = record(forger.id());
    lower.livesRemaining = 1;
    lower.race = 6;
    const std::uint32_t dropped = broker().droppedCount();
    // The temporary message lives until the end of the full expression, so the pointer stays valid
    // while hexOf reads it; wireSize gives the length without building the message twice.
    forger.run("raw " + hexOf(playerDataMessage(PLAYER_DATA, lower).data(), VLGuiPlayerDataMessage::wireSize));
    ASSERT_TRUE(pumpUntil([&] { return record(forger.id()).livesRemaining == 1; }));
    EXPECT_EQ(record(forger.id()).race, 2u);
    // A message that is taken in part is not counted as dropped.
    EXPECT_EQ(broker().droppedCount(), dropped);
    forger.run("chat lowered");
    const State boSees = bo.run("waitchat lowered");
    // Bo's store matches the host's again, so the lowered life has reached the other joiner as
    // well, and the forged race has not stuck there.
    EXPECT_EQ(boSees.at("store"), storeBytes(*pStore_));
}

TEST_F(GuiSession, ChatArrivesCutUnderTheSendersNameWithoutControlCharactersAndShowsItsMarkupAsTyped)
{
    Joiner ann("ann", "an\x1bn");
    ASSERT_TRUE(ann.ready());
    markedState(*pStore_, ann, "settled");
    // Counted after the settling line is through, so the waits below can look for exactly one and
    // then two lines more.
    const std::size_t before = pStore_->chatHistory().size();

    std::string text;
    // Makes 3000 characters, of which the first 2042 are expected to arrive and the last 958 to be
    // cut off.
    for (int i = 0; i < 300; ++i)
        text += "0123456789";
    const State sent = ann.run("chat " + text);
    EXPECT_EQ(sent.at("sent"), "1");
    ASSERT_TRUE(pumpUntil([&] { return pStore_->chatHistory().size() == before + 1; }));
    const VLGuiChatHistoryEntry& line = pStore_->chatHistory().back();
    EXPECT_EQ(line.name(), "ann") << "the session's name, its escape byte gone";
    EXPECT_EQ(line.text().size(), 2042u);
    EXPECT_EQ(std::string(line.text().view()), text.substr(0, 2042));
    EXPECT_EQ(line.colourMarkup(), "<colour:r2>");
    EXPECT_EQ(sent.at("chatText"), hexOfText(text.substr(0, 2042))) << "the sender keeps what it sent";
    EXPECT_EQ(sent.at("chatName"), hexOfText("ann"));

    // Markup stays as typed, for the plain text that shows it; control characters go.
    const State marked = ann.run("chathex " + hexOfText("<colour:red>hi\x1b" "1\x1b\n!"));
    ASSERT_TRUE(pumpUntil([&] { return pStore_->chatHistory().size() == before + 2; }));
    // After "hi" come an escape, "1", an escape, a newline and "!"; the three control characters
    // go and "1!" is left.
    EXPECT_EQ(pStore_->chatHistory().back().text(), "<colour:red>hi1!");
    EXPECT_EQ(marked.at("chatText"), hexOfText("<colour:red>hi1!"));
    EXPECT_EQ(broker().droppedCount(), 0u);
}

TEST_F(GuiSession, TheStartClosesTheSessionTellsTheJoinersAndRestartsBothClocksThenTheLogicChecksWhoDrivesARace)
{
    HeardListener heard;
    // The broker is given a pointer to a local, so the listener is taken off again at the end of
    // the test.
    broker().addListener(&heard);
    Joiner ann("ann", "ann");
    ASSERT_TRUE(ann.ready());
    // Both clocks are set far from zero first, so a reading below 1 after the start can come from
    // nothing but the restart.
    SimManager::instance().simTime().time(500.0);
    EXPECT_EQ(ann.run("time 500").at("simTime"), "500");

    broker().sendStartGame();
    EXPECT_LT(SimManager::instance().simTime().time(), 1.0);
    EXPECT_FALSE(NetNetwork::instance().impl().allowNewPlayers_.load());
    EXPECT_EQ(heard.starting, 0) << "the host's own listeners are not told";
    const State started = ann.run("waitstart");
    EXPECT_EQ(started.at("starting"), "1");
    EXPECT_LT(std::stod(started.at("simTime")), 1.0);
    EXPECT_EQ(started.at("allowNew"), "0");

    // The joiner drives race 2: its score of race 2 is taken, its score of race 1 is dropped.
    startBattle(*pStore_, 1);
    ann.run("battle");
    // The scores are set in the joiner's process and reach the host through "sendscore". Race 1
    // gets 9 so that a wrongly accepted score would show against the host's 0.
    ann.run("score 1 9");
    ann.run("score 2 7");
    const std::uint32_t dropped = broker().droppedCount();
    ann.run("sendscore 1");
    ann.run("sendscore 2");
    ann.run("chat scores sent");
    ASSERT_TRUE(pumpUntil([&] { return hasChatLine(*pStore_, "scores sent"); }));
    // Of the two scores one is dropped: race 1 is driven by the host, so Ann may not report it.
    EXPECT_EQ(broker().droppedCount(), dropped + 1);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    EXPECT_EQ(scenario.raceScore(1).total(), 0);
    EXPECT_EQ(scenario.raceScore(2).total(), 7);
    ann.finish();
    endBattle(*pStore_);
    broker().removeListener(&heard);
}

TEST_F(GuiSession, TheHostsTimedGameEndsEveryonesByTheScoresAndTheJoinersRuleDoesNothing)
{
    Joiner ann("ann", "ann");
    ASSERT_TRUE(ann.ready());
    startBattle(*pStore_, 1);
    ann.run("battle");
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Equal scores on the host make its verdict a draw, while in Ann's process race 2 leads by 10
    // to 0. The outcome therefore tells whose scores decided.
    scenario.raceScore(1).addGross(10);
    scenario.raceScore(2).addGross(10);
    // The joiner's own view would make it the winner.
    ann.run("score 2 10");

    const State joinersRule = ann.run("timed");
    EXPECT_EQ(joinersRule.at("paused"), "0");
    EXPECT_EQ(joinersRule.at("outcome"), "0");
    // Had the joiner's rule sent anything, it would arrive before this line, so the checks after
    // the wait cover it.
    ann.run("chat ruled");
    ASSERT_TRUE(pumpUntil([&] { return hasChatLine(*pStore_, "ruled"); }));
    EXPECT_FALSE(SimManager::instance().simTime().isPaused());
    EXPECT_EQ(battleSheet().outcome(), VLLogScoreSheet::NOT_CONCLUDED);

    // With a limit of 0 seconds the condition already holds at the first update, so the test need
    // not let time pass.
    startMultiplayerTimedGame(&broker(), 0.0);
    SimManager::instance().pConditionsManager()->update();
    EXPECT_EQ(SimManager::instance().pConditionsManager()->actionCount(), 0u) << "performed at the first check";
    EXPECT_TRUE(SimManager::instance().simTime().isPaused());
    EXPECT_EQ(battleSheet().outcome(), VLLogScoreSheet::DRAW);
    EXPECT_EQ(scenario.gameData().timeRemaining_, 0.0);

    const State ended = ann.run("waitoutcome");
    EXPECT_EQ(ended.at("outcome"), std::to_string(VLLogScoreSheet::DRAW));
    EXPECT_EQ(ended.at("paused"), "1");
    EXPECT_EQ(ended.at("timeRemaining"), "0");
    // Ann's own process never gave race 1 a score, so the 10 can only be the host's.
    EXPECT_EQ(ended.at("total1"), "10") << "the host's scores arrived first";
    // The clock belongs to the process-wide simulation manager; left paused, it would stay so for
    // whatever runs next in this process.
    SimManager::instance().simTime().resume();
    ann.finish();
    endBattle(*pStore_);
}

TEST_F(GuiSession, AJoinersLostLivesReachTheHostUnlessTheGameIsTimedAndALeavingJoinersWizardDies)
{
    Joiner ann("ann", "ann");
    ASSERT_TRUE(ann.ready());
    startBattle(*pStore_, 1);
    ann.run("battle");
    VLLogGameData& gameData = VLLogScenarioImpl::instance().gameData();
    ASSERT_EQ(gameData.lives(2), 3);

    pStore_->setWinConditions(1);
    // The changed setting has to reach the joiner before it loses a life, because the joiner
    // applies the rule in its own process; the mark confirms that it has.
    broker().sendAllMultiplayerData();
    markedState(*pStore_, ann, "timed");
    State lost = ann.run("lostlife");
    EXPECT_EQ(lost.at("lives"), "3") << "a timed game costs no life";
    EXPECT_EQ(lost.at("gameLives"), "3");

    pStore_->setWinConditions(0);
    broker().sendAllMultiplayerData();
    markedState(*pStore_, ann, "untimed");
    // Waits after each life until both the record and the game data on the host show it, so the
    // three losses are checked one by one: 3 to 2, 2 to 1, 1 to 0.
    for (const int left : {2, 1, 0})
    {
        lost = ann.run("lostlife");
        EXPECT_EQ(lost.at("lives"), std::to_string(left));
        EXPECT_EQ(lost.at("gameLives"), std::to_string(left));
        EXPECT_TRUE(pumpUntil([&] {
            return record(ann.id()).livesRemaining == static_cast<std::uint32_t>(left) && gameData.lives(2) == left;
        })) << left;
    }
    EXPECT_EQ(broker().droppedCount(), 0u);

    // Leaving the running game: the wizard of its race dies here, on the demo's level, and its
    // record goes.
    gameData.setLives(2, 3);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Root, scene and level are locals in this order, so they are destroyed in reverse: the level
    // goes before the scene, and the scene before the root.
    W4dRoot root(1);
    W4dScene scene(&root);
    const std::unique_ptr<LevelInGame> pLevel = scntest::loadDemoLevel(testsupport::demoDir(), &scene);
    // The game data gets a plain pointer while the unique_ptr keeps the level, so endBattle has to
    // run before this function returns.
    gameData.setLevel(pLevel.get());
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()), true);
    const auto pDomain = std::make_unique<W4dEntity>(nullptr, MexTransform3d());
    auto* pEntity = new W4dEntity(pDomain.get(), MexTransform3d());
    pEntity->name("wizard_chaos");
    auto* pWizard = new scntest::TestActor(&scenario.raceProcess(2), new VLPhysMobileActor(pEntity, RACE_2),
                                           MexTransform3d(), VLLogActor::WIZARD);
    scenario.addActor(pWizard);
    // Ties the actor to race 2, the race Ann drives, so that her leaving has a wizard to kill.
    scenario.raceController(2).setWizard(pWizard);
    // The check for 0 hit points below means something only if the wizard is alive now.
    ASSERT_GT(pWizard->hitPoints(), 0);
    ann.run("leave");
    ASSERT_TRUE(pumpUntil([&] { return !recordOf(*pStore_, ann.id()); }));
    EXPECT_EQ(pWizard->hitPoints(), 0);
    EXPECT_TRUE(pWizard->isDead());
    // The lives were put back to 3 after the loop above, so this 0 comes from the leaving.
    EXPECT_EQ(gameData.lives(2), 0);
    EXPECT_EQ(broker().racesOfPlayer(ann.id()), 0u);
    // Leaving the session does not end the child process; this does.
    ann.finish();
    endBattle(*pStore_);
}
