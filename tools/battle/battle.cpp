// The headless battle: loads a scenario of the demo into the logic (offscreen device, real
// navigation, kernel and data), advances world time by 1/30 s a frame and plays a timeline of
// orders and casts for each race it drives, through the calls the game screens make. At the end it
// writes a summary (the live actors and the winner, and what the battle saw happen) and the saved
// form of the logic world. On one computer the run can be recorded and played back; on two
// (--host or --join, 127.0.0.1) each drives its own race in real time.
//
//   battle --demo DIR --scenario PATH [--record FILE | --play FILE] [--summary FILE] [--state FILE]
//          [--host | --join] [--meeting DIR] [--work DIR]
//
// The working folder (--work, else the current one) receives the demo's data, models and sounds.
// The winner is the race whose wizard lives at the end, none when both died. Exit code 0 when a
// wizard died and the battle ended, 1 when it ran out of time, failed to load or, on two computers,
// did not receive all the other side sent, 2 for bad arguments.

#include "tools/battle/battleworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/weapondata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/target.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "recorder/recorder.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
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
using battle::frameTime;
using battle::readMeeting;
using battle::realNow;
using battle::writeMeeting;
// The battle ends once a wizard is dead and the other side has stood for standSpan after it: the
// winner is the race whose wizard lives then, none when the other died too. The dead wizard's army
// is dying meanwhile (the army death takes its creatures over a few seconds).
constexpr double standSpan = 2.0;
// Without a wizard's death the run fails at this world time.
constexpr double timeLimit = 300.0;
// After the first order to attack the enemy wizard, those left without orders are sent again this often.
constexpr double huntPeriod = 2.0;
// A multiplayer run is bounded in real seconds, and so is the wait at its end for what the other
// side sent (on a loaded machine the other side may end much later).
constexpr double realLimit = 330.0;
constexpr double flushLimit = 240.0;
// A firebolt is aimed this far above the enemy wizard's aim point, over the heads of the creatures
// between the wizards; its burst hurts within its radius measured across the ground.
constexpr float overHead = 2.5f;

struct Options
{
    fs::path demo;
    std::string scenario;
    std::string record;
    std::string play;
    std::string summary;
    std::string state;
    enum class Role
    {
        SINGLE,
        HOST,
        JOIN
    } role = Role::SINGLE;
    fs::path meeting;
    fs::path work;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&](auto& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--demo")
            ok = value(options.demo);
        else if (arg == "--scenario")
            ok = value(options.scenario);
        else if (arg == "--record")
            ok = value(options.record);
        else if (arg == "--play")
            ok = value(options.play);
        else if (arg == "--summary")
            ok = value(options.summary);
        else if (arg == "--state")
            ok = value(options.state);
        else if (arg == "--meeting")
            ok = value(options.meeting);
        else if (arg == "--work")
            ok = value(options.work);
        else if (arg == "--host")
            options.role = Options::Role::HOST;
        else if (arg == "--join")
            options.role = Options::Role::JOIN;
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "battle: bad argument %s\n", arg.c_str());
            return false;
        }
    }
    if (options.demo.empty() || options.scenario.empty())
    {
        std::fprintf(stderr, "battle: --demo and --scenario are needed\n");
        return false;
    }
    if (options.role != Options::Role::SINGLE && (options.meeting.empty() || !options.record.empty() ||
                                                  !options.play.empty()))
    {
        std::fprintf(stderr, "battle: a network run needs --meeting and is neither recorded nor played back\n");
        return false;
    }
    return true;
}

// The concrete broker of the run: no player or session handling of its own; it reports each
// message it drops.
class BattleBroker : public VLLogMessageBroker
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
        const std::uint32_t dropped = droppedCount();
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
        if (droppedCount() != dropped && length >= 2)
        {
            std::printf("dropped a message of type %u, %u bytes:", pBytes[1], length);
            for (std::uint32_t i = 0; i < length; ++i)
                std::printf(" %02x", pBytes[i]);
            std::printf("\n");
        }
    }

    bool lost = false;
};

struct Placed
{
    std::string className;
    float x;
    float y;
};

