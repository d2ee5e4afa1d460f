// The duel of greenvale: a quick battle of two computer wizards, law and chaos, set up as the
// quick-battle screen sets one up and run headless until the rules give an outcome. World time
// advances 1/30 s a frame; the run can be recorded and played back, saved at a world time and
// loaded by a fresh process as the saved-game reader will. Two processes on 127.0.0.1 (--host,
// --join) play it as a multiplayer game in real time, each driving one race (the host law, the
// joiner chaos), from a start the host writes into the meeting folder.
//
//   duel --demo DIR [--work DIR] [--scenario PATH] [--rules PATH] [--record FILE | --play FILE]
//        [--save-at SECONDS --save FILE] [--load FILE] [--until SECONDS] [--summary FILE] [--state FILE]
//        [--health LEVEL] [--mana LEVEL]
//        [--host | --join --meeting DIR [--forge-at SECONDS] [--use-shrine-at SECONDS]]
//
// It prints what it sees happen, one line each ("at T ..."). Exit code 0 when the battle reached an
// outcome, 3 when it ran to --until (default 1200 s) without one, 1 when it failed to set up or to
// load or lost its session or, on a network run, did not receive all the other side sent, 2 for bad
// arguments. The joiner with --forge-at sends, once, a mana message about law's wizard, which it
// does not drive: the host drops it. The joiner with --use-shrine-at sends its wizard beside law's
// shrine from then on and, once there, orders it to use the shrine (again every few seconds), until
// the shrine is used here; the wizard thinks for itself from then on.

#include "tools/battle/battleworld.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/orders/wizardaistate.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/messagetypes.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/classdata.hpp"
#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "persistence/persistence.hpp"
#include "recorder/recorder.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Options
{
    fs::path demo;
    fs::path work;
    std::string scenario = "data/scenarios/greenvale/greenvale_duel.scn";
    std::string rules = "data/scenarios/greenvale/greenvale_duel.act";
    std::string record;
    std::string play;
    double saveAt = -1.0;
    std::string save;
    std::string load;
    double until = 1200.0;
    std::string summary;
    std::string state;
    std::int32_t healthLevel = 100;
    // With twice the usual mana each wizard summons and still has the mana to go hunting, whatever
    // the kernel's sharing of real time makes of the run.
    std::int32_t manaLevel = 200;
    enum class Role
    {
        SINGLE,
        HOST,
        JOIN
    } role = Role::SINGLE;
    fs::path meeting;
    double forgeAt = -1.0;
    double useShrineAt = -1.0;

    bool networked() const { return role != Role::SINGLE; }
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--host" || arg == "--join")
        {
            options.role = arg == "--host" ? Options::Role::HOST : Options::Role::JOIN;
            continue;
        }
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : std::string();
        std::string* pText = nullptr;
        if (arg == "--demo")
            options.demo = value;
        else if (arg == "--work")
            options.work = value;
        else if (arg == "--scenario")
            pText = &options.scenario;
        else if (arg == "--rules")
            pText = &options.rules;
        else if (arg == "--record")
            pText = &options.record;
        else if (arg == "--play")
            pText = &options.play;
        else if (arg == "--save")
            pText = &options.save;
        else if (arg == "--load")
            pText = &options.load;
        else if (arg == "--summary")
            pText = &options.summary;
        else if (arg == "--state")
            pText = &options.state;
        else if (arg == "--save-at" && hasValue)
            options.saveAt = std::atof(value.c_str());
        else if (arg == "--until" && hasValue)
            options.until = std::atof(value.c_str());
        else if (arg == "--health" && hasValue)
            options.healthLevel = std::atoi(value.c_str());
        else if (arg == "--mana" && hasValue)
            options.manaLevel = std::atoi(value.c_str());
        else if (arg == "--meeting")
            options.meeting = value;
        else if (arg == "--forge-at" && hasValue)
            options.forgeAt = std::atof(value.c_str());
        else if (arg == "--use-shrine-at" && hasValue)
            options.useShrineAt = std::atof(value.c_str());
        else
        {
            std::fprintf(stderr, "duel: bad argument %s\n", arg.c_str());
            return false;
        }
        if (!hasValue)
        {
            std::fprintf(stderr, "duel: %s needs a value\n", arg.c_str());
            return false;
        }
        if (pText)
            *pText = value;
        ++i;
    }
    if (options.demo.empty() || (options.saveAt >= 0.0) != !options.save.empty())
    {
        std::fprintf(stderr, "duel: --demo is needed, and --save-at goes with --save\n");
        return false;
    }
    if (options.networked() && (options.meeting.empty() || !options.record.empty() || !options.play.empty() ||
                                !options.load.empty() || !options.save.empty()))
    {
        std::fprintf(stderr, "duel: a network run needs --meeting and is neither recorded, played back, saved "
                             "nor loaded\n");
        return false;
    }
    return true;
}

