// The campaign on the game's own application and frame loop, driven through the window as a player
// drives it. Run A: from the start-up films through a new campaign's first screen and back, the
// campaign select menu onto the realm map, the meadow's portmanteau (a spell mixed), its battle won,
// experience spent, the map's automatic saves, a save named "capstone", and out to the shutdown.
// Run B, started once A has exited, on the same data folder: the save loaded from the main menu and
// the campaign compared with A's. Each run is a process of its own; each writes the campaign's
// body and print into its folder. Pictures: <test folder>/run-a/NN_<step>.png and run-b/.

#include "game/app/gameapp.hpp"

#include "game/data/spelldata.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/campaign/realmportal.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/screens/campaign/campaignbattlewonmenu.hpp"
#include "game/screens/campaign/campaignbattlewonmenucontext.hpp"
#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/portmanteauartdata.hpp"
#include "game/screens/campaign/realmmap.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/campaign/realmmapimpl.hpp"
#include "game/screens/campaign/realmmaplocator.hpp"
#include "game/screens/campaign/realmmapportallocator.hpp"
#include "game/screens/campaign/realmmapregionlocator.hpp"
#include "game/screens/campaign/regionpreviewscreen.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"
#include "game/screens/campaign/startcampaignscreencontext.hpp"
#include "game/screens/campaign/statbarspendercontrol.hpp"
#include "game/screens/campaign/statisticspendervalue.hpp"
#include "game/screens/campaign/talisman.hpp"
#include "game/screens/campaign/talismanbank.hpp"
#include "game/screens/campaign/talismanvisual.hpp"
#include "game/screens/campaign/tests/portmanteauscreens.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/frontend/campaigndescriptor.hpp"
#include "game/screens/frontend/campaignescapemenu.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/loadsavedgamemenu.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/savedgamerow.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/frontend/savegamemenu.hpp"
#include "game/screens/frontend/savegamemenucontext.hpp"
#include "persistence/persistence.hpp"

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
#include <fstream>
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
        else
            planB();
    }
    // The realm map's state with the context, when a wait runs out on it.
    std::string whereAt() const override;
    VLGuiRealmMapImpl* realmMap() const;
    // The dialog point over the named locator's body; none when it is off the screen.
    bool locatorPoint(const char* pName, Spot* pPoint) const;

    void planA();
    // Waits for the realm map to take input (its tour and zoom run on the real clock), then a
    // few frames more.
    void waitForInteractiveMap(const std::string& label);
    // From the map: the campaign saved as "capstone", its body written, the main menu, the shutdown.
    void planSaveAndLeave();
    // From the map: Options, Quit Game, Yes, the main menu; Quit, Yes, the shutdown.
    void planLeave();
    // The capstone save loaded from the main menu and the campaign compared on its map, then leave.
    void planB();
    // The save menu on the screen; null elsewhere.
    const VLGuiSaveGameMenu* saveMenu() const;
    // The campaign's body into <run folder>/campaign.body.
    void writeCampaignBody(const VLGuiCampaign& campaign);
    // The centre bank's first talisman on the portmanteau screen; null elsewhere.
    const VLGuiTalisman* centreTalisman() const;
    // The realm map's locator of the region; null elsewhere.
    const VLGuiRealmMapRegionLocator* regionLocator(const char* pName) const;
    void act(std::function<void()> body) { check("act", std::move(body)); }

    char run_;
    // The retry save listed on the enter-region screen.
    VLGuiTimePoint retryBefore_;
    // The campaign's retry save when it is quit.
    VLGuiTimePoint retryAtEnd_;
};

std::string Road::whereAt() const
{
    std::string at = current();
    if (const VLGuiRealmMapImpl* pMap = realmMap())
        at += " in state " + std::to_string(pMap->state) + ", its phase ending at " +
              std::to_string(pMap->phaseEndTime) + " s";
    return at;
}

