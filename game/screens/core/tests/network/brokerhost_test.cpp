// The GUI message broker of a host alone in its session on 127.0.0.1, with players of made-up ids
// joining and sending as the network would report them: the host's choices, its answers to
// requests, the checks of every received message, the local player's changes, lives and the
// session's events. The demo's general data gets four more wizard names (six in all).

#include "game/screens/core/tests/network/brokersession.hpp"

#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayersettings.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/stringtable.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "simulation/variableholder.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

using namespace brokertest;

namespace
{
// Far above the ids that computer players get, which are counted up from 1, so the two kinds do
// not meet.
constexpr std::uint32_t ann = 77;
constexpr std::uint32_t bo = 78;

// Only the id differs between the players made here; the name and the other values are the same
// for all of them.
NetPlayerInfo member(std::uint32_t id)
{
    return NetPlayerInfo(string("member"), id, 0.0, false, false);
}

// Counts how often the store told its listeners. This lets a test tell a call that was applied
// from one that found nothing to change.
class Notes : public VLGuiWidgetListener
{
public:
    void widgetNotified(VLGuiNotifyingWidget*) override { ++count; }
    int count = 0;
};

// Hosts a session and then calls the broker's handlers directly, so that joins and messages arrive
// in a fixed order. The tests reach the store through pStore_ and read results back as copies of
// its records.
class GuiBrokerHost : public testing::Test
{
protected:
    void SetUp() override
    {
        useDemoData(4);
        // Makes the wizards available before the host joins, so that the searches see only what
        // the other players hold, until a test switches some off.
        setWizardsAvailable(1);
        // The game data belong to the one scenario instance and outlive a test, so lives left by
        // the test before are cleared.
        for (int race = 0; race < VLLogGameData::nRaceSlots; ++race)
            gameData().setLives(race, 0);
        pStore_ = std::make_unique<VLGuiMultiplayerDataStore>();
        pStore_->addListener(&notes_);
        // A failure here skips the test's body, since without a session there is no host id to
        // work with. TearDown runs all the same.
        ASSERT_TRUE(hostSession(*pStore_));
        host_ = NetNetwork::instance().localPlayerId();
    }

    void TearDown() override
    {
        // The listener leaves and the session closes while the store still exists, because the
        // store's broker is the network's message handler. The store goes last.
        pStore_->removeListener(&notes_);
        NetNetwork::instance().closeSession();
        pStore_.reset();
    }

    VLGuiMessageBroker& broker() { return pStore_->messageBroker(); }
    static VLLogGameData& gameData() { return VLLogScenarioImpl::instance().gameData(); }
    // Gives a record of id 0 for a player who is not held, so a wrong expectation fails instead of
    // crashing. Tests that ask whether a record exists use recordOf itself.
    Record record(std::uint32_t id) const
    {
        const std::optional<Record> held = recordOf(*pStore_, id);
        return held ? *held : Record(0);
    }
    void join(std::uint32_t id) { broker().playerAdded(member(id)); }
    // Enters at the function that takes messages from the network, so the sender and each byte and
    // length are exactly what the test states.
    void receive(std::uint32_t sender, const Bytes& message)
    {
        broker().messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
    }

    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    Notes notes_;
    std::uint32_t host_ = 0;
};

// Joins one bit for each race; without races the mask is 0.
VLLogMessageBroker::RaceMask races(std::initializer_list<int> numbers)
{
    VLLogMessageBroker::RaceMask mask = 0;
    for (const int race : numbers)
        mask |= VLLogMessageBroker::raceBit(race);
    return mask;
}
} // namespace

