// A quick battle alone on the game's own application and frame loop, from the start-up films to
// the battle's outcome and back to the shutdown, driven through the window as a player drives it
// (run A, recorded), then played back from the recording (run B), which pushes no input. Both runs
// write what the game over menu's first frame holds (the battle as a saved game writes it, the
// contexts with their frame numbers, the menu's texts) and the set-up's registry section; the test
// compares them. Pictures: <test folder>/run-a/NN_<step>.png and run-b/.

#include "game/app/gameapp.hpp"

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/nudgeslider.hpp"
#include "game/screens/core/slider.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/core/tests/roadbattle.hpp"
#include "game/screens/frontend/gameoverentry.hpp"
#include "game/screens/frontend/gameovermenu.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbspgameovermenucontext.hpp"
#include "game/screens/frontend/qbspoptionsmenu.hpp"
#include "game/screens/ingame/actorcursortarget.hpp"
#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/resourcesuspender.hpp"
#include "game/screens/ingame/scannermap.hpp"
#include "game/screens/ingame/spellicon.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"
#include "game/screens/ingame/terraincursortarget.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "world/entity.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "gui/context.hpp"
#include "gui/updateresponder.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "render/camera.hpp"
#include "world/camera.hpp"
#include "world/scene.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "recorder/recorder.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "system/registry.hpp"

#include "libdev/render/tests/readback.hpp"
#include "platform/gfx/pngfile.hpp"

#include "game/screens/core/tests/road.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using roadtest::actorsOf;
using roadtest::itemSpot;
using roadtest::listEntrySpot;
using roadtest::positionOf;
using roadtest::scannerSpot;
using roadtest::sliderSpot;
using roadtest::Spot;
using roadtest::text;
using roadtest::windowSpot;
using roadtest::wizardOf;

constexpr const char* runVariable = "VL2_ROAD_RUN";
constexpr double frameStep = 1.0 / 30.0;
// Three simulated minutes at one clamped step a frame, and the menus and loads before them.
constexpr int battleFrameBound = 5400;

// The short rules of the test's greenvale: victory once 150 s have passed.
constexpr const char* rulesFile = "data/scenarios/greenvale/road.act";
constexpr const char* rulesText = "// Victory at 150 s.\n"
                                  "actions_and_conditions\n{\n  conditions\n  {\n    timer t150 150\n  }\n"
                                  "  actions\n  {\n    scenario_outcome won t150\n    {\n      outcome victory\n"
                                  "    }\n  }\n}\n";

fs::path runFolder(char run)
{
    return testsupport::testRoot() / (std::string("run-") + char(std::tolower(run)));
}

fs::path recordingPath()
{
    return testsupport::testRoot() / "road.rec";
}