// The single-player battle's armies, by race name: where a multiplayer computer makes its race's
// creatures.
std::map<std::string, std::vector<Placed>> readArmies(const fs::path& file)
{
    std::map<std::string, std::vector<Placed>> armies;
    std::ifstream in(file);
    std::string line;
    std::string race;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "name")
            words >> race;
        else if (first == "actor")
        {
            Placed placed;
            std::string position;
            words >> placed.className >> position >> placed.x >> placed.y;
            if (position == "position" && words)
                armies[race].push_back(placed);
        }
    }
    return armies;
}

float distance2d(const VLLogActor& a, const VLLogActor& b)
{
    const MexPoint3d p = a.globalTransform().position();
    const MexPoint3d q = b.globalTransform().position();
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

std::string className(const VLLogActor& actor)
{
    return std::string(actor.physicalData().name().c_str());
}

bool alive(const VLLogActor& actor)
{
    return !actor.isDead() && actor.hitPoints() > 0;
}

// What the battle saw, from the logic's own state each frame: attacks by weapon kind, hits, heals,
// actors joining the world (a summoned goblin), spells cast by the scores.
struct Counts : VLLogScenarioActorObserver
{
    std::map<std::string, int> attacks;
    int hits = 0;
    int heals = 0;
    int summoned = 0;
    int fireboltCasts = 0;
    int healCasts = 0;
    int summonCasts = 0;
    int armyDeaths = 0;
    std::map<std::uint32_t, std::int32_t> hitPoints;
    std::map<const VLLogWeapon*, double> lastAttacks;
    bool started = false;

    void actorAdded(VLLogActor* pActor) override
    {
        if (started && className(*pActor) == "goblin")
            ++summoned;
    }
    void actorRemoved(VLLogActor*) override {}
    void actorLeftViaPortal(VLLogEntryExitPortal*, VLLogActor*, double) override {}

    void poll()
    {
        for (VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        {
            const std::uint32_t id = pActor->clientData();
            const std::int32_t hp = pActor->hitPoints();
            auto [it, inserted] = hitPoints.try_emplace(id, hp);
            if (!inserted)
            {
                hits += hp < it->second;
                heals += hp > it->second;
                it->second = hp;
            }
            for (std::size_t i = 0; i < pActor->weaponCount(); ++i)
            {
                const VLLogWeapon& weapon = pActor->weapon(i);
                const double last = weapon.lastAttackTime();
                auto [at, fresh] = lastAttacks.try_emplace(&weapon, last);
                if (!fresh && last != at->second)
                {
                    std::string kind(weapon.data().name().c_str());
                    ++attacks[kind];
                }
                at->second = last;
            }
        }
    }
};

class Battle
{
public:
    explicit Battle(const Options& options) : options_(options) {}
    int run();

private:
    bool setUp();
    bool load();
    void setUpNetwork();
    bool startNetworkGame();
    void makeArmies();
    void frame();
    void playTimeline(double t);
    void attackNearest(int race);
    void attackWizard(int race, int enemy);
    void castSpells(int race, int enemy, double t);
    VLLogWizard* wizardOf(int race) const;
    std::vector<VLLogActor*> liveCreatures(int race) const;
    bool wizardAlive(int race) const;
    // The live creatures of the races whose wizard is dead.
    int deadArmySurvivors() const;
    bool drives(int race) const;
    std::string summary(int winner) const;
    void printCounts() const;
    void tearDown();

    const Options& options_;
    battle::World world_;
    std::unique_ptr<BattleBroker> pBroker_;
    Counts counts_;
    int law_ = 1;
    int chaos_ = 2;
    double start_ = 0.0;
    bool attackedAtStart_ = false;
    bool summonedAt5_ = false;
    bool attackedWizards_ = false;
    // From this world time on the armies go for the enemy wizard, again every huntPeriod.
    double nextHunt_ = 40.0;
};

bool Battle::wizardAlive(int race) const
{
    const VLLogWizard* pWizard = wizardOf(race);
    return pWizard && alive(*pWizard);
}

int Battle::deadArmySurvivors() const
{
    int survivors = 0;
    for (int race : {law_, chaos_})
        if (!wizardAlive(race))
            survivors += static_cast<int>(liveCreatures(race).size());
    return survivors;
}

bool Battle::drives(int race) const
{
    return VLLogNetwork::instance().isLocalRace(race) || options_.role == Options::Role::SINGLE;
}

bool Battle::setUp()
{
    return world_.setUp(fs::absolute(options_.demo), options_.work);
}

void Battle::setUpNetwork()
{
    NetNetwork& net = NetNetwork::instance();
    pBroker_ = std::make_unique<BattleBroker>();
    net.setMessageHandler(pBroker_.get());
    net.setConnectionOptions({string("127.0.0.1"), string("")});
}

bool Battle::load()
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    VLLogGameData data;
    world_.fill(data);
    data.setScenarioPath(SysPathName(options_.scenario));
    data.setGameType(options_.role == Options::Role::SINGLE ? VLLogGameType::SINGLE_PLAYER_GAME
                                                            : VLLogGameType::MULTIPLAYER_GAME);
    for (int slot = 1; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
        data.setLives(slot, 1);
    }
    scenario.setCastOfCharacters(&world_.cast());
    if (!scenario.load(data))
        return false;
    // A load resets the clock: one clamped step of 1/30 s for each advance.
    battle::World::setClock(options_.role == Options::Role::SINGLE ? 1000.0 : 1.0);
    law_ = scenario.raceByName("law");
    chaos_ = scenario.raceByName("chaos");
    return law_ != 0 && chaos_ != 0;
}

VLLogWizard* Battle::wizardOf(int race) const
{
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().raceActors(race))
        if (pActor->isWizard())
            return dynamic_cast<VLLogWizard*>(pActor);
    return nullptr;
}