TEST_F(GuiBrokerHost, EachNewPlayerGetsTheFirstFreeRaceWizardAndSlotAndTheLogicLearnsWhoDrivesWhichRace)
{
    EXPECT_EQ(broker().hostId(), host_);
    // The first player gets race 1 and slot 0. The wizard is not set here, so the comparison also
    // shows that the host has the one a new record starts with.
    Record expected(host_);
    expected.race = 1;
    expected.playerSlotDesignation = 0;
    EXPECT_EQ(record(host_), expected);
    EXPECT_EQ(broker().racesOfPlayer(host_), races({1}));

    // Has to come before the joins: ann takes slot 1, and bo then skips the closed slot 2 and gets
    // 3.
    pStore_->closeSlot(2);
    join(ann);
    join(bo);
    EXPECT_EQ(record(ann).race, 2u);
    EXPECT_EQ(record(ann).wizardMesh, 1u);
    EXPECT_EQ(record(ann).playerSlotDesignation, 1u);
    EXPECT_EQ(record(bo).race, 3u);
    EXPECT_EQ(record(bo).wizardMesh, 2u);
    EXPECT_EQ(record(bo).playerSlotDesignation, 3u) << "slot 2 is closed";

    // A computer player: the host drives its race.
    broker().addAIPlayer(4);
    const Record computer = record(1);
    EXPECT_EQ(computer.isAI, 1u);
    EXPECT_EQ(computer.race, 4u);
    EXPECT_EQ(computer.wizardMesh, 3u);
    EXPECT_EQ(computer.playerSlotDesignation, 4u);
    EXPECT_EQ(broker().racesOfPlayer(host_), races({1, 4}));
    EXPECT_EQ(broker().racesOfPlayer(ann), races({2}));

    // The races and wizards run out: race 0, wizard 0; the slots run out: 8.
    const struct
    {
        std::uint32_t id, race, wizard, slot;
    } later[] = {{79, 5, 4, 5}, {80, 6, 5, 6}, {81, 7, 0, 7}, {82, 8, 0, 8}, {83, 0, 0, 8}};
    // The order of joining matters, as each player takes what those before have left. Slot 2 is
    // still closed, so only seven slots can be given out: player 81 gets the last one, 7, and the
    // two after it get 8.
    for (const auto& player : later)
    {
        join(player.id);
        EXPECT_EQ(record(player.id).race, player.race) << player.id;
        EXPECT_EQ(record(player.id).wizardMesh, player.wizard) << player.id;
        EXPECT_EQ(record(player.id).playerSlotDesignation, player.slot) << player.id;
    }
    // Race 0 stands for no race and sets no bit, so the logic has nothing for this player to
    // drive.
    EXPECT_EQ(broker().racesOfPlayer(83), 0u);

    // The computer player goes with its slot; a human goes when the network reports it gone.
    broker().removePlayer(1);
    EXPECT_FALSE(recordOf(*pStore_, 1));
    EXPECT_EQ(pStore_->slotState(4), VLGuiMultiplayerDataStore::SLOT_CLOSED);
    EXPECT_EQ(broker().racesOfPlayer(host_), races({1}));
    // Closes the slot at once but leaves the record, which goes only when the network reports that
    // the player has left.
    broker().removePlayer(ann);
    EXPECT_EQ(pStore_->slotState(1), VLGuiMultiplayerDataStore::SLOT_CLOSED);
    EXPECT_TRUE(recordOf(*pStore_, ann));
    broker().removePlayer(99);
    // The host, ann, bo and the five who joined later make eight. The computer player is gone, and
    // the unknown id 99 changed nothing.
    EXPECT_EQ(pStore_->players().size(), 8u);
}

TEST_F(GuiBrokerHost, NewcomersAreLetInWhileTheOpenSlotsOutnumberThePlayersAndNotWhileABattleRuns)
{
    // Reads the flag that the session itself uses and not a copy held by the broker.
    const auto allowed = [] { return NetNetwork::instance().impl().allowNewPlayers_.load(); };
    // Called by hand once to start from a known state; after this the slot calls bring the flag up
    // to date themselves.
    broker().updateAllowNewPlayers();
    EXPECT_TRUE(allowed());
    // Starts at 1 because the host sits in slot 0. One open slot is left for one player, and equal
    // numbers do not let anyone in.
    for (std::size_t slot = 1; slot < 8; ++slot)
        broker().closeSlot(slot);
    EXPECT_FALSE(allowed()) << "one open slot, one player";
    broker().openSlot(5);
    EXPECT_TRUE(allowed());
    // Opens the slot and seats a computer player in it, so both counts grow by one: slots 0, 5 and
    // 6 are open for two players.
    broker().openSlotWithAIPlayer(6);
    EXPECT_EQ(record(1).playerSlotDesignation, 6u);
    EXPECT_TRUE(allowed()) << "three open slots, two players";
    // Leaves slots 0 and 6 for the host and the computer player, so the numbers are equal again.
    broker().closeSlot(5);
    EXPECT_FALSE(allowed());
    broker().openSlot(7);
    EXPECT_TRUE(allowed());
    broker().setGameRunning(true, nullptr);
    // Without a running battle this would make two open slots for two players and turn the flag
    // off.
    broker().closeSlot(7);
    EXPECT_TRUE(allowed()) << "a running battle leaves the session as it is";
    broker().setGameRunning(false, nullptr);
    broker().closeSlot(9);
    broker().addAIPlayer(8);
    EXPECT_EQ(pStore_->players().size(), 2u) << "slots beyond 7 change nothing";
}