// A saved game as far as the logic goes: the cast of characters, then the logic part.
struct SavedDuel
{
    VLLogCastOfCharacters* pCast;
    static const char* perClassName() { return "VLDuelSavedGame"; }
    friend void perWrite(PerOstream& out, const SavedDuel& game) { out << *game.pCast << VLLogPersistence::instance(); }
    friend void perRead(PerIstream& in, SavedDuel& game)
    {
        in >> *game.pCast;
        if (!in.failed())
            in >> VLLogPersistence::instance();
    }
};

std::string className(const VLLogActor& actor)
{
    return std::string(actor.physicalData().name().c_str());
}

bool alive(const VLLogActor& actor)
{
    return !actor.isDead() && actor.hitPoints() > 0;
}

const char* outcomeName(std::int32_t outcome)
{
    switch (outcome)
    {
    case VLLogScoreSheet::VICTORY:
        return "victory";
    case VLLogScoreSheet::DEFEAT:
        return "defeat";
    case VLLogScoreSheet::DRAW:
        return "draw";
    default:
        return "not_concluded";
    }
}

// Notes the actors that join and leave the world, with their world time.
struct Watcher : VLLogScenarioActorObserver
{
    void actorAdded(VLLogActor* pActor) override
    {
        const MexPoint3d at = pActor->globalTransform().position();
        std::printf("at %.3f added %u %s race %d position %.2f %.2f\n", worldTime(), pActor->clientData(),
                    className(*pActor).c_str(), static_cast<int>(pActor->race()), at.x(), at.y());
    }
    void actorRemoved(VLLogActor* pActor) override
    {
        std::printf("at %.3f removed %u %s\n", worldTime(), pActor->clientData(), className(*pActor).c_str());
    }
    void actorLeftViaPortal(VLLogEntryExitPortal*, VLLogActor*, double) override {}

    static double worldTime() { return SimManager::instance().simTime().time(); }
};

// The broker of a network run: no player or session handling of its own; it reports each message
// it drops with the dropped count just before and after it.
class DuelBroker : public VLLogMessageBroker
{
public:
    void playerAdded(const NetPlayerInfo&) override {}
    void playerRemoved(const NetPlayerInfo&, std::uint32_t, bool) override {}
    void hostMigrated() override {}
    void sessionLost() override { lost = true; }
    void sessionsChanged() override {}
    void networkClosed() override { lost = true; }
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        const std::uint32_t before = droppedCount();
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
        const std::uint32_t after = droppedCount();
        std::uint32_t type = 0;
        if (pBytes && length >= vlLogEnvelopeLength)
            std::memcpy(&type, pBytes + 1, sizeof type);
        std::uint16_t id = 0;
        if (pBytes && length >= vlLogEnvelopeLength + sizeof id)
            std::memcpy(&id, pBytes + vlLogEnvelopeLength, sizeof id);
        if (after != before)
            std::printf("at %.3f dropped a message of type %u about %u from player %u: dropped %u before, %u after\n",
                        Watcher::worldTime(), type, id, sender, before, after);
    }

    bool lost = false;
};

