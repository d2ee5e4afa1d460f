// The campaign on the game's own application and frame loop, driven through the window as a player
// drives it: run A from the start-up films through a new campaign's first screen and back, then
// the campaign select menu onto the realm map; each run a process of its own on a data folder of
// the test's. Pictures: <test folder>/run-a/NN_<step>.png.

#include "game/app/gameapp.hpp"

#include "game/screens/campaign/campaignbattlewonmenu.hpp"
#include "game/screens/campaign/campaignbattlewonmenucontext.hpp"
#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/realmmap.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/campaign/realmmapimpl.hpp"
#include "game/screens/campaign/realmmaplocator.hpp"
#include "game/screens/campaign/regionpreviewscreen.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"
#include "game/screens/campaign/talisman.hpp"
#include "game/screens/campaign/talismanbank.hpp"
#include "game/screens/campaign/talismanvisual.hpp"
#include "game/screens/campaign/portmanteauartdata.hpp"
#include "game/screens/campaign/tests/portmanteauscreens.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/data/spelldata.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/screens/campaign/startcampaignscreencontext.hpp"
#include "game/screens/campaign/statbarspendercontrol.hpp"
#include "game/screens/campaign/statisticspendervalue.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/screens/core/listbox.hpp"

#include "gui/context.hpp"
#include "gui/resourcestring.hpp"
#include "gui/updateresponder.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include "libdev/render/tests/readback.hpp"
#include "platform/gfx/pngfile.hpp"

#include "game/screens/core/tests/road.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using roadtest::contextFrameBound;
using roadtest::Spot;
using roadtest::windowSpot;

constexpr const char* runVariable = "VL2_CAMPAIGN_ROAD_RUN";
// The realm map's tour and zoom run on the real clock, some seconds each, frames taking a few
// milliseconds or less.
constexpr int mapFrameBound = 40000;

fs::path runFolder(char run)
{
    return testsupport::testRoot() / (std::string("run-") + char(std::tolower(run)));
}

// A window pixel of a point in dialog units.
Spot onWindow(Spot dialogPoint)
{
    return windowSpot(float(dialogPoint.x), float(dialogPoint.y));
}

// Buttons and rows of the screens passed, in dialog units (tools/gui/frontend.py, campaign.py).
constexpr Spot newGame{220, 300}, campaignSelect{220, 30};
constexpr Spot startCancel{90, 40};
constexpr Spot selectRow{120, 345}, selectOk{70, 70};
constexpr Spot mapPortrait{110, 34}, portmanteauProceed{575, 30}, regionEnter{390, 40};
constexpr Spot shelfSlot1{104, 50}, centreBankPlace{60, 320};
constexpr Spot wonContinue{540, 24};
constexpr Spot manaPlus{575, 330};
// The kernel clock in the battle, as the battle tools run it: a clamped step each frame.
constexpr double frameStep = 1.0 / 30.0;

std::int64_t variableValue(const string& name)
{
    const SimMetaVariable* pVariable = SimManager::instance().variable(name);
    return pVariable ? std::int64_t(pVariable->value()) : -1;
}

// One run of the game: the script's steps, one at most a frame, each when its wait is over.
class Road : public roadtest::Road
{
public:
    Road(char run, const fs::path& folder) : roadtest::Road(folder), run_(run) {}

private:
    void plan() override
    {
        if (run_ == 'A')
            planA();
    }
    // The realm map's state with the context, when a wait runs out on it.
    std::string whereAt() const override;
    VLGuiRealmMapImpl* realmMap() const;
    // The dialog point over the named locator's body; none when it is off the screen.
    bool locatorPoint(const char* pName, Spot* pPoint) const;

    void planA();
    // The centre bank's first talisman on the portmanteau screen; null elsewhere.
    const VLGuiTalisman* centreTalisman() const;
    void act(std::function<void()> body) { check("act", std::move(body)); }

    char run_;
};