TEST_F(GuiBrokerHost, TheHostAnswersARequestForTheSendersOwnRecordWithinRangeAndKeepsItsLivesSlotAndKind)
{
    join(ann); // race 2, wizard 1, slot 1
    join(bo);  // race 3, wizard 2, slot 2
    const auto request = [](std::uint32_t code, Record record) { return playerDataMessage(code, record); };
    // Starts from the record as the host holds it and changes only the race, so nothing else in
    // the request can cause a refusal.
    const auto asks = [&](std::uint32_t id, std::uint32_t race) {
        Record wanted = record(id);
        wanted.race = race;
        return request(REQUEST_CHANGE_PLAYER_DATA, wanted);
    };
    // The index is where the search begins, and it need not be the wizard the player has now.
    const auto wizard = [&](std::uint32_t code, std::uint32_t id, std::uint8_t index) {
        Record wanted = record(id);
        wanted.wizardMesh = index;
        return request(code, wanted);
    };
    const auto changed = [&](std::uint32_t id, auto change) {
        Record wanted = record(id);
        change(wanted);
        return request(REQUEST_CHANGE_PLAYER_DATA, wanted);
    };

    receive(ann, asks(ann, 5));
    EXPECT_EQ(record(ann).race, 5u);
    // Ann has just taken race 5, so bo gets 6. A race that is held does not refuse the request;
    // the search goes on upwards from it.
    receive(bo, asks(bo, 5));
    EXPECT_EQ(record(bo).race, 6u) << "the next race no one else holds";
    // Takes the last race, so that ann's request for 8 has to wrap. It goes to 1, which the host
    // holds, and ends at 2, free since ann moved to 5.
    receive(bo, asks(bo, 8));
    receive(ann, asks(ann, 8));
    EXPECT_EQ(record(ann).race, 2u) << "8 and then 1 are held";
    receive(ann, asks(ann, 2));
    EXPECT_EQ(record(ann).race, 2u) << "its own race is no clash";

    // One request with five changes: the status and the wizard are taken, while lives, slot and
    // kind stay as the host has them. The request is neither dropped nor refused as a whole.
    receive(ann, changed(ann, [](Record& r) {
                r.livesRemaining = 1;
                r.playerSlotDesignation = 6;
                r.isAI = 1;
                r.preplayStatus = 2;
                r.wizardMesh = 4;
            }));
    Record kept = record(ann);
    EXPECT_EQ(kept.livesRemaining, 3u);
    EXPECT_EQ(kept.playerSlotDesignation, 1u);
    EXPECT_EQ(kept.isAI, 0u);
    EXPECT_EQ(kept.preplayStatus, 2u);
    EXPECT_EQ(kept.wizardMesh, 4u);

    // Wizards move from the requested one, wrapping, past those held by others (host 0, bo 2).
    receive(ann, wizard(REQUEST_NEXT_WIZARD, ann, 2));
    EXPECT_EQ(record(ann).wizardMesh, 3u);
    // From 0, held by the host, the search goes down and wraps to 5, the last of the six names.
    receive(ann, wizard(REQUEST_PREVIOUS_WIZARD, ann, 0));
    EXPECT_EQ(record(ann).wizardMesh, 5u);
    receive(ann, wizard(REQUEST_NEXT_WIZARD, ann, 4));
    EXPECT_EQ(record(ann).wizardMesh, 4u) << "a free one is kept";
    // Requests that were answered with another value than asked for, or only in part, do not count
    // as dropped.
    EXPECT_EQ(broker().droppedCount(), 0u);

    // Race 7 is free and the record is otherwise bo's own, so the only thing wrong with these
    // messages is that ann sends them.
    Record bos = record(bo);
    bos.race = 7;
    // The values out of range are close to the last valid one: race 9 after 8, wizard 6 after 5,
    // isAI 2 after 1. Messages are built before the loop starts, which works because a refused one
    // leaves the records as they were.
    const struct
    {
        const char* what;
        std::uint32_t sender;
        Bytes message;
    } refused[] = {
        {"naming another player", ann, request(REQUEST_CHANGE_PLAYER_DATA, bos)},
        {"naming another player's wizard", ann, request(REQUEST_NEXT_WIZARD, bos)},
        {"from a player without a record", 90, request(REQUEST_CHANGE_PLAYER_DATA, Record(90))},
        {"race 9", ann, asks(ann, 9)},
        {"the seventh wizard of six", ann, wizard(REQUEST_PREVIOUS_WIZARD, ann, 6)},
        {"preplay status 6", ann, changed(ann, [](Record& r) { r.preplayStatus = 6; })},
        {"isAI 2", ann, changed(ann, [](Record& r) { r.isAI = 2; })},
        {"slot 9", ann, changed(ann, [](Record& r) { r.playerSlotDesignation = 9; })},
        {"6 lives of at most 5", ann, changed(ann, [](Record& r) { r.livesRemaining = 6; })},
    };
    for (const auto& c : refused)
    {
        // The whole store is compared, so a message that was refused after part of it had been
        // applied would be noticed.
        const std::string before = storeBytes(*pStore_);
        const std::uint32_t dropped = broker().droppedCount();
        receive(c.sender, c.message);
        EXPECT_EQ(broker().droppedCount(), dropped + 1) << c.what;
        EXPECT_EQ(storeBytes(*pStore_), before) << c.what;
    }
}