class Duel
{
public:
    explicit Duel(const Options& options) : options_(options) {}
    int run();

private:
    VLLogGameData gameData() const;
    void nameRaces() const;
    bool start();
    bool load();
    bool save(const std::string& file);
    std::string summary() const;
    void watchWizards(double t);
    // A network run: the session joined, both sides set up, the start met.
    bool meet();
    bool startTogether();
    void pumpFor(double seconds);
    template <typename Condition>
    bool pumpUntil(Condition condition, double seconds);
    // Each network frame: the joiner's own wizard, made by the host's message, thinks as a quick
    // battle's computer wizard; the joiner's forgery once it is due.
    void tendOwnWizard();
    void forge(double t);
    void useShrine(double t);
    // After the outcome, the world stopped, until each side has received all the other sent; false
    // when that did not come.
    bool settle();
    void tearDown();
    int ownRace() const { return options_.role == Options::Role::JOIN ? 2 : 1; }

    const Options& options_;
    battle::World world_;
    std::unique_ptr<DuelBroker> pBroker_;
    bool forged_ = false;
    // The shrine was used here; the last time the wizard was ordered to it.
    bool shrineUsed_ = false;
    double shrineOrderedAt_ = -1000.0;
    // The quick-battle screen's sheet: the rules' outcome lands on it.
    VLLogScoreSheet sheet_;
    Watcher watcher_;
    std::map<std::int32_t, std::string> wizardAlive_;
    std::map<std::int32_t, std::string> profiles_;
    std::map<std::int32_t, std::string> states_;
    std::map<std::string, double> lastCasts_;
};

// The quick-battle screen's set-up of the duel, written out.
VLLogGameData Duel::gameData() const
{
    VLLogGameData data;
    world_.fill(data);
    data.setEnvironmentPath(SysPathName("data/environments/greenvale.env"));
    data.setScenarioPath(SysPathName(options_.scenario));
    data.setConditionsPath(SysPathName(options_.rules));
    data.setGameType(options_.networked() ? VLLogGameType::MULTIPLAYER_GAME : VLLogGameType::SKIRMISH_GAME);
    data.difficulty_ = DIFFICULTY_INITIATE;
    data.magicItemsType_ = 2;
    data.statisticsAndTalisman_ = 0;
    data.winConditions_ = 0;
    data.controlLimit_ = 10;
    data.manaLevel_ = options_.manaLevel;
    data.healthLevel_ = options_.healthLevel;
    data.experiencePoints_ = 0;
    data.setRandomSeed(7);
    data.setRaceWizardClass(1, "wizard_law");
    data.setRaceWizardClass(2, "wizard_chaos");
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
        data.setLives(slot, 0);
    return data;
}

void Duel::nameRaces() const
{
    // On a network run each side drives its own race; the other's is remote.
    const auto type = [this](int race) {
        return !options_.networked() || race == ownRace() ? VLLogRaceType::AI : VLLogRaceType::AI_REMOTE;
    };
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(type(1), 1, string("law")));
    races.push_back(new VLLogRaceData(type(2), 2, string("chaos")));
    VLLogScenarioImpl::instance().setRaceNames(races);
}

bool Duel::start()
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    nameRaces();
    scenario.setCastOfCharacters(&world_.cast());
    scenario.setScoreSheet(&sheet_);
    const VLLogGameData data = gameData();
    // A wizard made by the other side's message takes its race's character: both sides know both.
    if (options_.networked())
        for (const auto& [name, className] : {std::pair{"law", "wizard_law"}, std::pair{"chaos", "wizard_chaos"}})
            scenario.ensureQuickBattleCharacter(string(name), string(className), world_.cast(), data);
    if (!scenario.load(data))
        return false;
    // A condition or action names its actor when it is read: a network run reads the rules once
    // the other side's wizard is here too.
    if (!options_.networked())
        actionsAndConditionsRead(SysPathName(options_.rules), nullptr);
    return true;
}

// As the saved-game reader will: the set-up's game data and races, the battle restored on the
// level, the logic part read and finished; the rules come with the kernel's part.
bool Duel::load()
{
    std::ifstream file(options_.load, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "duel: cannot open %s\n", options_.load.c_str());
        return false;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    nameRaces();
    scenario.setCastOfCharacters(&world_.cast());
    scenario.setScoreSheet(&sheet_);
    if (!scenario.finishLoading(gameData()))
        return false;
    PerIstream in(file);
    SavedDuel game{&world_.cast()};
    in >> game;
    if (in.failed())
    {
        std::fprintf(stderr, "duel: %s did not read: %s\n", options_.load.c_str(), in.errorText());
        return false;
    }
    VLLogPersistence::instance().finishLoad();
    return true;
}