// The demo with the greenvale skirmish entry naming the short rules, packed into the game root's
// archive; the loose files get the same change.
void makeGameRoot(const fs::path& folder)
{
    const fs::path pack = folder / "pack";
    const fs::path root = folder / "gameroot";
    fs::copy(testsupport::demoDir(), pack, fs::copy_options::recursive);
    fs::copy(testsupport::gameRootDir(), root, fs::copy_options::recursive);
    std::string db = testsupport::readFile(pack / "data/db.dat");
    const std::string anchor = "scn_file data/scenarios/greenvale/skirmish.scn\n";
    const std::size_t at = db.find(anchor);
    ASSERT_NE(at, std::string::npos);
    db.insert(at + anchor.size(), std::string("        conditions ") + rulesFile + "\n");
    for (const fs::path& base : {pack, root})
    {
        fs::permissions(base / "data/db.dat", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        testsupport::writeFile(base / "data/db.dat", db);
        testsupport::writeFile(base / rulesFile, rulesText);
    }
    const std::string metapack = (testsupport::buildDir() / "tools/metapack/metapack").string();
    ASSERT_EQ(testsupport::runProgram({metapack, "-m", "1", pack.string(), (root / "VL2.met").string()}), 0);
}

// A window pixel clear of the heads-up display: the league table, the scanner, the wizard's ring,
// the bank, the creature count and the menu button, and of the edges that scroll the camera.
bool inOpenView(const Spot& spot)
{
    struct Box
    {
        int x0, y0, x1, y1;
    };
    static constexpr Box display[] = {{60, 0, 280, 90},    {395, 0, 525, 135},   {0, 270, 150, 425},
                                      {10, 420, 160, 480}, {560, 380, 640, 480}};
    if (spot.x < 30 || spot.x > 610 || spot.y < 30 || spot.y > 450)
        return false;
    for (const Box& box : display)
        if (spot.x >= box.x0 && spot.x <= box.x1 && spot.y >= box.y0 && spot.y <= box.y1)
            return false;
    return true;
}

// Ground where the free place sought for the actor's move is the point itself, and the ground
// around it likewise: nothing there for the order to move its end out of.
bool isOpenGroundFor(const VLLogActor& actor, const MexPoint3d& point)
{
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(&actor);
    if (!pMobile)
        return false;
    NavManager& navigation = VLLogScenario::instance().navigation();
    const MexAlignedBox2d map = navigation.terrain().extent();
    constexpr float margin = 1.5f;
    if (point.x() < map.minCorner().x() + margin || point.x() > map.maxCorner().x() - margin ||
        point.y() < map.minCorner().y() + margin || point.y() > map.maxCorner().y() - margin)
        return false;
    const NavFreePositionFinder finder(navigation);
    const auto stays = [&](float x, float y) {
        MexPoint2d found;
        return finder.findFor(MexPoint2d(x, y), pMobile->navActor(), NavFreePositionFinder::IGNORE_ACTORS,
                              NavFreePositionFinder::FLYING_ATTRIBUTES, found) &&
               std::hypot(found.x() - x, found.y() - y) < 0.01f;
    };
    return stays(point.x(), point.y()) && stays(point.x() + 0.5f, point.y()) && stays(point.x() - 0.5f, point.y()) &&
           stays(point.x(), point.y() + 0.5f) && stays(point.x(), point.y() - 0.5f);
}

// How far, over the ground, the current camera's line of sight passes from the point, and how high
// it is there: the camera looks at a point on the ground that its constraint raises over the land
// about it, so the line is measured where it passes nearest the point.
std::pair<float, float> lineOfSightFrom(const MexPoint3d& point)
{
    const MexTransform3d& global = VLLogCameras::instance().currentCamera().globalTransform();
    MexPoint3d ahead(1, 0, 0);
    global.transform(ahead);
    const MexPoint3d c = global.position();
    const double dx = ahead.x() - c.x(), dy = ahead.y() - c.y(), dz = ahead.z() - c.z();
    const double t = ((point.x() - c.x()) * dx + (point.y() - c.y()) * dy) / (dx * dx + dy * dy);
    const double x = c.x() + t * dx, y = c.y() + t * dy, z = c.z() + t * dz;
    return {float(std::hypot(x - point.x(), y - point.y())), float(z)};
}

// One run of the game: the script's steps, one at most a frame, each when its wait is over;
// the recorded run pushes the input, the played-back one only watches.
class Road : public roadtest::Road
{
public:
    Road(char run, const fs::path& folder) : roadtest::Road(folder, run == 'A') {}

private:
    void plan() override;
    void onFrame() override;
    // A goblin summoned by the player's wizard, banded alone, sent over open ground towards the
    // other wizard; once race 1 sees that wizard, the camera to it by the scanner and the goblin
    // onto it.
    void battleOrders();
    // The summoning: the points tried between the wizards, the spell's icon and its slot.
    struct Summon
    {
        std::function<MexPoint3d(float)> pointAt;
        VLGuiSpellIcon* pIcon = nullptr;
        std::size_t slot = 0;
        MexPoint3d point;
        int tried = -1;
        int since = 0;
    };
    // The pointer to the next point between the wizards that shows the cast cursor, a right click
    // and the mana paid; the attempt's number.
    void castSummon(const std::shared_ptr<Summon>& pSummon, int attempt);
    void bandAndSend(const MexPoint3d& heading);
    // The pointer over open ground towards the heading and a right click there; the attempt's number.
    void sendMove(const MexPoint3d& heading, int attempt);
    void band(int attempt);
    void sendOntoChaos();
    // The pointer onto wizard_chaos and a right click; the attempt's number.
    void aimOntoChaos(int attempt);
    VLGuiScannerMap* scannerMap() const;
    // The pointer to the scanner map at the level point found when the step acts; a press and a
    // release of the button there.
    void scannerClick(int which, std::function<MexPoint3d()> where);
    // Open ground about the distance from the point shown clear of the display, the direction
    // turned from the heading by steps either way: the skip-th such point; none past the last.
    // Any ground in view there unless open is asked for.
    std::optional<MexPoint3d> openGroundNear(const MexPoint3d& from, const MexPoint3d& heading, int skip,
                                             bool open = true) const;
    VLGuiSpellIcon* spellIcon(std::string_view name) const;
    VLGuiIngame& battle() const;
    Spot screenOf(const MexPoint3d& point) const;
    void writeOutcome();
    void timeFrame();
    // For a step's report: the cursor's mode and what the pointer hovers; every living actor of
    // both races, where it stands and where the view shows it.
    std::string hovering() const;
    std::string standings() const;
    void note(const std::string& line) const;

    MexPoint3d picked_;
    bool overGround_ = false;
    // From the battle's first frame until the orders onto wizard_chaos are given.
    bool ordering_ = false;
    bool openAim_ = false;
    std::int32_t mana_ = 0;
    std::size_t goblins_ = 0;
    // The summoned goblin by its world id: an actor that died may be deleted between frames.
    std::uint32_t goblinId_ = 0;
    VLLogActor* goblin() const
    {
        VLLogScenario& scenario = VLLogScenario::instance();
        return goblinId_ != 0 && scenario.hasActor(goblinId_) ? &scenario.actor(goblinId_) : nullptr;
    }
    Spot bandFrom_{0, 0}, bandTo_{0, 0};
    // Where the last scanner click pointed.
    MexPoint3d scannerAt_;
    std::chrono::steady_clock::time_point lastFrame_{};
    // Wall seconds and frames, of the menus and of the battle.
    double menuSeconds_ = 0.0, battleSeconds_ = 0.0;
    int menuFrames_ = 0, battleFrames_ = 0;

public:
    void reportFrameTimes() const
    {
        std::printf("mean frame time: menus %.2f ms over %d frames, battle (drawn) %.2f ms over %d frames\n",
                    menuFrames_ ? 1000.0 * menuSeconds_ / menuFrames_ : 0.0, menuFrames_,
                    battleFrames_ ? 1000.0 * battleSeconds_ / battleFrames_ : 0.0, battleFrames_);
    }
};

void Road::onFrame()
{
    timeFrame();
    if (ordering_ && current() != "VLGuiQBSPInGameContext")
        abandon("the battle ended before the goblin's orders were given");
}

void Road::note(const std::string& line) const
{
    std::printf("frame %d: %s\n", frame, line.c_str());
    std::fflush(stdout);
}

std::string Road::hovering() const
{
    const VLGuiIngameScaffold& scaffold = battle().ingameScaffold();
    std::ostringstream out;
    out << "pointer " << pointer().x << ',' << pointer().y << " mode "
        << VLGuiCursorMode(scaffold.cursorManager().currentMode()) << " over ";
    const GuiCursorTarget* pTarget = scaffold.commandGroup().hoveredTarget();
    if (const auto* pActor = dynamic_cast<const VLGuiActorCursorTarget*>(pTarget); pActor && pActor->actor())
        out << pActor->actor()->physicalData().name().view() << ' ' << pActor->actor()->clientData() << " of race "
            << int(pActor->actor()->race());
    else if (const auto* pGround = dynamic_cast<const VLGuiTerrainCursorTarget*>(pTarget))
        out << "ground " << pGround->point().x() << ',' << pGround->point().y();
    else
        out << (pTarget ? pTarget->name().c_str() : "nothing");
    const GuiCursorTarget* pPicked = scaffold.commandGroup().pickedTarget();
    const MexPoint2d cursor = scaffold.cursorManager().cursorPosition();
    out << " (picked " << (pPicked ? pPicked->name().c_str() : "nothing") << ", cursor " << cursor.x() << ','
        << cursor.y() << (scaffold.commandGroup().isActive() ? "" : ", group inactive")
        << (scaffold.commandGroup().isCursorTracking() ? "" : ", not tracking") << ')';
    const W4dCamera& camera = *scaffold.viewport().pCamera();
    const MexPoint3d eye = camera.globalTransform().position();
    out << " camera at " << eye.x() << ',' << eye.y() << ',' << eye.z();
    return out.str();
}

std::string Road::standings() const
{
    std::ostringstream out;
    for (std::int32_t race : {1, 2})
        for (const VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        {
            if (pActor->isDead())
                continue;
            const MexPoint3d at = positionOf(*pActor);
            const Spot spot = screenOf(MexPoint3d(at.x(), at.y(), at.z() + 0.5));
            out << "  race " << race << ' ' << pActor->physicalData().name().view() << ' ' << pActor->clientData()
                << " at " << at.x() << ',' << at.y() << " shown " << spot.x << ',' << spot.y << '\n';
        }
    return out.str();
}

// Reported only: the wall time between two frames, by the kind of screen.
void Road::timeFrame()
{
    const auto now = std::chrono::steady_clock::now();
    if (lastFrame_ != std::chrono::steady_clock::time_point{})
    {
        const double seconds = std::chrono::duration<double>(now - lastFrame_).count();
        const std::string name = current();
        if (name == "VLGuiQBSPInGameContext")
        {
            battleSeconds_ += seconds;
            ++battleFrames_;
        }
        else if (name.find("Menu") != std::string::npos)
        {
            menuSeconds_ += seconds;
            ++menuFrames_;
        }
    }
    lastFrame_ = now;
}

const VLGuiQBSPOptionsMenu& optionsMenu(const GuiContext* pContext)
{
    return *static_cast<const VLGuiQBSPOptionsMenu*>(static_cast<const VLGuiMenuContext*>(pContext)->screen());
}

void Road::plan()
{
    const char* const options = "Quick_Battle_Options_Menu";
    startUp();
    click([=] { return itemSpot("Main_Menu", "Quick_Battle_Button", -100.0f); });
    waitFor("VLGuiQuickBattleMenuContext");
    click([=] { return itemSpot("Quick_Battle_Menu", "Single_Player_Button", -100.0f); });
    waitFor("VLGuiQBSPOptionsMenuContext");
    // Magic items in character, then the lives and the health dragged by their thumbs.
    click([=] { return listEntrySpot(options, "Magic_Items_List_Box_Frame", 2); });
    waitFrames(2);
    const auto drag = [this, options](const char* pTag, VLGuiQBSPOptionsMenu::Slider which, const VLPhysOptionSetting& range,
                                      int target) {
        // Planned when the screen exists: the thumb where the value stands, the target's point.
        check("drag", [this, pTag, which, &range, target, options] {
            const VLGuiValueSlider& slider = optionsMenu(context()).slider(which);
            const double from = slider.nudgeSlider().slider().value();
            const double to = double(target - range.minimum) / double(range.maximum - range.minimum);
            planNow([&] {
                // The thumb's lower half: its caption above reaches its top.
                moveTo([=] { return sliderSpot(options, pTag, from, -3.0f); });
                waitFrames(2);
                button(SDL_BUTTON_LEFT, true);
                check("grabbed", [this, which, pTag] {
                    if (!optionsMenu(context()).slider(which).nudgeSlider().slider().isDragging())
                        failures.push_back(std::string(pTag) + "'s thumb was not grabbed");
                });
                moveTo([=] { return sliderSpot(options, pTag, (from + to) / 2.0); });
                moveTo([=] { return sliderSpot(options, pTag, to); });
                waitFrames(1);
                button(SDL_BUTTON_LEFT, false);
                waitFrames(2);
                check("value", [this, which, target, pTag] {
                    const int value = optionsMenu(context()).slider(which).value();
                    if (value != target)
                        failures.push_back(std::string(pTag) + " reads " + std::to_string(value) + ", not " +
                                           std::to_string(target));
                });
            });
        });
    };
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    drag("Health_Level_Slider", VLGuiQBSPOptionsMenu::HEALTH_LEVEL, general.healthLevelSetting(), 50);
    drag("Lives_Slider", VLGuiQBSPOptionsMenu::LIVES, general.livesSetting(), 1);
    check("magic items", [this] {
        const std::size_t chosen = optionsMenu(context()).magicItemsList().selectedIndex();
        if (chosen != 2)
            failures.push_back("magic items entry " + std::to_string(chosen));
    });
    picture("options_set");
    // The map: greenvale's row, Select.
    click([=] { return itemSpot(options, "Change_Map_Button"); });
    waitFor("VLGuiQBSPChangeMapMenuContext");
    click([=] { return listEntrySpot("Change_Map_Menu", "Maps_Frame", 0); });
    waitFrames(2);
    picture("greenvale_chosen");
    click([=] { return itemSpot("Change_Map_Menu", "Select_Button"); });
    waitFor("VLGuiQBSPOptionsMenuContext");
    click([=] { return itemSpot(options, "Proceed_Button"); });
    waitFor("VLGuiQBSPPortmanteauContext", 20);
    click([=] { return itemSpot("Portmanteau", "Proceed_Button"); });
    // The hoop, in the load's second frame.
    waitFor("VLGuiQBSPGameLoadingContext", 0);
    // The battle's first frame: the kernel clock as a battle test runs it.
    step("context VLGuiQBSPInGameContext", [this] { return current() == "VLGuiQBSPInGameContext"; }, [this] {
                          SimTime& clock = SimManager::instance().simTime();
                          clock.rate(1000.0);
                          clock.maxFrameTime(frameStep);
                          roadtest::reportLoadSteps("Load_QBSP_Game", 1);
                          ordering_ = true;
                          note("the battle: " + hovering() + "\n" + standings());
                      });
    waitFrames(10);
    picture("battle");
    battleOrders();
    step("outcome", [this] {
                          if (waitStart_ < 0)
                              waitStart_ = frame;
                          if (frame - waitStart_ > battleFrameBound)
                          {
                              failures.push_back("no game over menu within the battle's bound; simulated " +
                                                 std::to_string(SimManager::instance().simTime().time()) + " s");
                              GameApp::instance().quit();
                          }
                          if (current() != "VLGuiQBSPGameOverMenuContext")
                              return false;
                          waitStart_ = -1;
                          return true;
                      },
                      [this] { writeOutcome(); });
    waitFrames(8);
    picture("game_over");
    click([=] { return itemSpot("Game_Over_Menu", "Exit_Button"); });
    waitFor("VLGuiMainMenuContext", 1);
    check("no level", [this] {
        if (VLLogScenario::instance().hasLevel())
            failures.push_back("a level is still loaded at the main menu");
    });
    waitFrames(6);
    click([=] { return itemSpot("Main_Menu", "Quit_Button", -100.0f); });
    waitFrames(6);
    picture("quit_question");
    click([=] { return itemSpot("Big_Message_Popup_Yes_Or_No", "Yes_Button", -50.0f); });
    check("end", [this] { reachedEnd = true; });
}

VLGuiIngame& Road::battle() const
{
    return *static_cast<const VLGuiQBSPInGameContext*>(context())->campaign()->ingame();
}

Spot Road::screenOf(const MexPoint3d& point) const
{
    return roadtest::screenOf(battle(), point);
}

// The icon of the spell in the overlay's bank; null without one.
VLGuiSpellIcon* Road::spellIcon(std::string_view name) const
{
    return roadtest::spellIcon(battle(), name);
}

void Road::battleOrders()
{
    // Planned in the battle: where the wizards stand, as the camera shows them.
    check("summon", [this] {
        VLLogActor* pLaw = wizardOf(1);
        const VLLogActor* pChaos = wizardOf(2);
        VLGuiSpellIcon* pIcon = spellIcon("summon_goblin");
        if (!pLaw || !pChaos || !pIcon)
        {
            failures.push_back("a wizard or the summoning spell's icon is missing");
            return;
        }
        std::size_t slot = 0;
        while (&battle().overlay()->inventoryBank().entry(slot) != static_cast<VLGuiResourceBankEntry*>(pIcon))
            ++slot;
        auto& wizard = static_cast<VLLogWizard&>(*pLaw);
        const MexPoint3d law = positionOf(wizard);
        const MexPoint3d chaos = positionOf(*pChaos);
        // The goblin comes a little way over: the first of a few points between the wizards at which
        // the pointer shows the cast cursor, since a creature, the tower or a cliff can stand in the
        // way of any one of them.
        // Between where the wizards stand when the point is tried: either may have walked.
        const auto pSummon = std::make_shared<Summon>();
        pSummon->pointAt = [law, chaos](float fraction) {
            const VLLogActor* pFrom = wizardOf(1);
            const VLLogActor* pTo = wizardOf(2);
            const MexPoint3d from = pFrom ? positionOf(*pFrom) : law, to = pTo ? positionOf(*pTo) : chaos;
            const float x = from.x() + (to.x() - from.x()) * fraction, y = from.y() + (to.y() - from.y()) * fraction;
            return MexPoint3d(x, y, VLLogScenario::instance().navigation().terrain().height(x, y));
        };
        pSummon->pIcon = pIcon;
        pSummon->slot = slot;
        planNow([&] {
            // The bank's icons stand 44 apart from x 40, y 30 of the heads-up display.
            moveTo([slot] { return windowSpot(40.0f + 44.0f * float(slot), 30.0f); });
            waitFrames(2);
            button(SDL_BUTTON_LEFT, true);
            button(SDL_BUTTON_LEFT, false);
            waitFrames(2);
            check("chosen", [this, pIcon, &wizard] {
                auto& suspender = dynamic_cast<VLGuiResourceSuspender&>(
                    battle().ingameScaffold().commandGroup().resourceManager().resource());
                if (&suspender.current() != static_cast<VLGuiResource*>(pIcon))
                    failures.push_back("the summoning spell was not chosen");
                mana_ = wizard.mana();
                goblins_ = actorsOf(1, "goblin").size();
            });
            picture("spell_chosen");
            castSummon(pSummon, 1);
            step("goblin", [this] {
                                  if (waitStart_ < 0)
                                      waitStart_ = frame;
                                  if (actorsOf(1, "goblin").size() > goblins_)
                                  {
                                      waitStart_ = -1;
                                      return true;
                                  }
                                  if (frame - waitStart_ > 600)
                                  {
                                      failures.push_back("no goblin came");
                                      waitStart_ = -1;
                                      return true;
                                  }
                                  return false;
                              },
                              [this, pSummon] {
                                  const MexPoint3d& summonPoint = pSummon->point;
                                  const std::vector<VLLogActor*> goblins = actorsOf(1, "goblin");
                                  goblinId_ = goblins.size() > goblins_ ? goblins.back()->clientData() : 0;
                                  if (goblin())
                                  {
                                      const MexPoint3d at = positionOf(*goblin());
                                      std::printf("the goblin came %.2f from the point of the cast\n",
                                                  double(std::hypot(at.x() - summonPoint.x(), at.y() - summonPoint.y())));
                                  }
                              });
            waitFrames(4);
            picture("goblin_summoned");
            // The camera to the goblin by the scanner, so that the band and the ground about it are
            // in view.
            scannerClick(SDL_BUTTON_LEFT, [this] { return goblin() ? positionOf(*goblin()) : MexPoint3d(); });
            waitFrames(2);
            bandAndSend(chaos);
            sendOntoChaos();
        });
    });
}

void Road::castSummon(const std::shared_ptr<Summon>& pSummon, int attempt)
{
    // A cast that came to nothing can leave the spell unchosen: the icon again then.
    check("spell chosen", [this, pSummon] {
        auto& suspender =
            dynamic_cast<VLGuiResourceSuspender&>(battle().ingameScaffold().commandGroup().resourceManager().resource());
        if (&suspender.current() == static_cast<VLGuiResource*>(pSummon->pIcon))
            return;
        planNow([this, pSummon] {
            moveTo([slot = pSummon->slot] { return roadtest::bankSlotSpot(slot); });
            waitFrames(2);
            button(SDL_BUTTON_LEFT, true);
            button(SDL_BUTTON_LEFT, false);
            waitFrames(2);
        });
    });
    step("aim",
         [this, pSummon] {
             // Open ground first, where the summoned goblin stands at the point itself; then any point
             // with the cast cursor. The farther first, so that the band around the goblin leaves the
             // wizard out.
             static constexpr float fractions[] = {1.0f / 4.0f, 2.0f / 7.0f,  1.0f / 5.0f, 1.0f / 3.0f, 3.0f / 10.0f,
                                                   1.0f / 6.0f, 1.0f / 7.0f, 1.0f / 8.0f, 1.0f / 10.0f, 1.0f / 12.0f};
             constexpr int count = int(std::size(fractions));
             int& tried = pSummon->tried;
             if (pSummon->since > 0 && frame - pSummon->since < 2)
                 return false;
             if (pSummon->since > 0)
             {
                 pSummon->since = 0;
                 note("aim " + std::to_string(tried) + ": " + hovering());
                 if (battle().ingameScaffold().cursorManager().currentMode() == VLGuiCursorMode::CAST_SPELL)
                     return true;
             }
             const VLLogActor* pLaw = wizardOf(1);
             while (++tried < count && pLaw && !isOpenGroundFor(*pLaw, pSummon->pointAt(fractions[tried])))
             {
             }
             if (tried >= 2 * count)
             {
                 failures.push_back("no point between the wizards shows the cast cursor");
                 note("the actors:\n" + standings());
                 return true;
             }
             pSummon->point = pSummon->pointAt(fractions[tried % count]);
             movePointer(screenOf(pSummon->point));
             pSummon->since = frame;
             return false;
         },
         [] {});
    button(SDL_BUTTON_RIGHT, true);
    button(SDL_BUTTON_RIGHT, false);
    // The mana goes within a few frames; a cast that an enemy's coming or the wizard's own order
    // broke off pays nothing: the next point, three times at most.
    step("paid",
         [this, pSummon, attempt] {
             if (waitStart_ < 0)
                 waitStart_ = frame;
             const auto* pWizard = static_cast<const VLLogWizard*>(wizardOf(1));
             const std::int32_t cost = pSummon->pIcon->spell()->cost();
             const std::int32_t mana = pWizard ? pWizard->mana() : mana_;
             if (mana < mana_)
             {
                 if (mana != mana_ - cost)
                     failures.push_back("mana " + std::to_string(mana) + " after the cast, not " +
                                        std::to_string(mana_ - cost));
                 waitStart_ = -1;
                 return true;
             }
             if (frame - waitStart_ < 30)
                 return false;
             waitStart_ = -1;
             std::ostringstream queue;
             if (pWizard)
                 pWizard->strategyQueue().print(queue);
             note("no mana paid for the cast at " + std::to_string(pSummon->point.x()) + ',' +
                  std::to_string(pSummon->point.y()) + " (attempt " + std::to_string(attempt) + "), the wizard's queue: " +
                  queue.str() + "\n" + hovering() + "\n" + standings());
             if (attempt < 3 && pWizard)
                 planNow([this, pSummon, attempt] { castSummon(pSummon, attempt + 1); });
             else
                 failures.push_back("mana " + std::to_string(mana) + " after the cast, not " +
                                    std::to_string(mana_ - cost));
             return true;
         },
         [] {});
}

std::optional<MexPoint3d> Road::openGroundNear(const MexPoint3d& from, const MexPoint3d& heading, int skip, bool open) const
{
    const float base = std::atan2(heading.y() - from.y(), heading.x() - from.x());
    for (const float distance : {4.0f, 3.0f, 5.0f, 6.0f, 2.5f, 7.0f, 2.0f, 8.0f, 9.0f, 10.0f})
        for (int step = 0; step < 24; ++step)
        {
            const float turn = float((step + 1) / 2) * (step % 2 ? 1.0f : -1.0f) * float(M_PI) / 12.0f;
            const float x = from.x() + distance * std::cos(base + turn);
            const float y = from.y() + distance * std::sin(base + turn);
            const MexPoint3d point(x, y, VLLogScenario::instance().navigation().terrain().height(x, y));
            if (inOpenView(screenOf(point)) && (!open || isOpenGroundFor(*goblin(), point)) && skip-- == 0)
                return point;
        }
    return std::nullopt;
}

// A band around the goblin alone.
void Road::band(int attempt)
{
    // The band's corners where the goblin stands when the band starts, short of every other actor
    // on the screen and well past the drag's start distance.
    check("band corners", [this] {
        if (!goblin())
        {
            failures.push_back("no goblin to band");
            bandFrom_ = bandTo_ = Spot{320, 240};
            return;
        }
        const MexPoint3d at = positionOf(*goblin());
        const Spot centre = screenOf(MexPoint3d(at.x(), at.y(), at.z() + 0.5));
        int half = 28;
        for (std::int32_t race : {1, 2})
            for (const VLLogActor* pOther : VLLogScenario::instance().raceActors(race))
            {
                if (pOther == goblin() || pOther->isDead())
                    continue;
                const MexPoint3d there = positionOf(*pOther);
                const Spot spot = screenOf(MexPoint3d(there.x(), there.y(), there.z() + 0.5));
                half = std::min(half, std::max(std::abs(spot.x - centre.x), std::abs(spot.y - centre.y)) - 24);
            }
        half = std::max(half, 10);
        bandFrom_ = Spot{centre.x - half, centre.y - half};
        bandTo_ = Spot{centre.x + half, centre.y + half};
    });
    moveTo([this] { return bandFrom_; });
    waitFrames(2);
    button(SDL_BUTTON_LEFT, true);
    waitFrames(2);
    for (int step = 1; step <= 4; ++step)
        moveTo([this, step] {
            return Spot{bandFrom_.x + (bandTo_.x - bandFrom_.x) * step / 4, bandFrom_.y + (bandTo_.y - bandFrom_.y) * step / 4};
        });
    waitFrames(2);
    picture("rubber_band");
    button(SDL_BUTTON_LEFT, false);
    waitFrames(2);
    // Another actor can walk into the band while it is drawn, or the goblin out of it: the band
    // again once the crowd has moved on, six times at most.
    check("selected", [this, attempt] {
        const VLGuiActorResource& selection = battle().ingameScaffold().commandGroup().actorResource();
        if (goblin() && selection.selectionSize() == 1 && selection.isSelected(*goblin()))
            return;
        const std::string what = "the band selected " + std::to_string(selection.selectionSize()) + " actors, the goblin " +
                                 (goblin() && selection.isSelected(*goblin()) ? "among them" : "not");
        if (goblin() && attempt < 6)
        {
            note(what + ": banded again\n" + standings());
            planNow([this, attempt] {
                waitFrames(10);
                band(attempt + 1);
            });
        }
        else
            failures.push_back(what);
    });
}

// A band around the goblin alone, then a right click on open ground towards the heading.
void Road::bandAndSend(const MexPoint3d& heading)
{
    band(1);
    sendMove(heading, 1);
}

void Road::sendMove(const MexPoint3d& heading, int attempt)
{
    check("aim afresh", [this] { overGround_ = false; });
    // The pointer over open ground until the ground it picks is open too: the picked point can
    // lie off the aim where the ground rises.
    const auto pTry = std::make_shared<int>(-1);
    const auto pSince = std::make_shared<int>(0);
    // Where the avoidance areas about the goblin leave no open ground in view, the order goes to
    // ground in view all the same, and its end is reported instead of checked.
    const auto pFallback = std::make_shared<bool>(false);
    step("aim the move",
                      [this, heading, pTry, pSince, pFallback] {
                          if (!goblin())
                              return true;
                          if (*pTry >= 0 && frame - *pSince < 2)
                              return false;
                          if (*pTry >= 0)
                              if (const auto* pTarget = dynamic_cast<const VLGuiTerrainCursorTarget*>(
                                      battle().ingameScaffold().commandGroup().hoveredTarget());
                                  pTarget && (*pFallback || isOpenGroundFor(*goblin(), pTarget->point())))
                              {
                                  overGround_ = true;
                                  openAim_ = !*pFallback;
                                  picked_ = pTarget->point();
                                  return true;
                              }
                          std::optional<MexPoint3d> ground;
                          if (!*pFallback && ++*pTry < 16)
                              ground = openGroundNear(positionOf(*goblin()), heading, *pTry);
                          if (!ground && !*pFallback)
                          {
                              std::printf("no open ground in view near the goblin takes the aim: the order's end is not checked\n");
                              *pFallback = true;
                              *pTry = -1;
                          }
                          if (*pFallback)
                              ground = ++*pTry < 48 ? openGroundNear(positionOf(*goblin()), heading, *pTry, false) : std::nullopt;
                          if (!ground)
                          {
                              failures.push_back(std::string("no ground in view near the goblin takes the aim (the pointer over ") +
                                                 (battle().ingameScaffold().commandGroup().hoveredTarget() ? "another target)" : "nothing)"));
                              return true;
                          }
                          movePointer(screenOf(*ground));
                          *pSince = frame;
                          return false;
                      },
                      [] {});
    button(SDL_BUTTON_RIGHT, true);
    button(SDL_BUTTON_RIGHT, false);
    waitFrames(2);
    check("moving", [this, heading, attempt] {
        if (!overGround_ || !goblin())
            return;
        const VLLogIStrategyQueue& queue = goblin()->strategyQueue();
        MexPoint2d destination;
        if (!queue.currentIsUserOrder() || !queue.destination(&destination))
        {
            const VLGuiActorResource& selection = battle().ingameScaffold().commandGroup().actorResource();
            std::ostringstream what;
            queue.print(what);
            note("the goblin has no move of the player's (selected " + std::to_string(selection.isSelected(*goblin())) +
                 " of " + std::to_string(selection.selectionSize()) + ", a user order within 1 s " +
                 std::to_string(queue.hadUserOrderWithin(1.0)) + "): " + what.str() + "\n" + hovering() + "\n" +
                 standings());
            // An order of the goblin's own (an answer to its wizard's call) can take the place of the
            // move: the band and the move again, three times at most.
            if (attempt < 3)
                planNow([this, heading, attempt] {
                    band(1);
                    sendMove(heading, attempt + 1);
                });
            else
                failures.push_back("the goblin has no move of the player's");
            return;
        }
        const float distance = std::hypot(destination.x() - picked_.x(), destination.y() - picked_.y());
        // An area laid over the point since it was picked moves the end off: reported then.
        if (distance > 1.0f && openAim_ && isOpenGroundFor(*goblin(), picked_))
            failures.push_back("the goblin goes " + std::to_string(distance) + " from the ground point picked");
        std::printf("the goblin goes %.2f from the ground point picked\n", double(distance));
    });
    picture("ordered");
}

VLGuiScannerMap* Road::scannerMap() const
{
    VLGuiIngameOverlay* pOverlay = battle().overlay();
    return pOverlay ? pOverlay->scannerMap() : nullptr;
}

void Road::scannerClick(int which, std::function<MexPoint3d()> where)
{
    moveTo([this, where] {
        if (!scannerMap())
            return Spot{320, 240};
        scannerAt_ = roadtest::onScannerDisc(*scannerMap(), where());
        return scannerSpot(*scannerMap(), scannerAt_.x(), scannerAt_.y());
    });
    waitFrames(2);
    check("over the scanner", [this] {
        if (!scannerMap() || !scannerMap()->isCursorOverMap())
        {
            failures.push_back("the pointer is not over the scanner map");
            if (scannerMap())
            {
                const MexPoint2d centre = scannerMap()->mapTransform().position();
                const roadtest::Spot middle = windowSpot(centre.x(), centre.y());
                note("scanner centre " + std::to_string(middle.x) + ',' + std::to_string(middle.y) + ", " + hovering() +
                     "\n" + standings());
            }
        }
    });
    button(which, true);
    waitFrames(2);
    button(which, false);
    waitFrames(2);
}

// Once race 1 sees the other wizard: a left click on the scanner map at its point (or the nearest
// the disc shows), then a right click on the wizard in the view.
void Road::sendOntoChaos()
{
    // Until race 1 sees the other wizard, the goblin is sent on towards it every few seconds by a
    // right click on the scanner at the wizard's point.
    const auto pSent = std::make_shared<int>(-1000);
    step("chaos seen",
                      [this, pSent] {
                          if (waitStart_ < 0)
                              waitStart_ = frame;
                          const VLLogActor* pChaos = wizardOf(2);
                          if (pChaos && pChaos->isSeenByRace(VLPhysRace::RACE_1) && pChaos->pEntity()->visible())
                          {
                              std::printf("race 1 saw wizard_chaos %d frames after the move\n", frame - waitStart_);
                              waitStart_ = -1;
                              return true;
                          }
                          if (!pChaos || !goblin() || goblin()->isDead() || frame - waitStart_ > 3000)
                          {
                              failures.push_back("race 1 never saw wizard_chaos, or the goblin died first");
                              waitStart_ = -1;
                              return true;
                          }
                          if (!scannerMap())
                              return false;
                          const MexPoint3d at = roadtest::onScannerDisc(*scannerMap(), positionOf(*pChaos));
                          if (frame - *pSent == 0)
                              movePointer(scannerSpot(*scannerMap(), at.x(), at.y()));
                          else if (frame - *pSent == 2)
                              pushButton(SDL_BUTTON_RIGHT, true);
                          else if (frame - *pSent == 3)
                              pushButton(SDL_BUTTON_RIGHT, false);
                          else if (frame - *pSent >= 150)
                          {
                              *pSent = frame + 1;
                          }
                          return false;
                      },
                      [] {});
    scannerClick(SDL_BUTTON_LEFT, [this] {
        const VLLogActor* pChaos = wizardOf(2);
        return pChaos ? positionOf(*pChaos) : MexPoint3d();
    });

    check("camera on chaos", [this] {
        const auto [off, height] = lineOfSightFrom(scannerAt_);
        if (off > 0.5f || std::abs(height - scannerAt_.z()) > 3.0f)
            failures.push_back("the camera looks " + std::to_string(off) + " from the scanner's point by wizard_chaos, at a height of " +
                               std::to_string(height) + " where the ground is at " + std::to_string(scannerAt_.z()));
    });
    picture("scanner_jump");
    aimOntoChaos(1);
    picture("onto_chaos");
    check("orders given", [this] { ordering_ = false; });
}

void Road::aimOntoChaos(int attempt)
{
    // The pointer over the wizard's body, feet to head and either side, until it hovers the
    // wizard's target: a creature or the other wizard in front hides part of it. Where every point
    // is hidden, the round again from a view moved aside, once the world has moved on, six rounds
    // at most.
    // A wizard on the move is led by the frames between the pointer's move and the release, so
    // that the release finds its body under the pointer; the press goes in the frame the hover is
    // seen.
    const auto pTry = std::make_shared<int>(-1);
    const auto pSince = std::make_shared<int>(0);
    const auto pLast = std::make_shared<std::pair<MexPoint3d, int>>(MexPoint3d(), -1);
    step("aim at chaos",
         [this, pTry, pSince, pLast] {
             static constexpr float heights[] = {0.8f, 1.2f, 0.4f, 1.5f, 0.2f};
             static constexpr int sides[] = {0, -1, 1};
             constexpr int round = int(std::size(heights) * std::size(sides));
             VLLogActor* pChaos = wizardOf(2);
             if (!pChaos)
             {
                 failures.push_back("wizard_chaos is gone before the order onto it");
                 return true;
             }
             if (*pTry >= 0 && frame - *pSince < (*pTry % round == 0 && *pTry > 0 ? 20 : 2))
                 return false;
             if (*pTry >= 0)
             {
                 note("chaos aim " + std::to_string(*pTry) + ": " + hovering());
                 if (const auto* pTarget = dynamic_cast<const VLGuiActorCursorTarget*>(
                         battle().ingameScaffold().commandGroup().hoveredTarget());
                     pTarget && pTarget->actor() == pChaos)
                 {
                     pushButton(SDL_BUTTON_RIGHT, true);
                     return true;
                 }
             }
             if (++*pTry >= 6 * round)
             {
                 failures.push_back("the pointer never hovers wizard_chaos");
                 note("the actors:\n" + standings());
                 return true;
             }
             const MexPoint3d now = positionOf(*pChaos);
             // Each round after the first, the view moves 3 m to one side and then the other of the
             // line from the camera to the wizard, by a click on the scanner: a body that stands
             // between them on that line (the start places may put the own wizard there) then
             // shows apart from the wizard.
             if (*pTry % round == 0 && *pTry > 0 && scannerMap())
             {
                 const MexPoint3d eye = battle().ingameScaffold().viewport().pCamera()->globalTransform().position();
                 const float dx = float(now.x() - eye.x()), dy = float(now.y() - eye.y());
                 const float length = std::max(0.001f, std::hypot(dx, dy));
                 const float side = (*pTry / round % 2 == 1 ? 3.0f : -3.0f) / length;
                 movePointer(scannerSpot(*scannerMap(), float(now.x()) - dy * side, float(now.y()) + dx * side));
                 pushButton(SDL_BUTTON_LEFT, true);
                 pushButton(SDL_BUTTON_LEFT, false);
             }
             constexpr double lead = 3.0;
             const auto& [last, lastFrame] = *pLast;
             const double f = lastFrame >= 0 && frame > lastFrame ? lead / double(frame - lastFrame) : 0.0;
             const MexPoint3d at(now.x() + (now.x() - last.x()) * f, now.y() + (now.y() - last.y()) * f, now.z());
             *pLast = {now, frame};
             const Spot foot = screenOf(at), head = screenOf(MexPoint3d(at.x(), at.y(), at.z() + 1.6));
             const int width = std::max(3, std::abs(foot.y - head.y) / 5);
             const int i = *pTry % round;
             const Spot body = screenOf(MexPoint3d(at.x(), at.y(), at.z() + heights[i / int(std::size(sides))]));
             movePointer(Spot{body.x + sides[i % int(std::size(sides))] * width, body.y});
             *pSince = frame;
             return false;
         },
         [] {});
    button(SDL_BUTTON_RIGHT, false);
    // The order reaches the goblin's queue within a few frames; not taken (the pointer's target
    // changed under the click), the aim and the click again, three times at most.
    step("onto chaos",
         [this, attempt] {
             if (waitStart_ < 0)
                 waitStart_ = frame;
             const VLLogActor* pChaos = wizardOf(2);
             if (!goblin() || goblin()->isDead() || !pChaos)
             {
                 failures.push_back("the goblin or wizard_chaos died before the order onto it");
                 waitStart_ = -1;
                 return true;
             }
             const VLLogActor* pTarget = goblin()->strategyQueue().currentTarget();
             if (pTarget && pTarget->clientData() == pChaos->clientData())
             {
                 waitStart_ = -1;
                 return true;
             }
             if (frame - waitStart_ < 20)
                 return false;
             waitStart_ = -1;
             const std::string what = "the goblin's target is " +
                                      (pTarget ? std::to_string(pTarget->clientData()) : std::string("none")) +
                                      ", not wizard_chaos " + std::to_string(pChaos->clientData());
             note(what + " (attempt " + std::to_string(attempt) + "), " + hovering() + "\n" + standings());
             if (attempt < 3)
                 planNow([this, attempt] { aimOntoChaos(attempt + 1); });
             else
                 failures.push_back(what);
             return true;
         },
         [] {});
}

void Road::writeOutcome()
{
    const auto* pContext = static_cast<const VLGuiQBSPGameOverMenuContext*>(context());
    const VLGuiGameOverMenu* pMenu = pContext->menu();
    std::ostringstream menu;
    if (pMenu)
    {
        menu << "title " << text(pMenu->titleText()) << '\n';
        for (const auto& pEntry : pMenu->entries())
            menu << "entry " << text(pEntry->name()) << " | "
                 << (pEntry->scoreText() ? text(pEntry->scoreText()->text()) : std::string()) << '\n';
        menu << "wizard " << text(pMenu->wizardNameText()) << '\n'
             << "score " << text(pMenu->scoreText()) << '\n'
             << "labels " << text(pMenu->statisticsLabelsText()) << '\n'
             << "values " << text(pMenu->statisticsValuesText()) << '\n'
             << "lives " << text(pMenu->livesText()) << '\n'
             << "titleString " << pMenu->titleString() << " returnString " << pMenu->returnString() << '\n';
    }
    else
        failures.push_back("the game over context has no menu");
    testsupport::writeFile(folder() / "menu.txt", menu.str());
    testsupport::writeFile(folder() / "contexts.txt", contexts());
    const VLGuiCampaign* pCampaign = pContext->campaign();
    if (!pCampaign || !pCampaign->ingame())
    {
        failures.push_back("no battle behind the game over menu");
        return;
    }
    std::ofstream out(folder() / "battle.bin", std::ios::binary);
    PerOstream stream(out);
    if (!VLGuiDataBase::writeGame(*pCampaign->ingame(), stream))
        failures.push_back("the battle could not be written");
}

std::string registrySection()
{
    SysRegistry& registry = SysRegistry::instance();
    std::ostringstream out;
    for (const char* pName : {"magicItemsType", "lives", "healthLevel", "whichScenario"})
        out << pName << ' ' << registry.queryIntegerValue("QBSPOptions", pName, SysRegistry::CURRENT_USER) << '\n';
    for (const char* pName : {"wizardSelections", "raceSelections"})
        out << pName << ' ' << registry.queryStringValue("QBSPOptions", pName, SysRegistry::CURRENT_USER).c_str()
            << '\n';
    return out.str();
}

// One run in this process: fresh folders, the recorder, the game root, then the game.
void runGame(char run)
{
    const fs::path folder = runFolder(run);
    roadtest::useOwnFolders(folder);
    // Before anything reads a clock or takes a seed.
    if (run == 'A')
        RecRecorder::instance().configure("", recordingPath().string());
    else
        RecRecorder::instance().configure(recordingPath().string(), "");
    makeGameRoot(folder);
    fs::current_path(folder / "gameroot");
    roadtest::setWindowedRegistry();

    Road road(run, folder);
    roadtest::runRoad(road, run);
    road.reportFrameTimes();
    testsupport::writeFile(folder / "qbspoptions.txt", registrySection());
    testsupport::writeFile(folder / "all_contexts.txt", road.contexts());
    RecRecorder& recorder = RecRecorder::instance();
    if (run == 'A')
        recorder.flush();
    else
        EXPECT_FALSE(recorder.playbackFailed());
}

std::string contentsOf(char run, const char* pName)
{
    const fs::path path = runFolder(run) / pName;
    return fs::exists(path) ? testsupport::readFile(path) : std::string("(missing)");
}
} // namespace

TEST(QuickBattleRoadChild, Run)
{
    const char* pRun = std::getenv(runVariable);
    if (!testsupport::inTestChild() || !pRun)
        GTEST_SKIP() << "a run of the quick battle road test";
    runGame(pRun[0]);
}

TEST(QuickBattleRoad, ARecordedBattleAloneFromStartUpToShutdownPlaysBackTheSame)
{
    for (const char* pRun : {"A", "B"})
    {
        const int status = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=QuickBattleRoadChild.Run"},
                                                   {"VL2_TEST_CHILD=1", std::string(runVariable) + "=" + pRun});
        EXPECT_EQ(status, 0) << "run " << pRun;
    }
    const std::string battle = contentsOf('A', "battle.bin");
    EXPECT_GT(battle.size(), 1000u);
    EXPECT_TRUE(battle == contentsOf('B', "battle.bin")) << "the battles differ";
    for (const char* pName : {"contexts.txt", "all_contexts.txt", "menu.txt", "qbspoptions.txt"})
        EXPECT_EQ(contentsOf('A', pName), contentsOf('B', pName)) << pName;
    // The contexts in their order, without their frame numbers.
    std::istringstream log(contentsOf('A', "all_contexts.txt"));
    std::vector<std::string> names;
    for (std::string line; std::getline(log, line);)
        names.push_back(line.substr(line.find(' ') + 1));
    const std::vector<std::string> expected{
        "VLGuiStartupContext", "VLGuiPreloadContext", "VLGuiZareBrenwickIdentContext", "VLGuiZareOrvaneContext",
        "VLGuiZareContext", "VLGuiMainMenuContext", "VLGuiQuickBattleMenuContext", "VLGuiQBSPOptionsMenuContext",
        "VLGuiQBSPChangeMapMenuContext", "VLGuiQBSPOptionsMenuContext", "VLGuiQBSPPortmanteauContext",
        "VLGuiQBSPGameLoadingContext", "VLGuiQBSPInGameContext", "VLGuiQBSPGameOverMenuContext",
        "VLGuiMainMenuContext", "VLGuiShutdownContext"};
    EXPECT_EQ(names, expected);
    // Victory or defeat, final: no Return.
    const std::string menu = contentsOf('A', "menu.txt");
    EXPECT_TRUE(menu.find("titleString 10397 returnString 0\n") != std::string::npos ||
                menu.find("titleString 10214 returnString 0\n") != std::string::npos)
        << menu;
    const std::string options = contentsOf('A', "qbspoptions.txt");
    EXPECT_EQ(options, "magicItemsType 2\nlives 1\nhealthLevel 50\nwhichScenario 0\nwizardSelections 0,1\n"
                       "raceSelections 1,2\n");
}