TEST_F(GuiBrokerHost, SearchesEndWhenEveryRaceOrWizardIsHeldKeepingTheValueTheyStartedFrom)
{
    // Eight joiners and the host make nine players for eight races, so the last one, 77, gets
    // none.
    for (std::uint32_t id = 70; id < 78; ++id)
        join(id); // races 2 to 8, then 0
    Record last = record(77);
    ASSERT_EQ(last.race, 0u);
    last.race = 3;
    receive(77, playerDataMessage(REQUEST_CHANGE_PLAYER_DATA, last));
    EXPECT_EQ(record(77).race, 3u) << "every race is held: the requested one stays";
    // The search comes back to where it began without a free race, and the host keeps 1.
    broker().selectNextRace(host_);
    EXPECT_EQ(record(host_).race, 1u);

    // Wizards held by others (six names, nine players): the request stays; none available: the
    // player's own stays.
    Record wanted = record(77);
    // Six names are shared by nine players, so 2 is held by someone else, and so is each other
    // wizard. The search ends with the requested index, not with the one player 77 had before.
    wanted.wizardMesh = 2;
    receive(77, playerDataMessage(REQUEST_NEXT_WIZARD, wanted));
    EXPECT_EQ(record(77).wizardMesh, 2u);
    // A different reason for an empty search: here no wizard may be chosen at all, whoever holds
    // it, and the result is the player's own.
    setWizardsAvailable(0);
    const std::uint8_t own = record(host_).wizardMesh;
    broker().selectNextWizard(host_);
    // Nowhere to move: nothing is changed, sent or told (a joiner's request would be answered,
    // and the answer checked again, without end).
    notes_.count = 0;
    broker().checkLocalWizardAvailable();
    EXPECT_EQ(record(host_).wizardMesh, own);
    EXPECT_EQ(notes_.count, 0);
}