bool Duel::save(const std::string& file)
{
    VLLogPersistence::instance().prepareForSave();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    {
        PerOstream stream(out);
        stream << SavedDuel{&world_.cast()};
    }
    return static_cast<bool>(out);
}

// The live actors by world id: class, race, hit points and position.
std::string Duel::summary() const
{
    std::vector<const VLLogActor*> live;
    for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        if (alive(*pActor))
            live.push_back(pActor);
    std::sort(live.begin(), live.end(),
              [](const VLLogActor* a, const VLLogActor* b) { return a->clientData() < b->clientData(); });
    std::ostringstream out;
    for (const VLLogActor* pActor : live)
    {
        const MexPoint3d at = pActor->globalTransform().position();
        char position[64];
        std::snprintf(position, sizeof position, "%.2f %.2f", at.x(), at.y());
        out << "actor " << pActor->clientData() << ' ' << className(*pActor) << " race "
            << static_cast<int>(pActor->race()) << " hp " << pActor->hitPoints() << " position " << position << '\n';
    }
    const VLLogScoreSheet* pSheet = VLLogScenarioImpl::instance().scoreSheet();
    out << "outcome " << outcomeName(pSheet ? pSheet->outcome() : VLLogScoreSheet::NOT_CONCLUDED) << '\n';
    return out.str();
}

void Duel::watchWizards(double t)
{
    for (std::int32_t number : {1, 2})
    {
        const std::string profile(VLLogScenarioImpl::instance().race(number).aiProfileName().c_str());
        auto [it, fresh] = profiles_.try_emplace(number, profile);
        if (fresh || it->second != profile)
            std::printf("at %.3f race %d profile %s\n", t, static_cast<int>(number), profile.c_str());
        it->second = profile;
    }
    // A wizard that died and left the world within one frame is missed from the list: dead too.
    std::map<std::int32_t, std::string> present;
    for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        if (pActor->isWizard() && alive(*pActor))
            present.emplace(static_cast<std::int32_t>(pActor->race()), className(*pActor));
    for (const auto& [race, name] : present)
        wizardAlive_.emplace(race, name);
    // Each wizard's AI state by the name its print starts with ("HuntEnemy.", "Wander.", ...).
    for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
    {
        const auto* pWizard = pActor->isWizard() ? dynamic_cast<const VLLogWizard*>(pActor) : nullptr;
        const VLLogWizardAIStateMachine* pMachine = pWizard ? pWizard->aiStateMachine() : nullptr;
        if (!pMachine)
            continue;
        std::ostringstream text;
        pMachine->currentState().print(text);
        const std::string state = text.str().substr(0, text.str().find_first_of(".\n"));
        const auto race = static_cast<std::int32_t>(pActor->race());
        auto [it, fresh] = states_.try_emplace(race, state);
        if (fresh || it->second != state)
            std::printf("at %.3f race %d state %s\n", t, static_cast<int>(race), state.c_str());
        it->second = state;
    }
    // The tactics cast since the last frame.
    VLLogSpellTactics& tactics = VLLogSpellTactics::instance();
    for (std::size_t i = 0; i < tactics.size(); ++i)
    {
        const VLLogSpellTacticI& tactic = tactics.tactic(i);
        const std::string name(tactic.name().c_str());
        auto [it, fresh] = lastCasts_.try_emplace(name, tactic.lastCast());
        if (!fresh && it->second != tactic.lastCast())
            std::printf("at %.3f tactic %s cast\n", t, name.c_str());
        it->second = tactic.lastCast();
    }
    for (auto it = wizardAlive_.begin(); it != wizardAlive_.end();)
        if (present.count(it->first))
            ++it;
        else
        {
            std::printf("at %.3f wizard %s of race %d died\n", t, it->second.c_str(), static_cast<int>(it->first));
            it = wizardAlive_.erase(it);
        }
}