std::string Road::whereAt() const
{
    std::string at = current();
    if (const VLGuiRealmMapImpl* pMap = realmMap())
        at += " in state " + std::to_string(pMap->state) + ", its phase ending at " + std::to_string(pMap->phaseEndTime) +
              " s";
    return at;
}

void Road::planA()
{
    // The start-up: Space ends the ident, a click the publisher's film, Return the intro.
    waitFor("VLGuiZareBrenwickIdentContext", 20);
    key(SDL_SCANCODE_SPACE);
    waitFor("VLGuiZareOrvaneContext", 20);
    moveTo([] { return Spot{320, 240}; });
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
    waitFor("VLGuiZareContext", 20);
    key(SDL_SCANCODE_RETURN);
    waitFor("VLGuiMainMenuContext");

    // New Game; Space in the campaign film's first frame ends it on the start-campaign screen.
    click(onWindow(newGame));
    waitUntil("VLGuiCampaignIntroContext", [this] { return current() == "VLGuiCampaignIntroContext"; });
    key(SDL_SCANCODE_SPACE);
    waitFor("VLGuiStartCampaignScreenContext");
    act(
        [this]
        {
            if (current() != "VLGuiStartCampaignScreenContext")
                return;
            const auto& start = static_cast<const VLGuiStartCampaignScreenContext&>(*context());
            const VLGuiRegionPreviewScreen* pScreen = start.previewScreen();
            const std::string expected(GuiResourceString(10207, string("The Meadow")).text().view());
            if (!pScreen || !pScreen->promptText())
                failures.push_back("the start-campaign screen has no prompt");
            else if (std::string(pScreen->promptText()->text().view()) != expected)
                failures.push_back("the prompt reads \"" + std::string(pScreen->promptText()->text().view()) +
                                   "\", not \"" + expected + "\"");
        });
    // Cancel: the main menu, the campaign gone and no retry save written.
    click(onWindow(startCancel));
    waitFor("VLGuiMainMenuContext");
    act(
        [this]
        {
            if (SimManager::instance().variable(string("current_realm")))
                failures.push_back("the cancelled campaign's variables remain");
            if (!VLGuiSavedGameStore::instance().retrySaves().empty())
                failures.push_back("a retry save is listed after the cancelled start");
        });

    // The campaign select menu, its only row, OK: the realm map, its tour, then Interactive.
    click(onWindow(campaignSelect));
    waitFor("VLGuiCampaignSelectMenuContext");
    click(onWindow(selectRow));
    waitFrames(2);
    picture("campaign_chosen");
    click(onWindow(selectOk));
    waitUntil("VLGuiRealmMapContext", [this] { return current() == "VLGuiRealmMapContext"; });
    act(
        [this]
        {
            if (variableValue(VLGuiCampaign::wantsAutoSaveVariable()) != 0)
                failures.push_back("WantsAutoSave is not 0 on the selected campaign's map");
        });
    waitFrames(20);
    picture("realm_map_tour");
    waitUntil(
        "an interactive realm map",
        [this]
        {
            const VLGuiRealmMapImpl* pMap = realmMap();
            return pMap && pMap->state == VLGuiRealmMapImpl::INTERACTIVE;
        },
        mapFrameBound);
    waitFrames(8);
    picture("realm_map_interactive");
    act(
        [this]
        {
            if (!VLGuiSavedGameStore::instance().retrySaves().empty())
                failures.push_back("the selected campaign's map wrote a retry save");
            const VLGuiRealmMapImpl* pMap = realmMap();
            if (pMap && pMap->tourTurns.size() != 3)
                failures.push_back("the tour turned " + std::to_string(pMap->tourTurns.size()) +
                                   " times, not over ridge and pass and back");
        });

    // The portrait brings the camera to the leader; a click on the meadow there, the zoom.
    click(onWindow(mapPortrait));
    waitFrames(20);
    const auto pMeadow = std::make_shared<Spot>();
    waitUntil("the meadow on the screen", [this, pMeadow] { return locatorPoint("meadow", pMeadow.get()); });
    act(
        [this, pMeadow]
        {
            planNow([&] { click(onWindow(*pMeadow)); });
        });
    waitUntil("the zoom into the meadow",
              [this]
              {
                  const VLGuiRealmMapImpl* pMap = realmMap();
                  return pMap && pMap->state == VLGuiRealmMapImpl::ZOOMING;
              });
    waitFrames(10);
    picture("meadow_zoom");

    // The campaign's portmanteau between battles: Proceed and the realm map's button, no countdown.
    waitUntil(
        "VLGuiSPPortmanteauContext", [this] { return current() == "VLGuiSPPortmanteauContext"; }, mapFrameBound);
    waitFrames(20);
    picture("VLGuiSPPortmanteauContext");
    act(
        [this]
        {
            const auto* pContext = dynamic_cast<const VLGuiSPPortmanteauContext*>(context());
            const VLGuiPortmanteau* pScreen = pContext ? pContext->screen() : nullptr;
            if (!pScreen || pScreen->options() != VLGuiPortmanteau::PORTMANTEAU_REALM_MAP_BUTTON ||
                !pScreen->returnButton() || pScreen->countdown())
                failures.push_back("the portmanteau's buttons are not Proceed and the realm map's alone");
        });
    // Mandrake from the shelf's slot 1 into the centre bank's empty talisman, neutral: invisibility
    // at 25 of the hero's 120 mana, the ring's segments 0 to 5 (25 / 120 x 24).
    drag([] { return onWindow(shelfSlot1); }, [] { return onWindow(centreBankPlace); });
    waitFrames(2);
    act(
        [this]
        {
            const VLGuiTalisman* pTalisman = centreTalisman();
            const VLPhysSpellData* pSpell = pTalisman ? pTalisman->visual().spell() : nullptr;
            if (!pTalisman || pTalisman->isEmpty() ||
                pTalisman->logicTalisman().ingredient()->name().view() != std::string_view("mandrake"))
            {
                failures.push_back("the centre bank's talisman does not hold mandrake after the drag");
                return;
            }
            if (!pSpell || pSpell->name().view() != std::string_view("invisibility"))
                failures.push_back("mandrake in the neutral talisman makes " +
                                   (pSpell ? std::string(pSpell->name().view()) : std::string("nothing")));
            else if (pTalisman->bank().artData().spellCost(*pSpell) != 25)
                failures.push_back("invisibility costs " +
                                   std::to_string(pTalisman->bank().artData().spellCost(*pSpell)) + ", not 25");
            std::string ring;
            for (std::size_t i = 0; i < VLGuiTalismanVisual::N_SEGMENTS; ++i)
                ring += pTalisman->visual().isSegmentVisible(i) ? '#' : '.';
            if (ring != std::string(6, '#') + std::string(VLGuiTalismanVisual::N_SEGMENTS - 6, '.'))
                failures.push_back("the ring shows " + ring + ", not segments 0 to 5");
        });
    // Its tooltip, once the pointer has come back over it from an empty corner.
    moveTo([] { return Spot{636, 236}; });
    waitFrames(3);
    picture("mandrake_in_talisman");
    moveTo([] { return onWindow(centreBankPlace); });
    const auto pToolTip = std::make_shared<std::string>();
    waitUntil(
        "the talisman's tooltip",
        [this, pToolTip]
        {
            const auto* pContext = dynamic_cast<const VLGuiSPPortmanteauContext*>(context());
            if (!pContext || !pContext->screen())
                return false;
            *pToolTip = pmscreentest::toolTipUnder(*pContext->screen()->scaffold().root().rootEntity());
            return !pToolTip->empty();
        },
        mapFrameBound);
    act(
        [this, pToolTip]
        {
            const VLGuiTalisman* pTalisman = centreTalisman();
            if (!pTalisman || *pToolTip != pTalisman->toolTipText().view() ||
                pToolTip->find("25") == std::string::npos)
                failures.push_back("the talisman's tooltip reads \"" + *pToolTip + "\"");
        });
    picture("mandrake_mixed");
    click(onWindow(portmanteauProceed));

    // The enter-region screen: a retry save as it opens; Enter at the difficulty chosen, 1.
    waitFor("VLGuiCampaignEnterRegionScreenContext");
    act(
        [this]
        {
            if (VLGuiSavedGameStore::instance().retrySaves().size() != 1)
                failures.push_back(std::to_string(VLGuiSavedGameStore::instance().retrySaves().size()) +
                                   " retry saves listed on the enter-region screen, not 1");
            const auto* pContext = dynamic_cast<const VLGuiRegionPreviewContext*>(context());
            const VLGuiRegionPreviewScreen* pScreen = pContext ? pContext->previewScreen() : nullptr;
            if (!pScreen || !pScreen->difficultyList() || !pScreen->difficultyList()->hasSelection() ||
                pScreen->difficultyList()->selectedIndex() != 1)
                failures.push_back("the enter-region screen's difficulty is not 1");
        });
    click(onWindow(regionEnter));
    waitUntil("VLGuiInGameContext", [this] { return current() == "VLGuiInGameContext"; });
    act(
        []
        {
            SimTime& clock = SimManager::instance().simTime();
            clock.rate(1000.0);
            clock.maxFrameTime(frameStep);
        });
    waitFrames(10);
    picture("battle");

    // The rules' scroll at 5 s: its dismissal delay runs on the real clock, so the keys are pushed
    // by the real seconds since it opened. One at 1 s does nothing, one at 2.5 s dismisses it.
    const auto pOpened = std::make_shared<std::chrono::steady_clock::time_point>();
    const auto since = [pOpened]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - *pOpened).count(); };
    waitUntil("VLGuiIngameScrollDisplayContext", [this] { return current() == "VLGuiIngameScrollDisplayContext"; });
    act(
        [this, pOpened]
        {
            *pOpened = std::chrono::steady_clock::now();
            const double at = SimManager::instance().simTime().time();
            if (at < 5.0 || at > 7.0)
                failures.push_back("the scroll opened at " + std::to_string(at) + " s of the battle, not about 5 s");
        });
    waitFrames(5);
    picture("scroll");
    waitUntil(
        "a second under the scroll", [since] { return since() >= 1.0; }, mapFrameBound);
    key(SDL_SCANCODE_A);
    waitFrames(3);
    act(
        [this]
        {
            if (current() != "VLGuiIngameScrollDisplayContext")
                failures.push_back("a key a second after the scroll opened dismissed it");
        });
    waitUntil(
        "2.5 s under the scroll", [since] { return since() >= 2.5; }, mapFrameBound);
    key(SDL_SCANCODE_A);
    waitUntil("the battle after the scroll", [this] { return current() == "VLGuiInGameContext"; });

    // Victory by the rules at 12 s: the won menu with the two milestones.
    waitUntil("VLGuiCampaignBattleWonMenuContext", [this] { return current() == "VLGuiCampaignBattleWonMenuContext"; });
    act(
        [this]
        {
            const double at = SimManager::instance().simTime().time();
            if (at < 12.0 || at > 15.0)
                failures.push_back("the battle was won at " + std::to_string(at) + " s, not about 12 s");
        });
    waitFrames(8);
    picture("battle_won");
    act(
        [this]
        {
            const auto* pContext = dynamic_cast<const VLGuiCampaignBattleWonMenuContext*>(context());
            const VLGuiCampaignBattleWonMenu* pMenu = pContext ? pContext->menu() : nullptr;
            if (!pMenu)
            {
                failures.push_back("the won menu's context has no menu");
                return;
            }
            ctl_vector<string> arguments;
            arguments.push_back(string("100"));
            arguments.push_back(string("2"));
            const std::string experience(GuiResourceString(10260, arguments).text().view());
            if (std::string(pMenu->experienceText().text().view()) != experience)
                failures.push_back("the won menu reads \"" + std::string(pMenu->experienceText().text().view()) +
                                   "\", not \"" + experience + "\"");
            if (std::string(pMenu->milestonePoints().text().view()).find("50\n50") == std::string::npos)
                failures.push_back("the won menu's milestones are not of 50 points each");
            testsupport::writeFile(folder() / "won_menu.txt",
                                   std::string(pMenu->milestoneDescriptions().text().view()) + "\n--\n" +
                                       std::string(pMenu->milestonePoints().text().view()) + "\n--\n" +
                                       std::string(pMenu->experienceText().text().view()) + "\n");
        });
    // Continue: the character screen counts the pot up on the real clock, a quarter at a step.
    click(onWindow(wonContinue));
    waitUntil("VLGuiCampaignCharacterScreenContext",
              [this] { return current() == "VLGuiCampaignCharacterScreenContext"; });
    const auto pCounted = std::make_shared<std::vector<int>>();
    waitUntil(
        "the pot counted up",
        [this, pCounted]
        {
            const auto* pContext = dynamic_cast<const VLGuiCampaignCharacterScreenContext*>(context());
            const VLGuiCampaignCharacterScreen* pScreen = pContext ? pContext->characterScreen() : nullptr;
            if (!pScreen)
                return false;
            const int shown = pScreen->pointsShown();
            if (pCounted->empty() || pCounted->back() != shown)
                pCounted->push_back(shown);
            return shown == 100;
        },
        mapFrameBound);
    act(
        [this, pCounted]
        {
            const std::vector<int> expected{25, 50, 75, 100};
            if (*pCounted != expected)
            {
                std::string steps;
                for (const int points : *pCounted)
                    steps += " " + std::to_string(points);
                failures.push_back("the character screen counted" + steps + ", not 25 50 75 100");
            }
        });
    waitFrames(4);
    picture("character_screen");
    // Mana's Plus: a step of 75 bought, 25 left, too few for health's step of 50.
    click(onWindow(manaPlus));
    waitFrames(4);
    act(
        [this]
        {
            const auto* pContext = dynamic_cast<const VLGuiCampaignCharacterScreenContext*>(context());
            const VLGuiCampaignCharacterScreen* pScreen = pContext ? pContext->characterScreen() : nullptr;
            if (!pScreen)
            {
                failures.push_back("no character screen for the spending");
                return;
            }
            const auto* pMana = dynamic_cast<const VLGuiStatBarCostSpenderControl*>(&pScreen->mana().listener());
            const auto* pHealth = dynamic_cast<const VLGuiStatBarCostSpenderControl*>(&pScreen->health().listener());
            const std::string experience(GuiResourceString(10178, string("25")).text().view());
            if (!pMana || std::string(pMana->valueText().c_str()) != "140/300")
                failures.push_back("mana reads " +
                                   (pMana ? std::string(pMana->valueText().c_str()) : std::string("nothing")) +
                                   " after its Plus, not 140/300");
            if (std::string(pScreen->experienceText().view()) != experience)
                failures.push_back("the experience reads \"" + std::string(pScreen->experienceText().view()) + "\"");
            if (!pHealth || !pHealth->incrementButton().isDisabled())
                failures.push_back("health's Plus is not disabled with 25 points left");
        });
    picture("mana_bought");
    act(
        [this]
        {
            // Driven this far: the spending, the save and the load follow from here.
            reachedEnd = true;
            GameApp::instance().quit();
        });
}