TEST_F(GuiBrokerHost, WizardsMoveToAnAvailableOneInTheDirectionLastUsed)
{
    SimVariableHolder& variables = VLGuiManager::instance().globalVariables();
    variables.variable("wizard_chaos_available")->value(0);
    // Taken out of the holder before it is deleted, so that the holder keeps no pointer to it. A
    // wizard whose variable does not exist counts as unavailable.
    SimMetaVariable* pMissing = variables.variable("wizard_extra2_available");
    variables.remove(pMissing);
    delete pMissing;
    EXPECT_TRUE(VLGuiMessageBroker::isWizardAvailable(0));
    EXPECT_FALSE(VLGuiMessageBroker::isWizardAvailable(1));
    EXPECT_FALSE(VLGuiMessageBroker::isWizardAvailable(3)) << "a missing variable";
    EXPECT_FALSE(VLGuiMessageBroker::isWizardAvailable(6)) << "past the names";

    // The first step passes 1, which is switched off, and stops at 2; the second passes 3, whose
    // variable is missing, and stops at 4. The step down passes 3 again.
    broker().selectNextWizard(host_);
    EXPECT_EQ(record(host_).wizardMesh, 2u);
    broker().selectNextWizard(host_);
    EXPECT_EQ(record(host_).wizardMesh, 4u);
    broker().selectPreviousWizard(host_);
    EXPECT_EQ(record(host_).wizardMesh, 2u);

    // The last step went down: an unavailable wizard moves down.
    variables.variable("wizard_extra1_available")->value(0);
    // From 2 the check goes down past 1 to 0. Going up it would have ended at 4.
    broker().checkLocalWizardAvailable();
    EXPECT_EQ(record(host_).wizardMesh, 0u);
    broker().selectPreviousWizard(host_);
    EXPECT_EQ(record(host_).wizardMesh, 5u) << "0 wraps to the last";
    // Wraps from 5 to 0 and also makes up the last direction used. The check below relies on that:
    // going down from 0 would give 5 instead of 4.
    broker().selectNextWizard(host_);
    EXPECT_EQ(record(host_).wizardMesh, 0u);
    variables.variable("wizard_law_available")->value(0);
    broker().checkLocalWizardAvailable();
    EXPECT_EQ(record(host_).wizardMesh, 4u) << "up, past 1, 2 and 3";
}

TEST_F(GuiBrokerHost, RacesStepAtLeastOnceAndWrap)
{
    join(ann); // race 2
    // From 1 the step passes ann's race 2. The step back passes it again.
    broker().selectNextRace(host_);
    EXPECT_EQ(record(host_).race, 3u);
    broker().selectPreviousRace(host_);
    EXPECT_EQ(record(host_).race, 1u);
    // Goes from 1 to 8, leaving out 0, which is not a race to choose.
    broker().selectPreviousRace(host_);
    EXPECT_EQ(record(host_).race, 8u);
    broker().selectNextRace(host_);
    EXPECT_EQ(record(host_).race, 1u);
    // After four changes only the bit of the present race is set, so each move also took the old
    // race away from the host.
    EXPECT_EQ(broker().racesOfPlayer(host_), races({1}));
}

