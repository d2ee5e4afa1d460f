// The quick battle as a new player starts it, headless: the set-up screen's record made by default
// (no stored settings), the player's character as the set-up makes it, the portmanteau left as it
// is, the races and the map's files as the loading screen gives them, then the battle run with the
// in-game screen's rules: the default victory rule, a life lost at each wizard's death and a new
// wizard while lives remain (the player asks for one at once). The player's side is played by a
// script: "none" does nothing; "summoner" summons whenever it can and keeps its wizard back, out of
// the reach of enemies near it. World time advances 1/30 s a frame, as fast as the machine goes.
//
//   quickbattle --demo DIR [--work DIR] [--player none|summoner] [--seed N] [--map INDEX]
//               [--computer WIZARD] [--set NAME=VALUE]... [--until SECONDS] [--summary FILE]
//
// It prints what it sees happen ("at T ..."): each new wizard with its spells and its distance to
// the nearest enemy creature, the computer's first blow at the player's side, its creatures at
// 180 s, the first place of power it holds, the deaths and the outcome; the last line sums it up.
// Exit code 0 when the battle ended, 3 when it ran to --until (default 1200 s), 1 when it did not
// set up, 2 for bad arguments.

#include "tools/battle/battleworld.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/frontend/qbspgameloadingscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/wizardaistate.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/scripting/victoryconditions.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/usererror.hpp"
#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// What the command line asked for. A seed, map or computer of -1 means not given, and the set-up
// record then keeps its own value. An empty work stays in the current folder, and an empty summary
// writes no file.
struct Options
{
    fs::path demo;
    fs::path work;
    std::string player = "none";
    long seed = -1;
    int map = -1;
    int computer = -1;
    double until = 1200.0;
    std::string summary;
    // Set-up values changed from their defaults, by the record's value names.
    std::vector<std::pair<std::string, std::int32_t>> settings;
};

// The set-up values that --set may change.
std::int32_t* setting(VLGuiQBSPOptions& options, const std::string& name)
{
    // Names are paired with pointers to members, so a new value needs one more row here. The
    // pointer returned leads into the caller's record and is good as long as that record lives; an
    // unknown name gives null, which setUp() reports.
    const std::pair<const char*, std::int32_t VLGuiQBSPOptions::*> fields[] = {
        {"magicItemsType", &VLGuiQBSPOptions::magicItemsType_},
        {"statisticsAndTalisman", &VLGuiQBSPOptions::statisticsAndTalisman_},
        {"winConditions", &VLGuiQBSPOptions::winConditions_},
        {"magicItems", &VLGuiQBSPOptions::magicItems_},
        {"lives", &VLGuiQBSPOptions::lives_},
        {"manaLevel", &VLGuiQBSPOptions::manaLevel_},
        {"healthLevel", &VLGuiQBSPOptions::healthLevel_},
        {"controlLimit", &VLGuiQBSPOptions::controlLimit_},
        {"whichScenario", &VLGuiQBSPOptions::whichScenario_},
        {"placesOfPower", &VLGuiQBSPOptions::placesOfPower_},
        {"manaSprites", &VLGuiQBSPOptions::manaSprites_},
    };
    for (const auto& [field, pField] : fields)
        if (name == field)
            return &(options.*pField);
    return nullptr;
}

bool parse(int argc, char** argv, Options& options)
{
    // Arguments are taken in pairs, and a last one without a value is left unread. With argv[0]
    // counted, a well-formed line has an odd argc: "--demo" alone gives 2, skips the loop and is
    // turned down by the parity test below.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        // A known option with a value it does not accept falls through to the last branch, like an
        // unknown one. For --set, "lives=3" splits at the first '=' into "lives" and 3; the name
        // is checked in setUp(), so a wrong one ends in exit code 1, not 2.
        if (arg == "--demo")
            options.demo = value;
        else if (arg == "--work")
            options.work = value;
        else if (arg == "--player" && (value == "none" || value == "summoner"))
            options.player = value;
        else if (arg == "--seed")
            options.seed = std::atol(value.c_str());
        else if (arg == "--map")
            options.map = std::atoi(value.c_str());
        else if (arg == "--computer")
            options.computer = std::atoi(value.c_str());
        else if (arg == "--until")
            options.until = std::atof(value.c_str());
        else if (arg == "--summary")
            options.summary = value;
        else if (arg == "--set" && value.find('=') != std::string::npos)
            options.settings.emplace_back(value.substr(0, value.find('=')),
                                          std::atoi(value.substr(value.find('=') + 1).c_str()));
        else
        {
            std::fprintf(stderr, "quickbattle: bad argument %s %s\n", arg.c_str(), value.c_str());
            return false;
        }
    }
    if (argc % 2 == 0 || options.demo.empty())
    {
        std::fprintf(stderr, "quickbattle: --demo is needed, and every option takes a value\n");
        return false;
    }
    return true;
}