void Road::planA()
{
    startUp();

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
    waitForInteractiveMap("an interactive realm map");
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
    act([this, pMeadow] { planNow([&] { click(onWindow(*pMeadow)); }); });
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
            if (!pTalisman || *pToolTip != pTalisman->toolTipText().view() || pToolTip->find("25") == std::string::npos)
                failures.push_back("the talisman's tooltip reads \"" + *pToolTip + "\"");
        });
    picture("mandrake_mixed");
    click(onWindow(portmanteauProceed));

    // The enter-region screen: a retry save as it opens; Enter at the difficulty chosen, 1.
    waitFor("VLGuiCampaignEnterRegionScreenContext");
    act(
        [this]
        {
            const VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
            if (store.retrySaves().size() != 1)
                failures.push_back(std::to_string(store.retrySaves().size()) +
                                   " retry saves listed on the enter-region screen, not 1");
            else
                retryBefore_ = store.retrySaves().begin()->first;
            const auto* pContext = dynamic_cast<const VLGuiRegionPreviewContext*>(context());
            const VLGuiRegionPreviewScreen* pScreen = pContext ? pContext->previewScreen() : nullptr;
            if (!pScreen || !pScreen->difficultyList() || !pScreen->difficultyList()->hasSelection() ||
                pScreen->difficultyList()->selectedIndex() != 1)
                failures.push_back("the enter-region screen's difficulty is not 1");
        });
    // Clamped already while the battle loads, so that the frames before the step below (a slow
    // machine's first ones take seconds) add no more battle time than any other frame.
    act([] { SimManager::instance().simTime().maxFrameTime(frameStep); });
    click(onWindow(regionEnter));
    waitUntil("VLGuiInGameContext", [this] { return current() == "VLGuiInGameContext"; });
    act(
        []
        {
            roadtest::reportLoadSteps("Load_Campaign_Game", 1);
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

    // Realm: the map writes the automatic saves, a retry point in place of the enter-region
    // screen's and a save titled by 10552 with the scenario's name, which keeps a retry copy of
    // its own.
    click([] { return roadtest::itemSpot("Campaign_Character_Screen", "Realm_Button"); });
    waitUntil("VLGuiRealmMapContext after the battle", [this] { return current() == "VLGuiRealmMapContext"; });
    act(
        [this]
        {
            const VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
            const VLGuiRealmMapImpl* pMap = realmMap();
            const VLGuiCampaignDescriptor* pRetry = pMap ? &pMap->campaign.retryDescriptor() : nullptr;
            if (store.retrySaves().count(retryBefore_) != 0)
                failures.push_back("the enter-region screen's retry save is still listed after the battle");
            if (!pRetry || !pRetry->fileExists() || store.retrySaves().count(pRetry->timePoint()) == 0)
                failures.push_back("the campaign on the map has no listed retry save of its own");
            if (store.retrySaves().size() != 2)
                failures.push_back(std::to_string(store.retrySaves().size()) +
                                   " retry saves listed on the map, not the campaign's and the save's copy");
            const VLGuiScenarioData& scenario = VLGuiDataBase::instance().singlePlayerScenario("sp_greenvale");
            const std::string title(
                GuiResourceString(10552, GuiResourceString(scenario.displayStringId()).text()).text().view());
            if (store.savedGames().size() != 1 || store.savedGames().begin()->second->name().view() != title)
                failures.push_back(std::to_string(store.savedGames().size()) + " saves listed, not one titled \"" +
                                   title + "\"");
            if (variableValue(VLGuiCampaign::wantsAutoSaveVariable()) != 0)
                failures.push_back("WantsAutoSave is not cleared by the map's saves");
        });
    waitForInteractiveMap("an interactive realm map after the battle");
    picture("realm_map_after_battle");
    act(
        [this]
        {
            const VLGuiRealmMapRegionLocator* pMeadow = regionLocator("meadow");
            if (!pMeadow || pMeadow->stateVisual().view() != std::string_view("show_complete_unlocked"))
                failures.push_back("the meadow shows \"" +
                                   (pMeadow ? std::string(pMeadow->stateVisual().view()) : std::string("-")) +
                                   "\", not show_complete_unlocked");
        });
    // Ridge, unlocked by the rules, takes the pointer and shows its tooltip, whole on the screen
    // though the ridge stands by the right edge: not complete. It lies beyond the screen's top
    // right: Up held until it is below the title, Right until it is on the screen, then the camera
    // left to settle.
    const auto pRidge = std::make_shared<Spot>();
    keyEvent(SDL_SCANCODE_UP, true);
    waitUntil(
        "the ridge coming onto the screen",
        [this, pRidge] { return locatorPoint("ridge", pRidge.get()) && pRidge->y <= 330; }, mapFrameBound);
    keyEvent(SDL_SCANCODE_UP, false);
    keyEvent(SDL_SCANCODE_RIGHT, true);
    waitUntil(
        "the ridge on the screen",
        [this, pRidge] { return locatorPoint("ridge", pRidge.get()) && pRidge->x <= 600; }, mapFrameBound);
    keyEvent(SDL_SCANCODE_RIGHT, false);
    const auto pStill = std::make_shared<int>(0);
    waitUntil(
        "the camera settled over the ridge",
        [this, pRidge, pStill]
        {
            const Spot before = *pRidge;
            if (!locatorPoint("ridge", pRidge.get()))
                return false;
            *pStill = before.x == pRidge->x && before.y == pRidge->y ? *pStill + 1 : 0;
            return *pStill >= 10;
        },
        mapFrameBound);
    moveTo([pRidge] { return onWindow(*pRidge); });
    const auto pRidgeTip = std::make_shared<std::string>();
    waitUntil(
        "the ridge's tooltip",
        [this, pRidgeTip]
        {
            const VLGuiRealmMapRegionLocator* pLocator = regionLocator("ridge");
            if (!pLocator)
                return false;
            *pRidgeTip = pmscreentest::toolTipUnder(pLocator->anchor());
            return !pRidgeTip->empty();
        },
        mapFrameBound);
    act(
        [this, pRidgeTip]
        {
            const VLGuiRealmMapRegionLocator* pLocator = regionLocator("ridge");
            if (!pLocator || pLocator->isDisabled() || !pLocator->isCursorOver())
            {
                failures.push_back("the ridge does not take the pointer");
                return;
            }
            const VLLogRegion& region = pLocator->region();
            ctl_vector<string> arguments;
            arguments.push_back(GuiResourceString(std::uint32_t(region.displayStringId())).text());
            arguments.push_back(GuiResourceString(std::uint32_t(region.descriptionStringId())).text());
            arguments.push_back(GuiResourceString(10212).text());
            const std::string expected(GuiResourceString(10213, arguments).text().view());
            if (*pRidgeTip != expected)
                failures.push_back("the ridge's tooltip reads \"" + *pRidgeTip + "\", not \"" + expected + "\"");
            const VLGuiToolTip* pToolTip = pmscreentest::shownToolTip(pLocator->anchor());
            if (!pToolTip || !pmscreentest::boardOnScreen(*pToolTip, realmMap()->pScaffold->root()))
                failures.push_back("the ridge's tooltip runs off the screen");
        });
    picture("ridge_pointed_at");
    planSaveAndLeave();
}

void Road::planSaveAndLeave()
{
    // Options: the campaign's menu between battles; Save Game: the save menu, the automatic save
    // selected and its name in the edit box. The name cleared by Backspace, "capstone" typed, Save.
    click([] { return roadtest::itemSpot("Realm_Map", "Options_Button"); });
    waitFor("VLGuiCampaignEscapeMenuContext");
    act(
        [this]
        {
            const auto* pContext = dynamic_cast<const VLGuiCampaignEscapeMenuContext*>(context());
            const VLGuiCampaignEscapeMenu* pMenu = pContext ? pContext->menu() : nullptr;
            // Between battles: the dialog without Retry.
            if (!pMenu || pMenu->retryButton())
                failures.push_back("Options on the map opens the escape menu of a battle");
        });
    click([] { return roadtest::itemSpot("Campaign_Options_Menu", "Save_Game_Button", -100.0f); });
    waitFor("VLGuiSaveGameMenuContext");
    click([] { return roadtest::itemSpot("Save_Game_Menu", "Edit_Frame", 140.0f); });
    waitFrames(2);
    const auto pSince = std::make_shared<int>(0);
    waitUntil("the save's name cleared",
              [this, pSince]
              {
                  const VLGuiSaveGameMenu* pMenu = saveMenu();
                  if (!pMenu)
                      return false;
                  if (pMenu->editBox().text().view().empty())
                      return true;
                  // A Backspace every third frame: pressed, released, a frame for the edit box.
                  const int step = (*pSince)++ % 3;
                  if (step < 2)
                  {
                      SDL_Event event{};
                      event.type = step == 0 ? SDL_KEYDOWN : SDL_KEYUP;
                      event.key.windowID = GameApp::instance().window().id();
                      event.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
                      event.key.state = step == 0 ? SDL_PRESSED : SDL_RELEASED;
                      SDL_PushEvent(&event);
                  }
                  return false;
              });
    typeText("capstone");
    waitFrames(2);
    act(
        [this]
        {
            const VLGuiSaveGameMenu* pMenu = saveMenu();
            if (!pMenu || pMenu->editBox().text().view() != std::string_view("capstone"))
                failures.push_back("the save menu's edit box does not read capstone");
        });
    picture("save_menu_typed");
    click([] { return roadtest::itemSpot("Save_Game_Menu", "Save_Button", -100.0f); });
    waitFor("VLGuiCampaignEscapeMenuContext");
    act(
        [this]
        {
            const VLGuiSavedGameStore::Descriptors& saves = VLGuiSavedGameStore::instance().savedGames();
            if (saves.size() != 2 || saves.begin()->second->name().view() != std::string_view("capstone"))
                failures.push_back("the saves are not capstone, then the automatic one");
        });
    // Return: the map again, no tour and no save.
    click([] { return roadtest::itemSpot("Campaign_Options_Menu", "Return_Button", -100.0f); });
    waitUntil("VLGuiRealmMapContext after the save", [this] { return current() == "VLGuiRealmMapContext"; });
    waitForInteractiveMap("an interactive realm map after the save");
    picture("realm_map_saved");
    act(
        [this]
        {
            const VLGuiRealmMapImpl* pMap = realmMap();
            if (!pMap)
                return;
            if (VLGuiSavedGameStore::instance().savedGames().size() != 2)
                failures.push_back("the map after the save wrote another save");
            if (!pMap->campaign.retryDescriptor().fileExists())
                failures.push_back("the saved campaign has no retry save of its own");
            writeCampaignBody(pMap->campaign);
        });

    planLeave();
}

void Road::planLeave()
{
    // Options, Quit Game, Yes: the main menu, the campaign deleted with its retry save.
    act(
        [this]
        {
            if (const VLGuiRealmMapImpl* pMap = realmMap())
                retryAtEnd_ = pMap->campaign.retryDescriptor().timePoint();
        });
    click([] { return roadtest::itemSpot("Realm_Map", "Options_Button"); });
    waitFor("VLGuiCampaignEscapeMenuContext");
    click([] { return roadtest::itemSpot("Campaign_Options_Menu", "Quit_Game_Button", -100.0f); });
    waitFrames(6);
    picture("quit_campaign_question");
    click([] { return roadtest::itemSpot("Big_Message_Popup_Yes_Or_No", "Yes_Button", -50.0f); });
    waitFor("VLGuiMainMenuContext");
    act(
        [this]
        {
            const VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
            if (retryAtEnd_.isSet() && store.retrySaves().count(retryAtEnd_) != 0)
                failures.push_back("the quit campaign's retry save is still listed");
            if (store.savedGames().size() != 2)
                failures.push_back(std::to_string(store.savedGames().size()) + " saves listed at the main menu, not 2");
            // Each save keeps a retry copy of its own.
            if (store.retrySaves().size() != 2)
                failures.push_back(std::to_string(store.retrySaves().size()) +
                                   " retry saves listed at the main menu, not the two saves' copies");
        });
    // Quit, Yes: the shutdown.
    click([] { return roadtest::itemSpot("Main_Menu", "Quit_Button", -100.0f); });
    waitFrames(6);
    picture("quit_question");
    click([] { return roadtest::itemSpot("Big_Message_Popup_Yes_Or_No", "Yes_Button", -50.0f); });
    check("end", [this] { reachedEnd = true; });
}

void Road::waitForInteractiveMap(const std::string& label)
{
    waitUntil(
        label,
        [this]
        {
            const VLGuiRealmMapImpl* pMap = realmMap();
            return pMap && pMap->state == VLGuiRealmMapImpl::INTERACTIVE;
        },
        mapFrameBound);
    waitFrames(8);
}

const VLGuiSaveGameMenu* Road::saveMenu() const
{
    const auto* pContext = dynamic_cast<const VLGuiSaveGameMenuContext*>(context());
    return pContext ? pContext->menu() : nullptr;
}

void Road::writeCampaignBody(const VLGuiCampaign& campaign)
{
    {
        std::ofstream file(folder() / "campaign.body", std::ios::binary);
        PerOstream out(file);
        campaign.writeBody(out);
        if (out.failed() || !file)
            failures.push_back("the campaign's body could not be written");
    }
    std::ostringstream print;
    print << campaign;
    testsupport::writeFile(folder() / "campaign.txt", print.str());
}

const VLGuiTalisman* Road::centreTalisman() const
{
    const auto* pContext = dynamic_cast<const VLGuiSPPortmanteauContext*>(context());
    if (!pContext || !pContext->screen() || pContext->screen()->bank(1).talismans().empty())
        return nullptr;
    return pContext->screen()->bank(1).talismans()[0];
}

const VLGuiRealmMapRegionLocator* Road::regionLocator(const char* pName) const
{
    const VLGuiRealmMapImpl* pMap = realmMap();
    if (!pMap)
        return nullptr;
    for (const auto& pLocator : pMap->locators)
        if (pLocator->model().name().text() == pName)
            return dynamic_cast<const VLGuiRealmMapRegionLocator*>(pLocator.get());
    return nullptr;
}

void Road::planB()
{
    startUp();
    // Load Game: capstone first, then the automatic save; capstone, OK.
    click([] { return roadtest::itemSpot("Main_Menu", "Load_Game_Button", -100.0f); });
    waitFor("VLGuiLoadSavedGameMenuContext");
    act(
        [this]
        {
            const auto* pContext = dynamic_cast<const VLGuiLoadSavedGameMenuContext*>(context());
            const VLGuiLoadSavedGameMenu* pMenu = pContext ? pContext->menu() : nullptr;
            const VLGuiSavedGameStore::Descriptors& saves = VLGuiSavedGameStore::instance().savedGames();
            std::vector<std::string> rows, expected;
            for (std::size_t i = 0; pMenu && i < pMenu->listBox().size(); ++i)
                rows.emplace_back(pMenu->listBox().itemText(i).c_str());
            for (const auto& [time, pSave] : saves)
                expected.emplace_back(vlGuiSavedGameRowText(*pSave).c_str());
            if (saves.size() != 2 || saves.begin()->second->name().view() != std::string_view("capstone") ||
                rows != expected)
                failures.push_back("the load menu does not list capstone, then the automatic save");
        });
    click([] { return roadtest::listEntrySpot("Load_Saved_Game_Menu", "List_Frame", 0); });
    waitFrames(2);
    picture("capstone_chosen");
    click([] { return roadtest::itemSpot("Load_Saved_Game_Menu", "OK_Button", -100.0f); });
    waitUntil("VLGuiGameLoadingContext", [this] { return current() == "VLGuiGameLoadingContext"; });
    waitUntil("VLGuiRealmMapContext after the load", [this] { return current() == "VLGuiRealmMapContext"; });
    act([] { roadtest::reportLoadSteps("Load_Saved_Campaign", 2); });
    waitForInteractiveMap("an interactive realm map after the load");
    picture("realm_map_loaded");
    act(
        [this]
        {
            const VLGuiRealmMapImpl* pMap = realmMap();
            if (!pMap)
                return;
            if (!pMap->tourTurns.empty())
                failures.push_back("the loaded campaign's map toured");
            const VLGuiRealmMapRegionLocator* pMeadow = regionLocator("meadow");
            const VLGuiRealmMapRegionLocator* pRidge = regionLocator("ridge");
            const VLGuiRealmMapPortalLocator* pPass = nullptr;
            for (const auto& pLocator : pMap->locators)
                if (pLocator->model().name().text() == "pass")
                    pPass = dynamic_cast<const VLGuiRealmMapPortalLocator*>(pLocator.get());
            if (!pMeadow || pMeadow->stateVisual().view() != std::string_view("show_complete_unlocked"))
                failures.push_back("the loaded meadow is not shown complete and unlocked");
            if (!pRidge || pRidge->isDisabled())
                failures.push_back("the loaded ridge is not enabled");
            if (!pPass || !pPass->portal().isVisible())
                failures.push_back("the loaded pass is not visible");
            const VLGuiCampaign& campaign = pMap->campaign;
            const VLLogCharacterData& hero = campaign.castOfCharacters().pcCharacter();
            if (hero.maxMana() != 140)
                failures.push_back("the loaded hero has " + std::to_string(hero.maxMana()) + " mana, not 140");
            if (campaign.experiencePot().points() != 25)
                failures.push_back("the loaded pot holds " + std::to_string(campaign.experiencePot().points()) +
                                   " points, not 25");
            const std::string centre = pmtest::bankContents(hero.portmanteau().talismanBank(1));
            if (centre != "mandrake")
                failures.push_back("the loaded centre bank holds \"" + centre + "\", not mandrake");
            // The loaded campaign's own copy of the save's retry copy, listed beside the two saves'.
            const VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
            if (!campaign.retryDescriptor().fileExists() ||
                store.retrySaves().count(campaign.retryDescriptor().timePoint()) == 0)
                failures.push_back("the loaded campaign has no listed retry save of its own");
            if (store.retrySaves().size() != 3)
                failures.push_back(std::to_string(store.retrySaves().size()) +
                                   " retry saves listed after the load, not the two saves' and the campaign's");
            writeCampaignBody(campaign);
        });
    planLeave();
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

TEST(CampaignRoadChild, Run)
{
    const char* pRun = std::getenv(runVariable);
    if (!testsupport::inTestChild() || !pRun)
        GTEST_SKIP() << "a run of the campaign road test";
    runGame(pRun[0]);
}

TEST(CampaignRoad, ACampaignPlayedFromItsSelectionThroughTheMeadowToASaveLoadsTheSameInAFreshProcess)
{
    for (const char* pRun : {"A", "B"})
    {
        const int status = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=CampaignRoadChild.Run"},
                                                   {"VL2_TEST_CHILD=1", std::string(runVariable) + "=" + pRun});
        ASSERT_EQ(status, 0) << "run " << pRun;
    }
    const std::vector<std::string> start{
        "VLGuiStartupContext",    "VLGuiPreloadContext", "VLGuiZareBrenwickIdentContext",
        "VLGuiZareOrvaneContext", "VLGuiZareContext",    "VLGuiMainMenuContext"};
    const std::vector<std::string> leave{"VLGuiCampaignEscapeMenuContext", "VLGuiMainMenuContext",
                                         "VLGuiShutdownContext"};
    std::vector<std::string> a = start, b = start;
    a.insert(a.end(), {"VLGuiCampaignIntroContext", "VLGuiStartCampaignScreenContext", "VLGuiMainMenuContext",
                       "VLGuiCampaignSelectMenuContext", "VLGuiRealmMapContext", "VLGuiSPPortmanteauContext",
                       "VLGuiCampaignEnterRegionScreenContext", "VLGuiInGameContext", "VLGuiIngameScrollDisplayContext",
                       "VLGuiInGameContext", "VLGuiCampaignBattleWonMenuContext", "VLGuiCampaignCharacterScreenContext",
                       "VLGuiRealmMapContext", "VLGuiCampaignEscapeMenuContext", "VLGuiSaveGameMenuContext",
                       "VLGuiCampaignEscapeMenuContext", "VLGuiRealmMapContext"});
    b.insert(b.end(), {"VLGuiLoadSavedGameMenuContext", "VLGuiGameLoadingContext", "VLGuiRealmMapContext"});
    a.insert(a.end(), leave.begin(), leave.end());
    b.insert(b.end(), leave.begin(), leave.end());
    EXPECT_EQ(contextNames('A'), a);
    EXPECT_EQ(contextNames('B'), b);

    // The loaded campaign's body as the saved one's, byte for byte.
    const std::string bodyA = testsupport::readFile(runFolder('A') / "campaign.body");
    const std::string bodyB = testsupport::readFile(runFolder('B') / "campaign.body");
    EXPECT_GT(bodyA.size(), 100u);
    if (bodyA != bodyB)
    {
        std::size_t at = 0;
        while (at < bodyA.size() && at < bodyB.size() && bodyA[at] == bodyB[at])
            ++at;
        ADD_FAILURE() << "the bodies differ from offset " << at << " (sizes " << bodyA.size() << " and " << bodyB.size()
                      << ")\nA's campaign:\n"
                      << testsupport::readFile(runFolder('A') / "campaign.txt") << "\nB's campaign:\n"
                      << testsupport::readFile(runFolder('B') / "campaign.txt");
    }
}
