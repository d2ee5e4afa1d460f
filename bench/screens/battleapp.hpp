#pragma once
// The screens' battle benchmarks run inside the initialisation of a hidden 640 x 480 window whose
// game GUI has started as the start-up context starts it, with the demo's dialogs and the battle
// models read (in the game root copy of gameroot.hpp). Their battles are skirmishes on greenvale
// updated every GUI frame.

#include "bench/screens/gameroot.hpp"

#include "game/screens/ingame/ingame.hpp"

#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"

#include "app/win95app.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "gui/updateresponder.hpp"
#include "system/pathname.hpp"
#include "world/entityrepository.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace benchscreens
{
// Greenvale's skirmish on the scenario for races 1 to n, odd ones with law's wizard and even ones
// with chaos's, one life each, a control limit of 250.
inline VLLogGameData greenvaleSkirmish(const char* pScenario, int races)
{
    VLLogGameData data;
    data.setPlanetPath(SysPathName("models\\planets\\greenvale\\greenvale.psf"));
    data.setEnvironmentPath(SysPathName("data/environments/greenvale.env"));
    data.setScenarioPath(SysPathName(pScenario));
    data.setGameType(VLLogGameType::SKIRMISH_GAME);
    data.magicItemsType_ = 2;
    data.controlLimit_ = 250;
    data.manaLevel_ = 100;
    data.healthLevel_ = 100;
    data.setRandomSeed(7);
    for (int race = 1; race <= races; ++race)
    {
        data.setRaceWizardClass(race, race % 2 == 1 ? "wizard_law" : "wizard_chaos");
        data.setLives(race, 1);
    }
    return data;
}

// The battle's update in every GUI frame.
class BattleResponder : public GuiUpdateResponder
{
public:
    explicit BattleResponder(VLGuiIngame& battle) : battle_(battle) {}
    void update() override { battle_.update(); }

private:
    VLGuiIngame& battle_;
};

class BattleApp : public AfxWin95App
{
public:
    BattleApp(const char* pName, std::function<void()> body) : pName_(pName), body_(std::move(body)) {}

    // The window's events waiting, handed to the application as its loop hands them.
    void pumpWindowEvents()
    {
        platform::window::Event event;
        while (platform::window::pollEvent(&event))
            windowProcedure(event);
    }

protected:
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    void windowRect(int* pX, int* pY, int* pWidth, int* pHeight) override
    {
        *pX = *pY = defaultPosition;
        *pWidth = 640;
        *pHeight = 480;
    }
    bool hiddenWindow() const override { return true; }
    bool initialise() override
    {
        VLGuiStartupContext startup;
        VLGuiManager::instance().setRenderEnabled(true);
        VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
        if (!VLGuiManager::instance().renderDevice() || !dialogs.load(SysPathName("Data/Preload_Dialog.dat")) ||
            !dialogs.load(SysPathName("Data/Dialog.dat")))
        {
            std::fprintf(stderr, "%s: no display or dialogs\n", pName_);
            return false;
        }
        for (const char* models : {"models/creatures.enf", "models/props.enf", "models/projectiles.enf",
                                   "models/effects.enf", "models/waypoints.enf"})
            W4dEntityRepository::instance().load(SysPathName(models), true);
        VLPhysDataParser::instance().applyUseModels();
        body_();
        return false;
    }
    void terminate() override {}
    void paint() override {}
    void loopCycle() override { quit(); }

private:
    const char* pName_;
    std::function<void()> body_;
};

// A benchmark program's main: headless video, sound and audio drivers, the game root copy, then
// the benchmarks inside the battle application.
inline int runBattleBenchmarks(const char* pName, int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path folder = enterGameRootCopy();
    if (folder.empty())
        return 1;
    benchmark::Initialize(&argc, argv);
    BattleApp app(pName, [] { benchmark::RunSpecifiedBenchmarks(); });
    app.run();
    benchmark::Shutdown();
    removeGameRootCopy(folder);
    return 0;
}
} // namespace benchscreens