TEST_F(GuiBrokerHost, ReceivedMessagesAreCheckedBeforeAnythingOfThemIsApplied)
{
    join(ann);
    // Copies the players' lives to their races. The check that the lives of race 2 follow ann's
    // record needs them there first.
    pStore_->setRaceLives(&gameData());
    // 2,043 characters, the zero byte added below and the 5 bytes of the header make 2,049. With
    // its zero byte in place, the message can be refused only for its length.
    const std::string text2049(2043, 'x');
    Record forHost = record(host_);
    forHost.race = 7;
    const auto shortened = [](Bytes bytes) {
        bytes.pop_back();
        return bytes;
    };
    const auto lengthened = [](Bytes bytes) {
        bytes.push_back(0);
        return bytes;
    };
    // The message has the right length of 426 bytes. Sent whole, it is refused because the sender
    // is not the host; one byte shorter, because of its length.
    const VLGuiAllMultiplayerDataMessage::Bytes all = VLGuiAllMultiplayerDataMessage().bytes();
    const Bytes allBytes(all.begin(), all.end());
    // The last number is what the message adds to the dropped count. Unknown kinds and codes are
    // passed over without being counted; wrong lengths, wrong senders and unfinished texts count.
    const struct
    {
        const char* what;
        Bytes message;
        std::uint32_t dropped;
    } cases[] = {
        {"a header of 4 bytes", {1, 0, 0, 0}, 1},
        {"neither a logic nor a GUI message", {2, 0, 0, 0, 0}, 0},
        {"code 11", guiMessage(11), 0},
        {"PLAYER_DATA of 26 bytes", shortened(playerDataMessage(PLAYER_DATA, record(ann))), 1},
        {"PLAYER_DATA of 28 bytes", lengthened(playerDataMessage(PLAYER_DATA, record(ann))), 1},
        {"REQUEST_ALL_MULTIPLAYER_DATA of 6 bytes", guiMessage(REQUEST_ALL_MULTIPLAYER_DATA, {0}), 1},
        {"START_GAME of 6 bytes", guiMessage(START_GAME, {0}), 1},
        {"ALL_MULTIPLAYER_DATA of 425 bytes", shortened(allBytes), 1},
        {"ALL_MULTIPLAYER_DATA from a player", allBytes, 1},
        {"START_GAME from a player", guiMessage(START_GAME), 1},
        {"PAUSE_GAME from a player", guiMessage(PAUSE_GAME), 1},
        {"END_TIMED_GAME from a player", guiMessage(END_TIMED_GAME), 1},
        {"a chat without its zero byte", guiMessage(CHAT_TEXT, {'h', 'i'}), 1},
        {"a chat of 2,049 bytes", guiMessage(CHAT_TEXT, lengthened(Bytes(text2049.begin(), text2049.end()))), 1},
        {"a chat of the header alone", guiMessage(SYSTEM_CHAT_TEXT), 1},
        {"PLAYER_DATA for the host's id", playerDataMessage(PLAYER_DATA, forHost), 1},
    };
    SimTime& clock = SimManager::instance().simTime();
    const double timeRemaining = gameData().timeRemaining_;
    // Each message meets the state that the first one met, since none of them may change anything.
    // The number of chat entries is checked besides the bytes of the store.
    for (const auto& c : cases)
    {
        const std::string before = storeBytes(*pStore_);
        const std::uint32_t dropped = broker().droppedCount();
        const std::size_t chats = pStore_->chatHistory().size();
        receive(ann, c.message);
        EXPECT_EQ(broker().droppedCount(), dropped + c.dropped) << c.what;
        EXPECT_EQ(storeBytes(*pStore_), before) << c.what;
        EXPECT_EQ(pStore_->chatHistory().size(), chats) << c.what;
    }
    // A pause or a timed end that had been obeyed would show in the clock or in the time
    // remaining, and not in the store.
    EXPECT_FALSE(clock.isPaused());
    EXPECT_EQ(gameData().timeRemaining_, timeRemaining);

    // A logic message goes to the logic's broker, kept while no battle runs.
    receive(ann, {0, 32, 0, 0, 0});
    EXPECT_EQ(broker().bufferedCount(), 1u);

    // What is taken: chat texts up to their zero byte, and of a player's own record a lost life.
    const std::uint32_t dropped = broker().droppedCount();
    // The text ends at the first zero byte, and the x after it is ignored. The system text next to
    // it is empty but has its zero byte, so it is taken too.
    receive(ann, guiMessage(CHAT_TEXT, {'h', 'i', 0, 'x'}));
    receive(ann, guiMessage(SYSTEM_CHAT_TEXT, {0}));
    ASSERT_EQ(pStore_->chatHistory().size(), 2u);
    EXPECT_EQ(pStore_->chatHistory()[0].text(), "hi");
    EXPECT_EQ(pStore_->chatHistory()[0].colourMarkup(), "<colour:r2>");
    EXPECT_EQ(pStore_->chatHistory()[1].text(), "");
    EXPECT_EQ(pStore_->chatHistory()[1].colourMarkup(), "<colour:nr>");
    // Changes three fields at once. Only the lower lives are taken, and the race and the status
    // stay as the host has them.
    Record lower = record(ann);
    lower.livesRemaining = 1;
    lower.race = 7;
    lower.preplayStatus = 1;
    receive(ann, playerDataMessage(PLAYER_DATA, lower));
    EXPECT_EQ(record(ann).livesRemaining, 1u);
    EXPECT_EQ(record(ann).race, 2u);
    EXPECT_EQ(record(ann).preplayStatus, 0u);
    EXPECT_EQ(gameData().lives(2), 1) << "the race's lives follow";
    // Asking for more lives is passed over quietly: the record stays at 1 and the message does not
    // count as dropped.
    lower.livesRemaining = 3;
    receive(ann, playerDataMessage(PLAYER_DATA, lower));
    EXPECT_EQ(record(ann).livesRemaining, 1u) << "a life is never given back";
    EXPECT_EQ(broker().droppedCount(), dropped);
}