std::vector<VLLogActor*> Battle::liveCreatures(int race) const
{
    std::vector<VLLogActor*> live;
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().raceActors(race))
        if (alive(*pActor) && pActor->actorType() == VLLogActor::CREATURE)
            live.push_back(pActor);
    return live;
}

void Battle::attackNearest(int race)
{
    const int enemy = race == law_ ? chaos_ : law_;
    std::vector<VLLogActor*> enemies;
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().raceActors(enemy))
        if (alive(*pActor) && pActor->actorType() != VLLogActor::ARTIFACT)
            enemies.push_back(pActor);
    for (VLLogActor* pActor : liveCreatures(race))
    {
        VLLogActor* pNearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (VLLogActor* pEnemy : enemies)
            if (const float d = distance2d(*pActor, *pEnemy); d < best)
            {
                best = d;
                pNearest = pEnemy;
            }
        if (pNearest)
            VLLogIOperationsMinister::tryIssue(pActor, new VLLogAttackOperation(pActor, pNearest), 0);
    }
}

void Battle::attackWizard(int race, int enemy)
{
    VLLogWizard* pWizard = wizardOf(enemy);
    if (!pWizard || !alive(*pWizard))
        return;
    std::vector<VLLogActor*> everything = liveCreatures(race);
    if (VLLogWizard* pOwn = wizardOf(race); pOwn && alive(*pOwn))
        everything.push_back(pOwn);
    const bool seen = pWizard->wasRecentlySeenByRace(static_cast<VLPhysRace>(race));
    for (VLLogActor* pActor : everything)
    {
        // Those on their way keep going until the wizard is in sight; those attacking it keep at it.
        const VLLogIStrategyQueue& queue = pActor->strategyQueue();
        if (attackedWizards_ && !queue.isEmpty() && (!seen || dynamic_cast<const VLLogAttackOperation*>(queue.front())))
            continue;
        // An attack on a wizard that the race has not seen lately ends at once: go and look first.
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
        if (seen || !pMobile)
            VLLogIOperationsMinister::tryIssue(pActor, new VLLogAttackOperation(pActor, pWizard), 0);
        else
            VLLogIOperationsMinister::tryIssue(
                pActor, new VLLogMoveToOperation(pMobile, pWizard->globalTransform().position(), false, -1.0f), 0);
    }
}