// Both tests count: an actor without hit points is out even if it is not flagged dead.
bool alive(const VLLogActor& actor)
{
    return !actor.isDead() && actor.hitPoints() > 0;
}

std::string className(const VLLogActor& actor)
{
    return std::string(actor.physicalData().name().c_str());
}

// Measured on the ground plan: height is left out, so points at (0, 0) and (3, 4) are 5 apart
// whatever their z.
double distance(const MexPoint3d& a, const MexPoint3d& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Runs one battle and keeps the record of it. setUp() loads the scenario with world_'s cast and
// sheet_; run() then steps the world and calls frame() after each step, whose note methods compare
// the stage with what the fields remember and print what changed. Deaths lead to new wizards
// through respawns_, and the outcome comes back through sheet_.
class QuickBattle
{
public:
    explicit QuickBattle(const Options& options) : options_(options) {}
    int run();

private:
    bool setUp();
    void frame(double t);
    VLLogWizard* wizardOf(std::int32_t race) const;
    // The nearest live enemy of the race to the point: creatures only, or any actor.
    const VLLogActor* nearestEnemy(std::int32_t race, const MexPoint3d& at, bool creaturesOnly) const;
    void noteNewWizards(double t);
    void noteDeaths(double t);
    void noteComputer(double t);
    void playSummoner(double t);
    std::string outcome() const;

    // Held by reference: the caller's Options must outlive the battle.
    const Options& options_;
    battle::World world_;
    VLLogScoreSheet sheet_;
    // Both races are replaced in setUp() by those of the record's first two slots.
    std::int32_t player_ = 1;
    std::int32_t computer_ = 2;
    // Each race's wizard on stage (its world id), and the ids seen so far.
    std::map<std::int32_t, std::uint32_t> wizards_;
    std::map<std::uint32_t, double> seenWizards_;
    // Races whose wizard died and may return; filled by noteDeaths() and emptied by run() after
    // the next step of the world.
    std::vector<std::int32_t> respawns_;
    std::map<std::uint32_t, std::int32_t> hitPoints_;
    // For the blow, the place, the creature count and the player's first death, -1 means not yet,
    // and the result line prints it so.
    double firstBlow_ = -1.0;
    double firstPlaceHeld_ = -1.0;
    int creaturesAt180_ = -1;
    double firstPlayerDeath_ = -1.0;
    int playerWizards_ = 0;
    int computerDeaths_ = 0;
    double nextScript_ = 0.0;
    std::string computerState_;
    double nextComputerNote_ = 0.0;
    // Where the player's latest wizard appeared; the script walks back there.
    MexPoint3d home_;
    std::string firstDistances_;
};

bool QuickBattle::setUp()
{
    // The demo path is made absolute first, because copyDemo() changes into the working folder
    // before it copies.
    battle::copyDemo(fs::absolute(options_.demo), options_.work);
    VLGuiQBSPOptions options;
    if (options_.seed >= 0)
        options.randomSeed_ = static_cast<std::int32_t>(options_.seed);
    if (options_.map >= 0)
        options.whichScenario_ = options_.map;
    if (options_.computer >= 0)
        options.slots_[1].wizardIndex = options_.computer;
    // Applied after the options above, so --set whichScenario=2 wins over --map 1. The check of
    // the map index comes later and covers both.
    for (const auto& [name, value] : options_.settings)
    {
        std::int32_t* pValue = setting(options, name);
        if (!pValue)
        {
            std::fprintf(stderr, "quickbattle: no set-up value %s\n", name.c_str());
            return false;
        }
        *pValue = value;
    }
    player_ = options.slots_[0].race;
    computer_ = options.slots_[1].race;
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    if (options.whichScenario_ < 0 || static_cast<std::size_t>(options.whichScenario_) >= dataBase.skirmishScenarioCount())
    {
        std::fprintf(stderr, "quickbattle: no map %d\n", static_cast<int>(options.whichScenario_));
        return false;
    }
    // The maps' preview pictures are the menus' textures: without the screens' device they fail, which
    // is no error of the battle's.
    BaseUserError::instance().resetCounts();
    const VLGuiScenarioData& map = dataBase.skirmishScenario(static_cast<std::size_t>(options.whichScenario_));
    std::printf("map %d %s planet %s seed %d\n", static_cast<int>(options.whichScenario_), map.name().c_str(),
                map.planetFile().c_str(), static_cast<int>(options.randomSeed_));
    // The planet must be set before the world is read, or the world would read its default one.
    // setUpHere() is enough because the demo was copied above.
    world_.setPlanet(map.planetFile().pathname().c_str(), map.environmentFile().pathname().c_str());
    if (!world_.setUpHere())
        return false;

    std::unique_ptr<VLLogCharacterData> pCharacter = VLGuiQBSPOptionsMenuContext::createCharacter(options);
    // Copied out now, since release() in the add below leaves pCharacter null.
    const VLLogCharacterLabel label = pCharacter->label();
    VLLogCastOfCharacters& cast = world_.cast();
    cast.add(pCharacter.release());
    cast.setPcCharacter(label);

    VLLogGameData data;
    VLGuiQBSPGameLoadingScreen::setUpGameData(options, data);
    world_.fill(data);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.setCastOfCharacters(&cast);
    scenario.setScoreSheet(&sheet_);
    sheet_.setOutcome(VLLogScoreSheet::NOT_CONCLUDED);
    if (!scenario.load(data))
        return false;
    if (!data.conditionsPath().pathname().empty())
        actionsAndConditionsRead(data.conditionsPath(), nullptr);
    // A win condition of 1 plays against the clock with gameTime_ times 60: a value of 10 gives
    // 600.0. Any other value gets the default rule.
    if (options.winConditions_ == 1)
        startSinglePlayerTimedGame(options.gameTime_ * 60.0);
    else
        addDefaultVictoryRule();
    return true;
}

VLLogWizard* QuickBattle::wizardOf(std::int32_t race) const
{
    // The first live match in the scenario's order is returned. A dead wizard still on stage is
    // passed over, which is how noteDeaths() notices a death.
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        if (pActor->isWizard() && pActor->race() == race && alive(*pActor))
            return dynamic_cast<VLLogWizard*>(pActor);
    return nullptr;
}

const VLLogActor* QuickBattle::nearestEnemy(std::int32_t race, const MexPoint3d& at, bool creaturesOnly) const
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const VLLogActor* pNearest = nullptr;
    // On a tie the earlier actor stays, and without a candidate the result is null.
    double best = std::numeric_limits<double>::max();
    for (const VLLogActor* pActor : scenario.allActors())
    {
        const std::int32_t other = pActor->race();
        if (other == 0 || other == race || !alive(*pActor) || !pActor->isMobile() ||
            scenario.disposition(race, other) != Disposition::ENEMY || (creaturesOnly && pActor->isWizard()))
            continue;
        const double d = distance(pActor->globalTransform().position(), at);
        if (d < best)
        {
            best = d;
            pNearest = pActor;
        }
    }
    return pNearest;
}