const VLGuiTalisman* Road::centreTalisman() const
{
    const auto* pContext = dynamic_cast<const VLGuiSPPortmanteauContext*>(context());
    if (!pContext || !pContext->screen() || pContext->screen()->bank(1).talismans().empty())
        return nullptr;
    return pContext->screen()->bank(1).talismans()[0];
}

VLGuiRealmMapImpl* Road::realmMap() const
{
    const auto* pMap = dynamic_cast<const VLGuiRealmMapContext*>(context());
    return pMap && pMap->screen() ? &pMap->screen()->impl() : nullptr;
}

bool Road::locatorPoint(const char* pName, Spot* pPoint) const
{
    const VLGuiRealmMapImpl* pMap = realmMap();
    if (!pMap)
        return false;
    for (const auto& pLocator : pMap->locators)
        if (pLocator->model().name().text() == pName)
        {
            const MexPoint3d at = pLocator->position();
            MexPoint2d point;
            if (!pLocator->dialogPoint(MexPoint3d(at.x(), at.y(), at.z() + 1.0), &point) || point.x() < 20 ||
                point.x() > 620 || point.y() < 60 || point.y() > 460)
                return false;
            *pPoint = {int(std::lround(point.x())), int(std::lround(point.y()))};
            return true;
        }
    return false;
}