void Battle::castSpells(int race, int enemy, double t)
{
    VLLogWizard* pWizard = wizardOf(race);
    if (!pWizard || !alive(*pWizard))
        return;
    const ctl_pvector<VLLogSpell>& book = pWizard->spellBook();
    if (race == law_ && !summonedAt5_ && t >= 5.0)
    {
        // Beside its line, between the wizard and its rear ranks.
        if (VLLogSpell* pSummon = VLLogWizard::findSpellByName(book, "summon_goblin"))
        {
            const MexPoint3d at = pWizard->globalTransform().position();
            const MexPoint3d place(at.x() - 2.0f, at.y(), at.z());
            if (pWizard->canAfford(*pSummon) && pSummon->canCastAtLocation(place))
            {
                pSummon->castAtLocation(place);
                ++counts_.summonCasts;
                summonedAt5_ = true;
            }
        }
    }
    if (t < 10.0)
        return;
    VLLogWizard* pEnemy = wizardOf(enemy);
    const bool enemyAlive = pEnemy && alive(*pEnemy);
    VLLogSpell* pFirebolt = VLLogWizard::findSpellByName(book, "firebolt");
    if (enemyAlive && pFirebolt)
    {
        const MexPoint3d aim = pEnemy->targetShape().aimPoint();
        const MexPoint3d over(aim.x(), aim.y(), aim.z() + overHead);
        if (pFirebolt->canCastAtLocation(over))
        {
            pFirebolt->castAtLocation(over);
            ++counts_.fireboltCasts;
        }
    }
    const std::int32_t fireboltCost = enemyAlive && pFirebolt ? pFirebolt->cost() : 0;
    VLLogActor* pHurt = nullptr;
    for (VLLogActor* pActor : liveCreatures(race))
        if (pActor->damageTaken() > 0 && (!pHurt || pActor->damageTaken() > pHurt->damageTaken()))
            pHurt = pActor;
    if (pHurt)
        if (VLLogSpell* pHeal = VLLogWizard::findSpellByName(book, "heal"))
            // The firebolt comes first: a heal leaves the mana for one.
            if (pHeal->casterMana() >= pHeal->cost() + fireboltCost && pHeal->canCastAtActor(*pHurt))
            {
                pHeal->cast(pHurt);
                ++counts_.healCasts;
            }
}

void Battle::playTimeline(double t)
{
    for (int race : {law_, chaos_})
    {
        if (!drives(race))
            continue;
        // Creatures made after the load (a network run's armies, which reach the joiner through
        // the host) serve their race's wizard, as the load makes those it places.
        if (VLLogWizard* pWizard = wizardOf(race); pWizard && alive(*pWizard))
            for (VLLogActor* pActor : liveCreatures(race))
                if (!pActor->hasMasterWizard())
                    pActor->setMasterWizard(pWizard);
        const int enemy = race == law_ ? chaos_ : law_;
        if (!attackedAtStart_)
            attackNearest(race);
        if (t >= nextHunt_)
            attackWizard(race, enemy);
        castSpells(race, enemy, t);
    }
    attackedAtStart_ = true;
    if (t >= nextHunt_)
    {
        attackedWizards_ = true;
        nextHunt_ = t + huntPeriod;
    }
}

void Battle::frame()
{
    battle::World::frame(options_.role != Options::Role::SINGLE);
    counts_.poll();
}

std::string Battle::summary(int winner) const
{
    std::ostringstream out;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    std::vector<const VLLogActor*> live;
    for (const VLLogActor* pActor : scenario.allActors())
        if (alive(*pActor) && pActor->actorType() != VLLogActor::ARTIFACT)
            live.push_back(pActor);
    std::sort(live.begin(), live.end(),
              [](const VLLogActor* a, const VLLogActor* b) { return a->clientData() < b->clientData(); });
    for (const VLLogActor* pActor : live)
        out << "actor " << pActor->clientData() << ' ' << className(*pActor) << ' ' << static_cast<int>(pActor->race()) << " hp "
            << pActor->hitPoints() << '\n';
    out << "winner " << (winner ? std::string(scenario.raceName(winner).c_str()) : std::string("none")) << '\n';
    return out.str();
}

void Battle::printCounts() const
{
    for (const auto& [kind, n] : counts_.attacks)
        std::printf("attacks %s %d\n", kind.c_str(), n);
    std::printf("hits %d heals %d summoned %d\n", counts_.hits, counts_.heals, counts_.summoned);
    std::printf("casts firebolt %d heal %d summon %d\n", counts_.fireboltCasts, counts_.healCasts,
                counts_.summonCasts);
}

