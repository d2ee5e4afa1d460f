/*
 * Runs a network test across two processes: the host side drives a joiner, which is the same
 * executable started again with one test selected. Session traffic goes over the network layer,
 * while commands and answers pass through small meeting files, so both sides keep processing
 * messages while they wait on files. The host opens a connection, creates the session, starts a
 * Joiner and waits for ready() before it sends commands; runJoiner does the matching work in the
 * other process. The score sheet, scenario and network are shared across each process, so a battle
 * that was started has to be ended before the next.
 */
#include "game/screens/core/tests/network/brokersession.hpp"

#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/guimessages.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayersettings.hpp"
#include "game/screens/core/timedgameaction.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "containers/pvector.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "simulation/variableholder.hpp"
#include "system/metafile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace brokertest
{
namespace
{
std::string meetingText(const std::string& name)
{
    return testsupport::readFile(testsupport::meetingFile(name));
}

// Written whole, so that the other side never reads half of it.
void writeMeeting(const std::string& name, const std::string& text)
{
    const fs::path file = testsupport::meetingFile(name);
    const fs::path part = file.string() + ".part";
    testsupport::writeFile(part, text);
    // The part file lies beside its target, so the rename stays within one file system and the
    // final name appears in a single step, with its text already in place.
    fs::rename(part, file);
}

// Chat text goes out in hex because an answer is read line by line: a line break in the text would
// otherwise cut the value short. "Hi" becomes 4869.
std::string fieldsOf(const std::string& text)
{
    return hexOf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
} // namespace

// The target paths are relative, so the working directory must be the test's own folder: files of
// the same name there are overwritten.
void useDemoData(std::size_t extraWizards)
{
    SysMetaFile::setUseMetaFile(false);
    const fs::path demo = testsupport::demoDir();
    fs::copy(demo / "data", "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The multiplayer scenarios' planets, without which the data base lists none.
    fs::create_directories("models");
    fs::copy(demo / "models/planets", "models/planets", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (extraWizards > 0)
    {
        std::string parameters = testsupport::readFile("data/parmdata.dat");
        // This line must stand in the copied file word for word, since the insertion point is its
        // position plus its length.
        const std::string last = "wizard_chaos models/wizard_chaos.lod models/wizard_chaos.cdf\n";
        std::string names;
        // With extraWizards at 2, this adds wizard_extra1 and wizard_extra2, which share the model
        // files of wizard_law.
        for (std::size_t i = 1; i <= extraWizards; ++i)
            names += "wizard_extra" + std::to_string(i) + " models/wizard_law.lod models/wizard_law.cdf\n";
        parameters.insert(parameters.find(last) + last.size(), names);
        testsupport::writeFile("data/parmdata.dat", parameters);
    }
    // Comes last, so that the parser reads the copied and extended files and not what was there
    // before.
    VLPhysDataParser::instance().reload();
}

// Keeps one global variable per wizard name. An existing one gets the new value and a missing one
// is created, so repeated calls are fine. The names come from the parser's current data, so
// wizards added by useDemoData are covered only if that ran first.
void setWizardsAvailable(int available)
{
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    SimVariableHolder& variables = VLGuiManager::instance().globalVariables();
    for (std::size_t i = 0; i < data.nWizardNames(); ++i)
    {
        const string name = data.wizardName(i).name() + "_available";
        if (SimMetaVariable* pVariable = variables.variable(name))
            pVariable->value(available);
        else
            variables.add(new SimMetaVariable(name, available));
    }
}

bool openConnection()
{
    NetNetwork& network = NetNetwork::instance();
    if (network.isConnectionInitialised())
        return true;
    // Index 0 is chosen below, which is unambiguous only while exactly one kind of connection is
    // on offer.
    if (network.connections().size() != 1)
        return false;
    // The options are set before the connection is chosen and initialised, and keep the session on
    // this machine.
    network.setConnectionOptions({string("127.0.0.1"), string("")});
    return network.chooseConnection(0) == NetError::OK && network.initialiseConnection() == NetError::OK;
}

// The process id keeps test processes that run side by side apart. A joiner has another id and so
// cannot work the name out itself; it gets it through its environment.
std::string sessionName()
{
    return "Vale " + std::to_string(getpid());
}

// A created game is not enough: the host's own record must also have reached the store, and that
// takes message processing. The steps stop at the first that fails.
bool hostSession(const VLGuiMultiplayerDataStore& store)
{
    NetNetwork& network = NetNetwork::instance();
    return openConnection() &&
           network.createGame(string(std::string_view(sessionName())), string("hosty")) == NetError::OK &&
           pumpUntil([&] { return recordOf(store, network.localPlayerId()).has_value(); });
}

// The condition is checked after each round of messages and once more after the deadline, so a
// limit of zero still tests it once. It may run many times and must bear that. The steady clock
// keeps the limit unaffected by changes to the system time.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        NetNetwork::instance().processMessages();
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

std::string hexOf(const std::uint8_t* pBytes, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
    {
        // The high half comes first: byte 60 gives 60 >> 4 = 3 and 60 & 15 = 12, hence "3c".
        text += digits[pBytes[i] >> 4];
        text += digits[pBytes[i] & 15];
    }
    return text;
}

Bytes bytesOfHex(const std::string& hex)
{
    Bytes bytes;
    // Reads pairs of digits. A single digit left at the end is dropped, so "3c7" gives the one
    // byte 60.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Joins the records in the store's order with the settings behind them, so stores that agree in
// both give equal text. Chat history is not part of it.
std::string storeBytes(const VLGuiMultiplayerDataStore& store)
{
    Bytes bytes;
    for (const auto& [id, record] : store.players())
    {
        std::uint8_t wire[Record::wireSize];
        record.write(wire);
        bytes.insert(bytes.end(), wire, wire + sizeof wire);
    }
    const auto& settings = store.settings().bytes();
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    return hexOf(bytes.data(), bytes.size());
}

// Hands out a copy, so a caller can alter the record, as the "race" command does, without touching
// the store.
std::optional<Record> recordOf(const VLGuiMultiplayerDataStore& store, std::uint32_t id)
{
    const auto held = store.players().find(id);
    if (held == store.players().end())
        return std::nullopt;
    return held->second;
}

bool hasChatLine(const VLGuiMultiplayerDataStore& store, const std::string& text)
{
    for (const VLGuiChatHistoryEntry& entry : store.chatHistory())
        if (entry.text().view() == text)
            return true;
    return false;
}

// The fields are appended as they are, so the caller must supply them already in wire form.
Bytes guiMessage(std::uint32_t code, const Bytes& fields)
{
    // Sized to the header first, because write() fills bytes that must already exist.
    Bytes bytes(VLGuiMessageHeader::wireSize);
    VLGuiMessageHeader(code).write(bytes.data());
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return bytes;
}

Bytes playerDataMessage(std::uint32_t code, const Record& record)
{
    const VLGuiPlayerDataMessage::Bytes bytes = VLGuiPlayerDataMessage(code, record).bytes();
    return Bytes(bytes.begin(), bytes.end());
}

void HeardListener::playerLeft(const NetPlayerInfo& player, std::uint32_t, bool)
{
    left.push_back(player.id());
}

namespace
{
// Static, because the scenario is handed its address and it has to outlast each battle.
VLLogScoreSheet sheet_;
} // namespace

VLLogScoreSheet& battleSheet()
{
    return sheet_;
}

// Sets up the same eight races in either process, differing only in which one is local. With
// localRace 2, race 2 is PC while race 1 and races 3 to 8 are PC_REMOTE.
void startBattle(VLGuiMultiplayerDataStore& store, std::int32_t localRace)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.createRaces();
    for (std::int32_t race = 1; race <= 8; ++race)
        scenario.race(race).setType(race == localRace ? VLLogRaceType::PC : VLLogRaceType::PC_REMOTE);
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 2, string("chaos")));
    scenario.setRaceNames(races);
    scenario.setLocalRace(localRace);
    // The sheet is reused from battle to battle. An outcome left from the last one would end a
    // "waitoutcome" at once.
    sheet_.setOutcome(VLLogScoreSheet::NOT_CONCLUDED);
    scenario.setScoreSheet(&sheet_);
    store.setRaceLives(&scenario.gameData());
    scenario.gameData().timeRemaining_ = 60.0;
    setScoringSystemOption(1);
    // The broker hears of the running game last, when races, sheet and lives are in place.
    store.messageBroker().setGameRunning(true, nullptr);
}

void endBattle(VLGuiMultiplayerDataStore& store)
{
    // Undoes startBattle from the outside in: the broker stops first, then the scenario lets go of
    // the static sheet, and only then is it torn down.
    store.messageBroker().setGameRunning(false, nullptr);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.setScoreSheet(nullptr);
    scenario.teardown();
}

State stateOf(const std::string& answer)
{
    State state;
    std::istringstream lines(answer);
    // Splits at the first equals sign, so "a=b=c" gives key "a" with value "b=c". Lines without
    // one are skipped, and a repeated key keeps its last value.
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            state[line.substr(0, equals)] = line.substr(equals + 1);
    return state;
}

Joiner::Joiner(const std::string& role, const std::string& name)
{
    // Meeting names of their own, however many tests this process runs.
    static int joiners = 0;
    // Role "guest" becomes "guest-1" for the first joiner and "guest-2" for the next, and this
    // name is part of each meeting file of that joiner.
    role_ = role + "-" + std::to_string(++joiners);
    // Its own settings and caches: two processes never write one file.
    const fs::path own = testsupport::testRoot() / role_;
    for (const char* folder : {"config", "cache", "data"})
        fs::create_directories(own / folder);
    const std::vector<std::string> environment = {
        "VL2_GUI_ROLE=" + role_, "VL2_GUI_NAME=" + name, "VL2_GUI_SESSION=" + sessionName(), "VELMORA2_CONFIG_DIR=" + (own / "config").string(),
        "VELMORA2_CACHE_DIR=" + (own / "cache").string(), "VELMORA2_DATA_DIR=" + (own / "data").string()};
    // The program runs on a thread of its own, so the host can go on handling messages. The
    // environment is copied into the lambda, which therefore touches no member of the Joiner.
    child_ = std::async(std::launch::async, [environment] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=GuiSessionChild.Run"}, environment, &out);
        return out;
    });
}

// Without the end file sent by finish(), the future's own destructor would block until the child
// gave up by itself.
Joiner::~Joiner()
{
    finish();
}

// Waits for the file that the joiner writes once it has a race, and takes its player id from it.
// The host's message handling during the wait is what lets the join go through.
bool Joiner::ready()
{
    const std::string name = "joined-" + role_;
    if (!pumpUntil([&] { return testsupport::hasMeeting(name); }))
        return false;
    id_ = static_cast<std::uint32_t>(std::stoul(meetingText(name)));
    return true;
}

State Joiner::run(const std::string& command)
{
    // Both sides count from 1, so the first command to "guest-1" is command-guest-1-1 and its
    // reply answer-guest-1-1. A command that times out still uses up its number, and the caller
    // gets an empty State.
    const std::string number = std::to_string(++commands_);
    writeMeeting("command-" + role_ + "-" + number, command);
    const std::string answer = "answer-" + role_ + "-" + number;
    if (!pumpUntil([&] { return testsupport::hasMeeting(answer); }))
        return {};
    return stateOf(meetingText(answer));
}

std::string Joiner::finish()
{
    // A future yields its value only once, so the output is kept for later calls, among them the
    // one from the destructor.
    if (finished_)
        return output_;
    finished_ = true;
    writeMeeting("end-" + role_, "1");
    // Handled meanwhile: a joiner that leaves waits for the host's word.
    pumpUntil([&] { return child_.wait_for(0ms) == std::future_status::ready; });
    output_ = child_.wait_for(0ms) == std::future_status::ready ? child_.get() : std::string("the joiner hung");
    return output_;
}

// --- the joiner's side ---------------------------------------------------------------------------

namespace
{
// Listens to the broker for as long as it lives, so the store must outlive it.
class JoinerSide
{
public:
    explicit JoinerSide(VLGuiMultiplayerDataStore& store) : store_(store) { store_.messageBroker().addListener(&heard_); }
    ~JoinerSide() { store_.messageBroker().removeListener(&heard_); }

    std::string carryOut(const std::string& command);
    std::string state() const;

private:
    VLGuiMultiplayerDataStore& store_;
    HeardListener heard_;
};

std::string JoinerSide::state() const
{
    NetNetwork& network = NetNetwork::instance();
    const std::uint32_t id = network.localPlayerId();
    const std::optional<Record> own = recordOf(store_, id);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const SimTime& clock = SimManager::instance().simTime();
    std::ostringstream out;
    out << "id=" << id << "\n";
    // Without a record of its own the joiner leaves these keys out, and they are then missing from
    // the host's State.
    if (own)
        out << "race=" << own->race << "\nwizard=" << unsigned(own->wizardMesh) << "\nlives=" << own->livesRemaining
            << "\nslot=" << own->playerSlotDesignation << "\n";
    out << "store=" << storeBytes(store_) << "\nplayers=" << store_.players().size()
        << "\ndropped=" << store_.messageBroker().droppedCount() << "\nchats=" << store_.chatHistory().size() << "\n";
    if (!store_.chatHistory().empty())
    {
        const VLGuiChatHistoryEntry& last = store_.chatHistory().back();
        out << "chatName=" << fieldsOf(std::string(last.name().view())) << "\nchatText="
            << fieldsOf(std::string(last.text().view())) << "\nchatColour=" << last.colourMarkup() << "\n";
    }
    out << "simTime=" << clock.time() << "\npaused=" << clock.isPaused()
        << "\nallowNew=" << network.impl().allowNewPlayers_.load() << "\nstarting=" << heard_.starting
        << "\noutcome=" << static_cast<int>(battleSheet().outcome())
        << "\ntimeRemaining=" << scenario.gameData().timeRemaining_ << "\n";
    if (own && own->race <= 8)
        out << "gameLives=" << scenario.gameData().lives(static_cast<int>(own->race)) << "\n";
    // Scores are asked for only once the races exist, which is after a "battle" command.
    if (scenario.hasRaces())
        out << "total1=" << scenario.raceScore(1).total() << "\ntotal2=" << scenario.raceScore(2).total() << "\n";
    return out.str();
}

// The verb ends at the first blank and the rest keeps its own blanks: "chat good luck" sends "good
// luck". Replies end with the full state, some with a result line ahead of it; an unknown verb
// changes nothing and just returns the state.
std::string JoinerSide::carryOut(const std::string& command)
{
    const std::size_t blank = command.find(' ');
    const std::string verb = command.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : command.substr(blank + 1);
    VLGuiMessageBroker& broker = store_.messageBroker();
    NetNetwork& network = NetNetwork::instance();
    const std::uint32_t id = network.localPlayerId();
    if (verb == "race")
    {
        // Relies on the record being in the store, which runJoiner waits for before it takes
        // commands.
        Record record = *recordOf(store_, id);
        record.race = static_cast<std::uint32_t>(std::stoul(rest));
        broker.changeLocalPlayer(record);
    }
    else if (verb == "chat")
    {
        const bool sent = broker.sendChatToAll(string(std::string_view(rest)));
        return "sent=" + std::to_string(sent) + "\n" + state();
    }
    else if (verb == "chathex")
    {
        const Bytes text = bytesOfHex(rest);
        // The length is passed along, so a zero byte does not end the text early.
        broker.sendChatToAll(string(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
    }
    else if (verb == "raw")
    {
        const Bytes bytes = bytesOfHex(rest);
        // Bypasses the broker, so the bytes go out exactly as the test wrote them.
        network.broadcastMessage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    }
    else if (verb == "haschat")
        return "has=" + std::to_string(hasChatLine(store_, rest)) + "\n" + state();
    else if (verb == "waitchat")
    {
        if (!pumpUntil([&] { return hasChatLine(store_, rest); }))
            return "timeout=1\n" + state();
    }
    else if (verb == "waitstart")
    {
        if (!pumpUntil([&] { return heard_.starting > 0; }))
            return "timeout=1\n" + state();
    }
    else if (verb == "waitoutcome")
    {
        if (!pumpUntil([] { return battleSheet().outcome() != VLLogScoreSheet::NOT_CONCLUDED; }))
            return "timeout=1\n" + state();
    }
    else if (verb == "time")
        SimManager::instance().simTime().time(std::stod(rest));
    else if (verb == "battle")
        startBattle(store_, static_cast<std::int32_t>(recordOf(store_, id)->race));
    else if (verb == "score")
    {
        const std::size_t space = rest.find(' ');
        // "score 2 150" adds 150 to the gross score of race 2.
        VLLogScenarioImpl::instance().raceScore(std::stoi(rest.substr(0, space))).addGross(std::stoi(rest.substr(space + 1)));
    }
    else if (verb == "sendscore")
        broker.sendRaceScores(VLLogScenarioImpl::instance().raceScore(std::stoi(rest)));
    else if (verb == "timed")
    {
        startMultiplayerTimedGame(&broker, 0.0);
        // The joiner's loop only handles messages, so the conditions have to be updated by hand
        // here.
        SimManager::instance().pConditionsManager()->update();
    }
    else if (verb == "lostlife")
        broker.localPlayerLostLife();
    else if (verb == "leave")
        network.closeSession();
    return state();
}
} // namespace

void runJoiner(const std::string& role, const std::string& name)
{
    SysMetaFile::setUseMetaFile(false);
    setWizardsAvailable(1);
    // Created before joining, so that it is there to take in the records that arrive with the
    // join.
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    NetNetwork& network = NetNetwork::instance();
    if (!openConnection())
    {
        std::printf("no connection\n");
        return;
    }
    // The host's session by its name: a session of another program on 127.0.0.1 is not this test's.
    const char* pSession = std::getenv("VL2_GUI_SESSION");
    const string wanted(std::string_view(pSession ? pSession : ""));
    std::uint32_t index = 0;
    network.enumerateSessions();
    // Three steps, each tried only if the one before worked: find the session, join it, wait for a
    // race other than 0. The index is the name's place in the list, so a match in second place
    // gives 1, and it is used only after a match.
    if (!pumpUntil([&] {
            const std::vector<string> names = network.sessionNames();
            const auto found = std::find(names.begin(), names.end(), wanted);
            index = static_cast<std::uint32_t>(found - names.begin());
            return found != names.end();
        }) ||
        network.joinGame(index, string(std::string_view(name))) != NetError::OK ||
        !pumpUntil([&] {
            const std::optional<Record> own = recordOf(*pStore, network.localPlayerId());
            return own && own->race != 0;
        }))
    {
        std::printf("could not join\n");
        return;
    }
    {
        // The inner block takes the listener off the broker before the battle is ended and the
        // store destroyed.
        JoinerSide side(*pStore);
        writeMeeting("joined-" + role, std::to_string(network.localPlayerId()));
        // A limit of its own, so that the joiner ends even if the host never writes the end file.
        const auto end = std::chrono::steady_clock::now() + 10 * patience;
        for (int number = 1; !testsupport::hasMeeting("end-" + role) && std::chrono::steady_clock::now() < end;)
        {
            const std::string command = "command-" + role + "-" + std::to_string(number);
            if (testsupport::hasMeeting(command))
            {
                const std::string answer = side.carryOut(meetingText(command));
                writeMeeting("answer-" + role + "-" + std::to_string(number), answer);
                // Moves on only after the answer is written, so commands are carried out one at a
                // time and in order.
                ++number;
            }
            network.processMessages();
            std::this_thread::sleep_for(5ms);
        }
        // The last state goes to standard output, which the host gets back from finish().
        std::printf("%s", side.state().c_str());
    }
    // Only a joiner that was told to start a battle has one to end.
    if (VLLogScenarioImpl::instance().hasRaces())
        endBattle(*pStore);
    network.closeSession();
    pStore.reset();
    std::fflush(stdout);
}
} // namespace brokertest
