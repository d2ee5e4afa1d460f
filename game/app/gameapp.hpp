#pragma once
// GameApp: the game's application: its registry identity and archive, the windowed flag, the run
// modes chosen on the command line, the screen context sequencer and the per-frame call of the game
// GUI manager, with the frame-rate title in windowed mode.
//
// Run modes: no option plays; -g is the asset tool; -v runs the game's start-up once and exits;
// -r registers the program with the lobbies and exits. "/" may stand in place of "-".

#include "app/win95app.hpp"

#include <cstdint>

class AssetToolProgressReporter;
class RenDevice;
class VLGuiContextSequencer;
class W4dPerspectiveCamera;
class W4dRoot;
class W4dScene;

class GameApp : public AfxWin95App
{
public:
    enum RunMode : std::int32_t
    {
        PLAY = 0,
        ASSET_TOOL = 1,
        LOBBY_REGISTRATION = 2,
        STARTUP_CHECK = 3
    };

    static GameApp& instance();
    ~GameApp() override;

    string title() const override;
    RunMode runMode() const { return runMode_; }
    bool isWindowed() const { return windowed_; }
    const VLGuiContextSequencer* sequencer() const { return pSequencer_; }
    // The asset tool's device (its scene manager's) and scene; null outside the tool.
    RenDevice* toolDevice() const { return pToolDevice_; }
    W4dScene* toolScene() const { return pToolScene_; }

protected:
    void loopCycle() override;
    bool initialise() override;
    void terminate() override;
    void paint() override {}
    void windowStyle(WindowStyle* pStyle) const override;
    void windowRect(int* pX, int* pY, int* pWidth, int* pHeight) override;
    Cursor cursor() const override;
    bool onActivate(bool active) override;
    bool onActivateApp(bool active) override;

private:
    GameApp();

    // At most once a second: the title with the frame and triangle rates.
    void showFrameRate();
    // The asset tool (-g directory [-a attribute file] [-p]); false when fewer than two arguments
    // were given.
    bool runAssetTool();

    VLGuiContextSequencer* pSequencer_ = nullptr;
    bool windowed_ = false;
    RunMode runMode_ = PLAY;
    // The tool's root, scene and camera stay to the end of the process; the world manager's scene
    // manager owns the device.
    AssetToolProgressReporter* pToolReporter_ = nullptr;
    RenDevice* pToolDevice_ = nullptr;
    W4dRoot* pToolRoot_ = nullptr;
    W4dScene* pToolScene_ = nullptr;
    W4dPerspectiveCamera* pToolCamera_ = nullptr;
};