int Battle::run()
{
    if (!setUp())
        return 1;
    if (options_.role != Options::Role::SINGLE)
    {
        setUpNetwork();
        if (!startNetworkGame())
        {
            tearDown();
            return 1;
        }
    }
    else if (!load())
    {
        std::fprintf(stderr, "battle: the scenario did not load\n");
        tearDown();
        return 1;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.addActorObserver(&counts_);
    SimTime& clock = SimManager::instance().simTime();
    clock.resume();
    start_ = clock.time();
    counts_.poll();
    counts_.started = true;
    double deathTime = -1.0;
    bool lawWasAlive = true;
    bool chaosWasAlive = true;
    const bool network = options_.role != Options::Role::SINGLE;
    const double realStart = realNow();
    int frames = 0;
    for (;; ++frames)
    {
        const double t = clock.time() - start_;
        playTimeline(t);
        if (network)
        {
            // 30 frames a real second.
            const double due = realStart + frames * frameTime;
            if (const double wait = due - realNow(); wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        frame();
        const bool lawAlive = wizardAlive(law_);
        const bool chaosAlive = wizardAlive(chaos_);
        const double now = clock.time() - start_;
        if (lawAlive != lawWasAlive || chaosAlive != chaosWasAlive)
        {
            std::printf("at %.3f wizards alive: law %d chaos %d\n", now, lawAlive ? 1 : 0, chaosAlive ? 1 : 0);
            if (deathTime < 0.0)
                deathTime = now;
        }
        lawWasAlive = lawAlive;
        chaosWasAlive = chaosAlive;
        if (deathTime >= 0.0 && now >= deathTime + standSpan)
            break;
        if (now >= timeLimit || (network && realNow() - realStart > realLimit) || (pBroker_ && pBroker_->lost))
        {
            if (pBroker_ && pBroker_->lost)
                std::printf("the other side was lost at %.1f s\n", now);
            else
                std::printf("no wizard died by %.1f s\n", now);
            // Who was left and what they did, to tell a stalled battle from a slow one.
            std::printf("%s", summary(0).c_str());
            printCounts();
            tearDown();
            return 1;
        }
    }
    // The world stands still here while what the other side sent before its own end arrives.
    if (network && !battle::flushMessages(*pBroker_, options_.meeting, options_.role == Options::Role::HOST,
                                          flushLimit, [this] { return pBroker_->lost; }))
    {
        tearDown();
        return 1;
    }
    // The race whose wizard lives when the battle ends; none when both died.
    const int winner = wizardAlive(law_) ? law_ : wizardAlive(chaos_) ? chaos_ : 0;
    // The creatures left of the races whose wizard died.
    const int survivors = deadArmySurvivors();
    std::ostringstream report;
    report << summary(winner);
    std::printf("%s", report.str().c_str());
    std::printf("frames %d time %.3f\n", frames, clock.time() - start_);
    printCounts();
    for (int race : {law_, chaos_})
        std::printf("score %d spells %d kills %d\n", race, scenario.raceScore(race).spellsCast(),
                    scenario.raceScore(race).killsTotal());
    std::printf("loser survivors %d\n", survivors);
    if (!options_.summary.empty())
        std::ofstream(options_.summary, std::ios::trunc) << report.str();
    if (!options_.state.empty())
        std::ofstream(options_.state, std::ios::trunc | std::ios::binary) << battle::World::endState();
    if (pBroker_)
        std::printf("dropped %u\n", pBroker_->droppedCount());
    std::fflush(stdout);
    tearDown();
    return 0;
}

bool Battle::startNetworkGame()
{
    NetNetwork& net = NetNetwork::instance();
    const bool host = options_.role == Options::Role::HOST;
    if (net.connections().size() != 1 || net.chooseConnection(0) != NetError::OK ||
        net.initialiseConnection() != NetError::OK)
    {
        std::fprintf(stderr, "battle: no connection on 127.0.0.1\n");
        return false;
    }
    // What arrives before both sides are set up waits in the broker.
    pBroker_->setBuffering(true);
    const auto pumpUntil = [&](auto condition, double seconds) {
        const double end = realNow() + seconds;
        while (!condition() && realNow() < end)
        {
            net.processMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    };
    const auto otherPlayer = [&]() -> std::uint32_t {
        for (const NetPlayerInfo& player : net.players())
            if (!player.isLocal())
                return player.id();
        return 0;
    };
    if (host)
    {
        if (net.createGame(string("Greenvale"), string("law")) != NetError::OK)
            return false;
        writeMeeting(options_.meeting, "hosting", "1");
        if (!pumpUntil([&] { return net.players().size() == 2 && readMeeting(options_.meeting, "joined"); }, 60.0))
        {
            std::fprintf(stderr, "battle: no one joined\n");
            return false;
        }
    }
    else
    {
        if (!pumpUntil([&] { return readMeeting(options_.meeting, "hosting").has_value(); }, 60.0))
            return false;
        net.enumerateSessions();
        if (!pumpUntil([&] { return !net.sessionNames().empty(); }, 20.0) ||
            net.joinGame(0, string("chaos")) != NetError::OK ||
            !pumpUntil([&] { return net.players().size() == 2; }, 20.0))
        {
            std::fprintf(stderr, "battle: could not join\n");
            return false;
        }
        writeMeeting(options_.meeting, "joined", "1");
    }
    // Law is race 1 and driven by the host, chaos race 2 and driven by the joiner.
    const int own = host ? 1 : 2;
    const int other = host ? 2 : 1;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(own == 1 ? VLLogRaceType::PC : VLLogRaceType::PC_REMOTE, 1, string("law")));
    races.push_back(new VLLogRaceData(own == 2 ? VLLogRaceType::PC : VLLogRaceType::PC_REMOTE, 2, string("chaos")));
    scenario.setRaceNames(races);
    // This computer drives its own race only (race 0 is the reader's to set).
    for (int race = 1; race <= 8; ++race)
        VLLogNetwork::instance().setLocalRace(race, race == own);
    pBroker_->setRacesOfPlayer(otherPlayer(), VLLogMessageBroker::raceBit(other));
    for (const NetPlayerInfo& player : net.players())
        if (player.isLocal())
            pBroker_->setRacesOfPlayer(player.id(), VLLogMessageBroker::raceBit(own));
    scenario.setCastOfCharacters(&world_.cast());
    scenario.characterDataWithPortmanteau(string("law"), string("wizard_law"), string("start"));
    scenario.characterDataWithPortmanteau(string("chaos"), string("wizard_chaos"), string("start"));
    if (!load())
    {
        std::fprintf(stderr, "battle: the scenario did not load\n");
        return false;
    }
    // Both sides set up before either applies what the other sent.
    writeMeeting(options_.meeting, host ? "host-ready" : "joiner-ready", "1");
    if (!pumpUntil([&] { return readMeeting(options_.meeting, host ? "joiner-ready" : "host-ready").has_value(); },
                   60.0))
    {
        std::fprintf(stderr, "battle: the other side did not get ready\n");
        return false;
    }
    if (host)
    {
        pBroker_->sendScoringSystem(scoringSystemOption());
        // A start a little ahead, on the monotonic clock both processes share.
        std::ostringstream start;
        start.precision(17);
        start << realNow() + 1.0;
        writeMeeting(options_.meeting, "start", start.str());
    }
    std::optional<std::string> start;
    if (!pumpUntil([&] { return (start = readMeeting(options_.meeting, "start")).has_value(); }, 60.0))
        return false;
    pBroker_->setBuffering(false);
    makeArmies();
    const double at = std::stod(*start);
    while (realNow() < at)
    {
        net.processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    SimManager::instance().simTime().synchronise();
    return true;
}

void Battle::makeArmies()
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const fs::path single = fs::path(options_.scenario).parent_path() / "battle.scn";
    for (const auto& [raceName, army] : readArmies(single))
    {
        const int race = scenario.raceByName(raceName);
        if (!race || !drives(race))
            continue;
        for (const Placed& placed : army)
        {
            const VLPhysObjectData* pData = VLPhysDataParser::instance().objectData(placed.className);
            if (!pData || static_cast<int>(pData->actorType()) != static_cast<int>(VLLogActor::CREATURE))
                continue;
            const VLPhysStatisticsSource* pStatistics = scenario.statisticsSource(race, string(placed.className));
            VLLogMobileActor* pActor = nullptr;
            VLLogActorMaker::createMobileActor(&scenario.raceProcess(race), placed.className,
                                               MexTransform3d(MexPoint3d(placed.x, placed.y, 0.0f)),
                                               pStatistics ? pStatistics->hitPoints() : 1, VLLogActor::CREATURE,
                                               &pActor);
        }
    }
}

void Battle::tearDown()
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.removeActorObserver(&counts_);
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
    Options options;
    // The recorder first, before anything reads a clock or takes a seed.
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::string(argv[i]) == "--record")
            RecRecorder::instance().configure("", argv[i + 1]);
        else if (std::string(argv[i]) == "--play")
            RecRecorder::instance().configure(argv[i + 1], "");
    }
    if (!parse(argc, argv, options))
        return 2;
    // Headless: SDL's offscreen video, OpenAL's null output, unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    int code = 1;
    {
        Battle battle(options);
        code = battle.run();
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
