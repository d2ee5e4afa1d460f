#pragma once
// The screens' battle benchmarks run inside the initialisation of a hidden 640 x 480 window whose
// game GUI has started as the start-up context starts it, with the demo's dialogs and the battle
// models read (in the game root copy of gameroot.hpp).

#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"

#include "app/win95app.hpp"
#include "game/data/dataparser.hpp"
#include "system/pathname.hpp"
#include "world/entityrepository.hpp"

#include <cstdio>
#include <functional>
#include <utility>

namespace benchscreens
{
class BattleApp : public AfxWin95App
{
public:
    BattleApp(const char* pName, std::function<void()> body) : pName_(pName), body_(std::move(body)) {}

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
} // namespace benchscreens