void QuickBattle::noteNewWizards(double t)
{
    for (std::int32_t race : {player_, computer_})
    {
        VLLogWizard* pWizard = wizardOf(race);
        // The world id tells one wizard from the next of the same race, so each is reported once.
        // A race without a live wizard is passed over until a later call.
        if (!pWizard || seenWizards_.count(pWizard->clientData()))
            continue;
        seenWizards_.emplace(pWizard->clientData(), t);
        wizards_[race] = pWizard->clientData();
        const MexPoint3d at = pWizard->globalTransform().position();
        std::ostringstream spells;
        for (const VLLogSpell* pSpell : pWizard->spellBook())
            spells << ' ' << pSpell->name().c_str();
        const VLLogActor* pCreature = nearestEnemy(race, at, true);
        const VLLogActor* pEnemy = nearestEnemy(race, at, false);
        char line[512];
        std::snprintf(line, sizeof line, "at %.1f new wizard %s of race %d at %.1f %.1f, nearest enemy creature %s, "
                                         "nearest enemy %s; spells%s\n",
                      t, className(*pWizard).c_str(), static_cast<int>(race), at.x(), at.y(),
                      pCreature ? std::to_string(distance(pCreature->globalTransform().position(), at)).c_str() : "none",
                      pEnemy ? std::to_string(distance(pEnemy->globalTransform().position(), at)).c_str() : "none",
                      spells.str().empty() ? " none" : spells.str().c_str());
        std::fputs(line, stdout);
        if (race == player_)
        {
            ++playerWizards_;
            home_ = at;
            // Builds a comma-separated list with one entry for each of the player's wizards, -1.0
            // where no enemy creature was found: two wizards may give "14.2,-1.0".
            char d[32];
            std::snprintf(d, sizeof d, "%s%.1f", firstDistances_.empty() ? "" : ",",
                          pCreature ? distance(pCreature->globalTransform().position(), at) : -1.0);
            firstDistances_ += d;
        }
    }
}