TEST_F(GuiBrokerHost, ALostLifeCostsTheRecordAndItsRaceALifeUnlessTheGameIsTimed)
{
    join(ann);
    // Gives races 1 and 2 the three lives of their players, so that record and race can be
    // followed down together.
    pStore_->setRaceLives(&gameData());
    broker().localPlayerLostLife();
    EXPECT_EQ(record(host_).livesRemaining, 2u);
    EXPECT_EQ(gameData().lives(1), 2);
    // Finds the player by race and not by id: race 2 is ann's.
    broker().raceLostLife(2);
    EXPECT_EQ(record(ann).livesRemaining, 2u);
    EXPECT_EQ(gameData().lives(2), 2);
    // No player has race 5, so the call must neither fail nor add a record.
    broker().raceLostLife(5);
    EXPECT_EQ(pStore_->players().size(), 2u);

    // Win condition 1 makes the game timed, and both calls below leave the lives alone.
    pStore_->setWinConditions(1);
    broker().localPlayerLostLife();
    broker().raceLostLife(2);
    EXPECT_EQ(record(host_).livesRemaining, 2u);
    EXPECT_EQ(record(ann).livesRemaining, 2u);
    pStore_->setWinConditions(0);
    // Three losses from two lives: the count stops at 0, where an unsigned number taken one lower
    // would wrap to a huge value.
    for (int i = 0; i < 3; ++i)
        broker().localPlayerLostLife();
    EXPECT_EQ(record(host_).livesRemaining, 0u);
    EXPECT_EQ(gameData().lives(1), 0);
}

TEST_F(GuiBrokerHost, TheLocalPlayersPreplayStatusTogglesOrStepsAndOnlyAStepThatChangesItIsApplied)
{
    // Reads the record anew at each call, so it shows the status after the latest step.
    const auto status = [&] { return record(host_).preplayStatus; };
    // Drops what was counted while the session was set up, so the numbers below belong to the
    // calls of this test.
    notes_.count = 0;
    broker().toggleReady();
    EXPECT_EQ(status(), 1u);
    broker().toggleReady();
    EXPECT_EQ(status(), 0u);
    EXPECT_EQ(notes_.count, 2);
    const struct
    {
        void (VLGuiMessageBroker::*mark)();
        std::uint32_t status;
    } steps[] = {{&VLGuiMessageBroker::markLocalPlayerInCharacterMenu, 2},
                 {&VLGuiMessageBroker::markLocalPlayerInPortmanteau, 3},
                 {&VLGuiMessageBroker::markLocalPlayerLoading, 4},
                 {&VLGuiMessageBroker::markLocalPlayerLoaded, 5}};
    // Each of the four steps changes the status and is told once, which takes the count from 2 to
    // 6.
    for (const auto& step : steps)
    {
        (broker().*step.mark)();
        EXPECT_EQ(status(), step.status);
    }
    EXPECT_EQ(notes_.count, 6);
    broker().markLocalPlayerLoaded();
    EXPECT_EQ(notes_.count, 6) << "no change, nothing applied";
    // Leaves the status at 5, since only 0 and 1 are toggled, but still tells the listeners. The
    // step just before changed nothing and told nobody.
    broker().toggleReady();
    EXPECT_EQ(status(), 5u);
    EXPECT_EQ(notes_.count, 7) << "applied whatever the value";
}