// One run in this process: its folders, a copy of the build's game root, then the game.
void runGame(char run)
{
    const fs::path folder = runFolder(run);
    fs::create_directories(folder);
    for (const char* pName : {"config", "cache"})
        fs::create_directories(folder / pName);
    // Both runs share one data folder: the saves of the first are the second's.
    fs::create_directories(testsupport::testRoot() / "data");
    setenv("VELMORA2_CONFIG_DIR", (folder / "config").c_str(), 1);
    setenv("VELMORA2_DATA_DIR", (testsupport::testRoot() / "data").c_str(), 1);
    setenv("VELMORA2_CACHE_DIR", (folder / "cache").c_str(), 1);
    fs::copy(testsupport::gameRootDir(), folder / "gameroot", fs::copy_options::recursive);
    fs::current_path(folder / "gameroot");
    roadtest::setWindowedRegistry();

    Road road(run, folder);
    roadtest::runRoad(road, run);
    testsupport::writeFile(folder / "contexts.txt", road.contexts());
}

std::vector<std::string> contextNames(char run)
{
    const fs::path path = runFolder(run) / "contexts.txt";
    std::vector<std::string> names;
    if (!fs::exists(path))
        return names;
    std::istringstream log(testsupport::readFile(path));
    for (std::string line; std::getline(log, line);)
        names.push_back(line.substr(line.find(' ') + 1));
    return names;
}
} // namespace