void QuickBattle::noteDeaths(double t)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    VLLogGameData& data = scenario.gameData();
    // The iterator moves by hand because a dead wizard's entry is erased in the loop. With the
    // entry gone, the same death is not counted again in the next frame.
    for (auto it = wizards_.begin(); it != wizards_.end();)
    {
        const std::int32_t race = it->first;
        VLLogWizard* pWizard = wizardOf(race);
        if (pWizard && pWizard->clientData() == it->second)
        {
            ++it;
            continue;
        }
        std::printf("at %.1f wizard of race %d died, lives left %d\n", t, static_cast<int>(race),
                    static_cast<int>(data.lives(race)) - 1 > 0 ? static_cast<int>(data.lives(race)) - 1 : 0);
        // As the in-game screen: the player's life goes and a new wizard is asked for while lives
        // remain; a computer race's comes back while it has lives, losing one.
        if (race == player_)
        {
            if (firstPlayerDeath_ < 0.0)
                firstPlayerDeath_ = t;
            // The two branches differ in order. The player loses the life first, so with 1 left no
            // wizard comes back; a computer race with 1 left gets one more wizard and then stands
            // at 0.
            data.loseLife(race);
            if (data.lives(race) > 0)
                respawns_.push_back(race);
        }
        else
        {
            ++computerDeaths_;
            if (data.lives(race) > 0)
            {
                respawns_.push_back(race);
                data.loseLife(race);
            }
        }
        it = wizards_.erase(it);
    }
}

void QuickBattle::noteComputer(double t)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // The first blow: a hit point lost by anything of the player's side.
    for (const VLLogActor* pActor : scenario.allActors())
    {
        if (pActor->race() != player_)
            continue;
        // An actor seen for the first time is stored with its present hit points and cannot count
        // as hit. Afterwards 10 followed by 7 is a loss. The stored value follows healing too.
        auto [it, fresh] = hitPoints_.try_emplace(pActor->clientData(), pActor->hitPoints());
        if (!fresh && pActor->hitPoints() < it->second && firstBlow_ < 0.0)
        {
            firstBlow_ = t;
            std::printf("at %.1f first blow at the player's side: %s %u\n", t, className(*pActor).c_str(),
                        pActor->clientData());
        }
        it->second = pActor->hitPoints();
    }
    // The computer wizard's AI state by the name its print starts with ("HuntEnemy.", "Wander.").
    if (const VLLogWizard* pWizard = wizardOf(computer_); pWizard && pWizard->aiStateMachine())
    {
        std::ostringstream text;
        pWizard->aiStateMachine()->currentState().print(text);
        const std::string state = text.str().substr(0, text.str().find_first_of(".\n"));
        // Prints at a change of state and otherwise after 30 s: a change at 12.0 puts the next
        // routine line at 42.0.
        if (state != computerState_ || t >= nextComputerNote_)
        {
            nextComputerNote_ = t + 30.0;
            int creatures = 0;
            for (const VLLogActor* pActor : scenario.raceMobileActors(computer_))
                creatures += !pActor->isWizard() && alive(*pActor);
            const MexPoint3d at = pWizard->globalTransform().position();
            std::printf("at %.1f the computer's wizard at %.1f %.1f, mana %d of %d, %d creatures: %s\n", t, at.x(),
                        at.y(), static_cast<int>(pWizard->mana()), static_cast<int>(pWizard->maxMana()), creatures,
                        state.c_str());
            computerState_ = state;
        }
    }
    if (firstPlaceHeld_ < 0.0)
        for (const VLLogPlaceOfPower* pPlace : scenario.placesOfPower())
            if (pPlace->isHeldByRace(computer_))
            {
                firstPlaceHeld_ = t;
                std::printf("at %.1f the computer holds a place of power\n", t);
                break;
            }
    // The first frame at or after 180 s does the count, as world time moves in steps and need not
    // hit 180 exactly. Setting 0 first ends the not-counted state, so a computer without creatures
    // is reported as 0, once.
    if (creaturesAt180_ < 0 && t >= 180.0)
    {
        creaturesAt180_ = 0;
        for (const VLLogActor* pActor : scenario.raceMobileActors(computer_))
            if (!pActor->isWizard() && alive(*pActor))
                ++creaturesAt180_;
        std::printf("at %.1f the computer has %d creatures\n", t, creaturesAt180_);
    }
}