TEST_F(GuiBrokerHost, SessionEventsReachTheListenersInTheOrderAddedAndALeavingPlayerTakesItsLives)
{
    std::string order;
    // Writes its letter and can then remove another listener from inside the call, which is the
    // moment when the list of listeners is in use.
    struct Named : HeardListener
    {
        Named(std::string* pOrder, char name) : pOrder_(pOrder), name_(name) {}
        void hostMigrated() override
        {
            *pOrder_ += name_;
            if (pRemove)
                pBroker->removeListener(pRemove);
        }
        std::string* pOrder_;
        char name_;
        VLGuiMessageBroker* pBroker = nullptr;
        VLGuiMultiplayerListener* pRemove = nullptr;
    };
    Named b(&order, 'b');
    Named a(&order, 'a');
    broker().addListener(&b);
    broker().addListener(&a);
    // Added a second time, b is still told only once: the first round gives "ba" and not "bab".
    broker().addListener(&b);
    b.pBroker = &broker();
    b.pRemove = &a;
    broker().hostMigrated();
    EXPECT_EQ(order, "ba") << "a listener removed meanwhile is still told this time";
    // This time a is gone and only b adds its letter. It asks again for the removal of a, which
    // has no effect.
    broker().hostMigrated();
    EXPECT_EQ(order, "bab");
    broker().sessionLost();
    EXPECT_EQ(b.lost, 1);

    join(ann);
    pStore_->setRaceLives(&gameData());
    // Puts a line into the chat history, so that the closing of the network below has something to
    // clear.
    broker().showSystemChat(string("x"));
    // The race has to be known from the record while its lives are taken, and only then can the
    // record go.
    broker().playerRemoved(member(ann), 1, false);
    EXPECT_EQ(b.left, std::vector<std::uint32_t>{ann});
    EXPECT_FALSE(recordOf(*pStore_, ann));
    EXPECT_EQ(gameData().lives(2), 0) << "in the set-up screens only its lives go";
    EXPECT_EQ(broker().racesOfPlayer(ann), 0u);
    // Bo never joined in this test, so there is neither a record to remove nor a race whose lives
    // could go.
    broker().playerRemoved(member(bo), 0, false);
    EXPECT_EQ(b.left.size(), 2u) << "told even of a player without a record";

    broker().networkClosed();
    EXPECT_TRUE(pStore_->players().empty());
    EXPECT_TRUE(pStore_->chatHistory().empty());
    EXPECT_EQ(broker().racesOfPlayer(host_), 0u);
    // The listener ends with this function, but the broker lives on until TearDown closes the
    // session, so no pointer to it may stay behind.
    broker().removeListener(&b);
}

TEST(GuiBrokerChat, WithoutASessionNothingIsSentOrKeptButASystemLineIsShown)
{
    useDemoData();
    // Without options this copy throws if the file is already there, so the test needs a folder
    // without it. The table is asked for under the .dll name, although the file copied is the
    // .txt.
    std::filesystem::copy_file(testsupport::demoDir() / "vl2strings.txt", "vl2strings.txt");
    installGuiStringTable(new GuiStringTable(SysPathName("vl2strings.dll")));
    VLGuiMultiplayerDataStore store;
    VLGuiMessageBroker& broker = store.messageBroker();
    EXPECT_FALSE(broker.canChat());
    // With no session each send answers false and leaves the history empty, so a caller has to
    // look at the result to know that the text went nowhere.
    EXPECT_FALSE(broker.sendChatToAll(string("hello")));
    EXPECT_FALSE(broker.sendChatToPlayer(5, string("hello")));
    EXPECT_FALSE(broker.sendChatToPlayers({5, 6}, string("hello")));
    EXPECT_FALSE(broker.sendSystemChatToPlayer(5, string("hello"), true));
    EXPECT_TRUE(store.chatHistory().empty());
    // Shown locally and needs no session. The escape character at the end does not reach the
    // history.
    broker.showSystemChat(string("welcome\x1b"));
    ASSERT_EQ(store.chatHistory().size(), 1u);
    EXPECT_EQ(store.chatHistory()[0], VLGuiChatHistoryEntry(string("System"), string("welcome"), string("<colour:nr>")));

    std::ostringstream printed;
    printed << broker;
    // An rfind that may only start at 0 checks how the text begins. The addresses differ from run
    // to run, so just the text before each of them is compared.
    EXPECT_EQ(printed.str().rfind("VLGuiMessageBroker 0x", 0), 0u) << printed.str();
    EXPECT_NE(printed.str().find("\npImpl_ 0x"), std::string::npos) << printed.str();
    EXPECT_NE(printed.str().find("VLGuiMessageBrokerImpl 0x"), std::string::npos) << printed.str();
    // The installed table is reached from everywhere and not through the store, so it is taken out
    // again for the tests that follow.
    removeGuiStringTable();
}