void Duel::pumpFor(double seconds)
{
    const double end = battle::realNow() + seconds;
    while (battle::realNow() < end)
    {
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

template <typename Condition>
bool Duel::pumpUntil(Condition condition, double seconds)
{
    const double end = battle::realNow() + seconds;
    while (!condition() && battle::realNow() < end)
    {
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

bool Duel::meet()
{
    NetNetwork& net = NetNetwork::instance();
    pBroker_ = std::make_unique<DuelBroker>();
    net.setMessageHandler(pBroker_.get());
    net.setConnectionOptions({string("127.0.0.1"), string("")});
    if (net.connections().size() != 1 || net.chooseConnection(0) != NetError::OK ||
        net.initialiseConnection() != NetError::OK)
    {
        std::fprintf(stderr, "duel: no connection on 127.0.0.1\n");
        return false;
    }
    // What arrives before both sides are set up waits in the broker.
    pBroker_->setBuffering(true);
    const fs::path& meeting = options_.meeting;
    if (options_.role == Options::Role::HOST)
    {
        if (net.createGame(string("Greenvale duel"), string("law")) != NetError::OK)
            return false;
        battle::writeMeeting(meeting, "hosting", "1");
        if (!pumpUntil([&] { return net.players().size() == 2 && battle::readMeeting(meeting, "joined"); }, 60.0))
        {
            std::fprintf(stderr, "duel: no one joined\n");
            return false;
        }
    }
    else
    {
        if (!pumpUntil([&] { return battle::readMeeting(meeting, "hosting").has_value(); }, 60.0))
            return false;
        net.enumerateSessions();
        if (!pumpUntil([&] { return !net.sessionNames().empty(); }, 20.0) ||
            net.joinGame(0, string("chaos")) != NetError::OK ||
            !pumpUntil([&] { return net.players().size() == 2; }, 20.0))
        {
            std::fprintf(stderr, "duel: could not join\n");
            return false;
        }
        battle::writeMeeting(meeting, "joined", "1");
    }
    // This computer drives its own race only (race 0 is the scenario reader's to set).
    const int own = ownRace();
    for (int race = 1; race <= 8; ++race)
        VLLogNetwork::instance().setLocalRace(race, race == own);
    for (const NetPlayerInfo& player : net.players())
        pBroker_->setRacesOfPlayer(player.id(), VLLogMessageBroker::raceBit(player.isLocal() ? own : 3 - own));
    return true;
}

bool Duel::startTogether()
{
    const bool host = options_.role == Options::Role::HOST;
    const fs::path& meeting = options_.meeting;
    // Both sides set up before either applies what the other sent.
    battle::writeMeeting(meeting, host ? "host-ready" : "joiner-ready", "1");
    if (!pumpUntil([&] { return battle::readMeeting(meeting, host ? "joiner-ready" : "host-ready").has_value(); },
                   60.0))
    {
        std::fprintf(stderr, "duel: the other side did not get ready\n");
        return false;
    }
    if (host)
    {
        // A start a little ahead, on the monotonic clock both processes share.
        std::ostringstream start;
        start.precision(17);
        start << battle::realNow() + 1.0;
        battle::writeMeeting(meeting, "start", start.str());
    }
    std::optional<std::string> start;
    if (!pumpUntil([&] { return (start = battle::readMeeting(meeting, "start")).has_value(); }, 60.0))
        return false;
    pBroker_->setBuffering(false);
    const auto bothWizards = [] {
        std::set<int> races;
        for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
            if (pActor->isWizard())
                races.insert(static_cast<int>(pActor->race()));
        return races.count(1) && races.count(2);
    };
    if (!pumpUntil(bothWizards, 20.0))
    {
        std::fprintf(stderr, "duel: the other side's wizard did not come\n");
        return false;
    }
    actionsAndConditionsRead(SysPathName(options_.rules), nullptr);
    pumpFor(std::stod(*start) - battle::realNow());
    SimManager::instance().simTime().synchronise();
    return true;
}

void Duel::tendOwnWizard()
{
    // Sent to the shrine, the wizard thinks for itself once it has used it.
    if (options_.role != Options::Role::JOIN || (options_.useShrineAt >= 0.0 && !shrineUsed_))
        return;
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
    {
        auto* pWizard = pActor->isWizard() ? dynamic_cast<VLLogWizard*>(pActor) : nullptr;
        if (!pWizard || static_cast<int>(pWizard->race()) != ownRace() || !pWizard->aiStateName().empty())
            continue;
        pWizard->setInitialAIState(string("quickbattle_default"));
        std::printf("at %.3f wizard %u of race %d thinks from quickbattle_default\n", Watcher::worldTime(),
                    pWizard->clientData(), ownRace());
    }
}

void Duel::forge(double t)
{
    if (options_.role != Options::Role::JOIN || options_.forgeAt < 0.0 || forged_ || t < options_.forgeAt)
        return;
    for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        if (pActor->isWizard() && static_cast<int>(pActor->race()) == 1 && alive(*pActor))
        {
            pBroker_->sendSetMana(pActor->clientData(), 0);
            std::printf("at %.3f forged the mana of %u of race 1\n", t, pActor->clientData());
            forged_ = true;
            return;
        }
}

void Duel::useShrine(double t)
{
    if (options_.role != Options::Role::JOIN || options_.useShrineAt < 0.0 || shrineUsed_ || t < options_.useShrineAt)
        return;
    VLLogImmobileActor* pShrine = nullptr;
    VLLogMobileActor* pWizard = nullptr;
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
    {
        if (className(*pActor) == "shrine" && static_cast<int>(pActor->race()) == 1)
            pShrine = dynamic_cast<VLLogImmobileActor*>(pActor);
        else if (pActor->isWizard() && static_cast<int>(pActor->race()) == ownRace() && alive(*pActor))
            pWizard = dynamic_cast<VLLogMobileActor*>(pActor);
    }
    if (!pShrine || pShrine->isDead())
    {
        shrineUsed_ = !pShrine || pShrine->isDead();
        if (shrineUsed_)
            std::printf("at %.3f the shrine is used\n", t);
        return;
    }
    if (!pWizard)
        return;
    // A move that ends short of the shrine is ordered again after a while.
    constexpr double again = 3.0;
    if (t - shrineOrderedAt_ < again)
        return;
    // A computer wizard that finds both sides of the shrine blocked uses it from where it stands:
    // it goes near it first, as one whose way the shrine blocks stands (within a few metres).
    const MexPoint3d shrineAt = pShrine->globalTransform().position();
    const MexPoint3d wizardAt = pWizard->globalTransform().position();
    const float beside = pShrine->immobileData().clearance() + 1.0f;
    constexpr float near = 3.0f;
    const float away = std::hypot(wizardAt.x() - shrineAt.x(), wizardAt.y() - shrineAt.y());
    shrineOrderedAt_ = t;
    if (away > beside + near)
    {
        const float f = beside / away;
        const MexPoint3d to(shrineAt.x() + (wizardAt.x() - shrineAt.x()) * f,
                            shrineAt.y() + (wizardAt.y() - shrineAt.y()) * f, wizardAt.z());
        VLLogIOperationsMinister::issue(pWizard, new VLLogMoveToOperation(pWizard, to, false, -1.0f), 2);
        std::printf("at %.3f wizard %u sent beside shrine %u\n", t, pWizard->clientData(), pShrine->clientData());
        return;
    }
    VLLogIOperationsMinister::issue(pWizard, new VLLogOperationUse(pWizard, pShrine), 2);
    std::printf("at %.3f wizard %u ordered to use shrine %u\n", t, pWizard->clientData(), pShrine->clientData());
}

bool Duel::settle()
{
    // The game is over at its outcome: this side's world stands still (no frame, so its wizard
    // makes nothing more) while what the other side sent before its own outcome arrives and is
    // applied, and what that sends back leaves; bounded generously, for a loaded machine.
    constexpr double longest = 240.0;
    return battle::flushMessages(*pBroker_, options_.meeting, options_.role == Options::Role::HOST, longest,
                                 [this] { return pBroker_->lost; });
}

int Duel::run()
{
    if (!world_.setUp(fs::absolute(options_.demo), options_.work))
        return 1;
    const bool network = options_.networked();
    const bool loaded = !options_.load.empty();
    if ((network && !meet()) || !(loaded ? load() : start()))
    {
        std::fprintf(stderr, "duel: the battle did not %s\n", loaded ? "load" : "set up");
        tearDown();
        return 1;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Every load resets the clock; a network run goes in real time.
    battle::World::setClock(network ? 1.0 : 1000.0);
    if (network && !startTogether())
    {
        tearDown();
        return 1;
    }
    SimTime& clock = SimManager::instance().simTime();
    clock.resume();
    std::printf("at %.3f %s with %zu actors\n", clock.time(), loaded ? "loaded" : "started",
                scenario.allActors().size());
    // What the load brought back, before any frame moves it.
    if (loaded)
        std::printf("%s", summary().c_str());
    scenario.addActorObserver(&watcher_);
    watchWizards(clock.time());
    bool saved = false;
    int code = 3;
    const double realStart = battle::realNow();
    for (int frames = 0;; ++frames)
    {
        if (network)
        {
            // 30 frames a real second.
            const double due = realStart + frames * battle::frameTime;
            if (const double wait = due - battle::realNow(); wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        battle::World::frame(network);
        world_.evaluateScene();
        const double t = clock.time();
        if (network)
        {
            tendOwnWizard();
            forge(t);
            useShrine(t);
        }
        watchWizards(t);
        if (!saved && options_.saveAt >= 0.0 && t >= options_.saveAt)
        {
            saved = true;
            const bool ok = save(options_.save);
            std::printf("at %.3f saved %s\n%s", t, ok ? "whole" : "FAILED", summary().c_str());
            if (!ok)
            {
                code = 1;
                break;
            }
        }
        const VLLogScoreSheet* pSheet = scenario.scoreSheet();
        if (pSheet && pSheet->outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        {
            std::printf("at %.3f outcome %s\n", t, outcomeName(pSheet->outcome()));
            code = 0;
            break;
        }
        if (t >= options_.until || (pBroker_ && pBroker_->lost))
        {
            const bool lost = pBroker_ && pBroker_->lost;
            std::printf("at %.3f no outcome%s\n", t, lost ? ", the session lost" : "");
            code = lost ? 1 : 3;
            break;
        }
    }
    if (network && !settle())
        code = 1;
    scenario.removeActorObserver(&watcher_);
    const std::string report = summary();
    std::printf("%s", report.c_str());
    if (!options_.summary.empty())
        std::ofstream(options_.summary, std::ios::trunc) << report;
    if (!options_.state.empty())
        std::ofstream(options_.state, std::ios::trunc | std::ios::binary) << battle::World::endState();
    if (pBroker_)
        std::printf("dropped %u\n", pBroker_->droppedCount());
    std::fflush(stdout);
    tearDown();
    return code;
}

void Duel::tearDown()
{
    // The broker goes first: the world's teardown (orders ending, actors going) sends nothing more
    // to a side that has counted everything through.
    if (pBroker_)
    {
        NetNetwork::instance().setMessageHandler(nullptr);
        pBroker_.reset();
    }
    world_.tearDown();
}
} // namespace

int main(int argc, char** argv)
{
    // The recorder first, before anything reads a clock or takes a seed.
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::string(argv[i]) == "--record")
            RecRecorder::instance().configure("", argv[i + 1]);
        else if (std::string(argv[i]) == "--play")
            RecRecorder::instance().configure(argv[i + 1], "");
    }
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    // Line by line, so that what was printed survives a crash.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Headless: SDL's offscreen video, OpenAL's null output, unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    int code = 1;
    {
        Duel duel(options);
        code = duel.run();
    }
    RecRecorder& recorder = RecRecorder::instance();
    if (!options.record.empty())
        recorder.flush();
    if (!options.play.empty())
        std::printf("recorder state %d failed %d\n", static_cast<int>(recorder.state()),
                    recorder.playbackFailed() ? 1 : 0);
    std::fflush(stdout);
    return code;
}