void QuickBattle::playSummoner(double t)
{
    if (t < nextScript_)
        return;
    // Set before the look for a wizard, so a turn without one waits half a second too. At 1/30 s a
    // frame that is about 15 frames between turns.
    nextScript_ = t + 0.5;
    VLLogWizard* pWizard = wizardOf(player_);
    if (!pWizard)
        return;
    const MexPoint3d at = pWizard->globalTransform().position();
    const LevelInGame* pLevel = VLLogScenarioImpl::instance().gameData().level();
    const double xLength = pLevel ? pLevel->xLength() : 20.0;
    const double yLength = pLevel ? pLevel->yLength() : 20.0;
    const VLLogActor* pEnemy = nearestEnemy(player_, at, false);
    // No enemy counts as very far off, so the walk home below is still allowed.
    const double enemyDistance = pEnemy ? distance(pEnemy->globalTransform().position(), at) : 1e9;
    // Summons whenever it can: a goblin a little ahead of the wizard, towards the enemy.
    if (VLLogSpell* pSummon = VLLogWizard::findSpellByName(pWizard->spellBook(), "summon_goblin");
        pSummon && pWizard->canAfford(*pSummon) && !pSummon->casterAtControlLimit())
    {
        double angle = 0.0;
        if (pEnemy)
        {
            const MexPoint3d e = pEnemy->globalTransform().position();
            angle = std::atan2(e.y() - at.y(), e.x() - at.x());
        }
        // Tries places around the wizard, starting straight towards the enemy. i / 2 is a whole
        // number, so the angles are off by 0, 0, -0.6, +0.6, -1.2, +1.2, -1.8 and +1.8 radians.
        // The first place that accepts the cast ends the search.
        for (int i = 0; i < 8; ++i)
        {
            const double a = angle + (i % 2 ? 1 : -1) * (i / 2) * 0.6;
            const float x = static_cast<float>(at.x() + 2.5 * std::cos(a));
            const float y = static_cast<float>(at.y() + 2.5 * std::sin(a));
            const MexPoint3d place(x, y, pLevel ? pLevel->terrainHeight(x, y) : at.z());
            if (pSummon->canCastAtLocation(place))
            {
                pSummon->castAtLocation(place);
                break;
            }
        }
    }
    // Keeps back: away from an enemy within 10, else home when it wandered off.
    auto* pMobile = static_cast<VLLogMobileActor*>(static_cast<VLLogActor*>(pWizard));
    // With the nearest enemy between 10 and 15 away neither branch gives an order, so the wizard
    // does not swing between fleeing and walking home.
    if (pEnemy && enemyDistance < 10.0)
    {
        const MexPoint3d e = pEnemy->globalTransform().position();
        const double dx = at.x() - e.x();
        const double dy = at.y() - e.y();
        // Held at 0.1 or more, so that an enemy on the same spot does not mean a division by zero;
        // the target is then the wizard's own place.
        const double norm = std::max(std::hypot(dx, dy), 0.1);
        // The target lies 8 further from the enemy, kept 2 inside the edges. At x 5, with the
        // enemy at x 8 and the same y, it is 5 - 8 = -3, raised to 2.
        const double x = std::clamp(at.x() + 8.0 * dx / norm, 2.0, xLength - 2.0);
        const double y = std::clamp(at.y() + 8.0 * dy / norm, 2.0, yLength - 2.0);
        pMobile->orderMoveTo(MexPoint3d(static_cast<float>(x), static_cast<float>(y), 0.0f));
    }
    else if (distance(at, home_) > 4.0 && enemyDistance > 15.0 && pWizard->hasNoOrders())
        pMobile->orderMoveTo(MexPoint3d(home_.x(), home_.y(), 0.0f));
}