TEST(CampaignRoadRun, OneRun)
{
    const char* pRun = std::getenv(runVariable);
    if (!testsupport::inTestChild() || !pRun)
        GTEST_SKIP() << "a run of the campaign road test";
    runGame(pRun[0]);
}

TEST(CampaignRoad, ANewCampaignIsCancelledThenTheSelectedOneGoesFromItsRealmMapThroughTheMeadowsBattleToItsExperience)
{
    const int status = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=CampaignRoadRun.OneRun"},
                                               {"VL2_TEST_CHILD=1", std::string(runVariable) + "=A"});
    EXPECT_EQ(status, 0) << "run A";
    const std::vector<std::string> expected{"VLGuiStartupContext",
                                            "VLGuiPreloadContext",
                                            "VLGuiZareBrenwickIdentContext",
                                            "VLGuiZareOrvaneContext",
                                            "VLGuiZareContext",
                                            "VLGuiMainMenuContext",
                                            "VLGuiCampaignIntroContext",
                                            "VLGuiStartCampaignScreenContext",
                                            "VLGuiMainMenuContext",
                                            "VLGuiCampaignSelectMenuContext",
                                            "VLGuiRealmMapContext",
                                            "VLGuiSPPortmanteauContext",
                                            "VLGuiCampaignEnterRegionScreenContext",
                                            "VLGuiInGameContext",
                                            "VLGuiIngameScrollDisplayContext",
                                            "VLGuiInGameContext",
                                            "VLGuiCampaignBattleWonMenuContext",
                                            "VLGuiCampaignCharacterScreenContext"};
    EXPECT_EQ(contextNames('A'), expected);
}