std::string QuickBattle::outcome() const
{
    switch (sheet_.outcome())
    {
    case VLLogScoreSheet::VICTORY:
        return "victory";
    case VLLogScoreSheet::DEFEAT:
        return "defeat";
    case VLLogScoreSheet::DRAW:
        return "draw";
    // An undecided battle, such as one stopped by --until, ends up here.
    default:
        return "none";
    }
}

void QuickBattle::frame(double t)
{
    // New wizards come first: that stores the wizard that noteDeaths() checks and the home_ that
    // the script uses. The script acts last, so the notes show the stage before its orders.
    noteNewWizards(t);
    noteDeaths(t);
    noteComputer(t);
    if (options_.player == "summoner")
        playSummoner(t);
}

int QuickBattle::run()
{
    if (!setUp())
    {
        std::fprintf(stderr, "quickbattle: the battle did not set up\n");
        world_.tearDown();
        return 1;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Set after setUp(), because loading a scenario resets the clock. At this rate a pass of more
    // than about 33 microseconds fills the whole 1/30 s step.
    battle::World::setClock(1000.0);
    SimTime& clock = SimManager::instance().simTime();
    clock.resume();
    int code = 3;
    double t = clock.time();
    for (;;)
    {
        battle::World::frame(false);
        // These are the deaths noted after the previous step. Creating the wizards before frame()
        // lets noteNewWizards() report them in this same pass.
        for (std::int32_t race : respawns_)
            scenario.createRaceWizard(race);
        respawns_.clear();
        t = clock.time();
        frame(t);
        if (sheet_.outcome() != VLLogScoreSheet::NOT_CONCLUDED)
        {
            code = 0;
            break;
        }
        // The player out of lives: the in-game screen's last race standing.
        if (scenario.gameData().lives(player_) <= 0)
        {
            sheet_.setOutcome(VLLogScoreSheet::DEFEAT);
            code = 0;
            break;
        }
        if (t >= options_.until)
            break;
    }
    std::printf("at %.1f outcome %s\n", t, outcome().c_str());
    char line[512];
    std::snprintf(line, sizeof line,
                  "result player %s seed %ld outcome %s end %.1f first_blow %.1f creatures_at_180 %d "
                  "place_held %.1f first_player_death %.1f player_wizards %d computer_deaths %d "
                  "user_errors %u first_distances %s\n",
                  options_.player.c_str(), options_.seed, outcome().c_str(), t, firstBlow_, creaturesAt180_,
                  firstPlaceHeld_, firstPlayerDeath_, playerWizards_, computerDeaths_,
                  BaseUserError::instance().totalErrorCount(), firstDistances_.c_str());
    std::fputs(line, stdout);
    // A relative summary path is taken from the working folder, which setUp() has entered.
    if (!options_.summary.empty())
        std::ofstream(options_.summary, std::ios::trunc) << line;
    // Done before the return, while the cast and sheet_ that the scenario was given still exist.
    world_.tearDown();
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    // Buffered by line even into a pipe or file, so progress can be followed while the battle
    // runs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The last argument 0 leaves a driver that the caller's environment already names; the two
    // folders below are forced with 1.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A new player's machine: no stored settings, no cache.
    const fs::path work = fs::absolute(options.work.empty() ? fs::current_path() : options.work);
    fs::create_directories(work / "config");
    fs::create_directories(work / "cache");
    setenv("VELMORA2_CONFIG_DIR", (work / "config").c_str(), 1);
    setenv("VELMORA2_CACHE_DIR", (work / "cache").c_str(), 1);
    // The user errors of the run, each text once.
    std::ostringstream errorText;
    // The stream is local, so it is taken back below before it goes. The inner block ends the
    // battle first, and messages from its destruction are still collected.
    BaseUserError::instance().setStream(&errorText);
    int code = 1;
    {
        QuickBattle battle(options);
        code = battle.run();
    }
    BaseUserError::instance().setStream(nullptr);
    std::map<std::string, int> errors;
    std::istringstream lines(errorText.str());
    for (std::string text; std::getline(lines, text);)
        if (!text.empty())
            ++errors[text];
    for (const auto& [text, count] : errors)
        std::printf("user error x%d: %s\n", count, text.c_str());
    std::fflush(stdout);
    return code;
}
