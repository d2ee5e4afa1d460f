#pragma once
// The game GUI in a test's own process: an application on a hidden window of 640 x 480 whose frames
// run the game GUI manager's update as the game's frames do; keys and text pushed as SDL events,
// which the application's window procedure turns into device input; pictures of the frame written
// as PNG files into the test's folder; and the demo game root to run in.

#include "app/win95app.hpp"
#include "gui/updateresponder.hpp"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

class GuiContextSequencer;
class W4dRoot;
class W4dScene;

namespace screentest
{
// Works in the build's game root (the demo with its packed archive, read through the archive), as
// the game's application names itself in the settings, windowed.
void useDemoGameRoot();

class ScreenApp : public AfxWin95App
{
public:
    // Runs once the window exists; true goes on into the main loop.
    std::function<bool(ScreenApp&)> body;
    // The main loop's frames update the game GUI while the sequencer has a context, then quit.
    GuiContextSequencer* pSequencer = nullptr;
    // Called at the start of every frame of the main loop with its number, from 0.
    std::function<void(int)> beforeFrame;

    // Outside the main loop: the pending window events through the window procedure, then one
    // update of the game GUI.
    void frame();
    void frames(int n);
    // SDL events for the window, handed over by the next frame.
    void key(SDL_Scancode scancode, bool down);
    void tap(SDL_Scancode scancode);
    void text(const char* pUtf8);

protected:
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    void windowRect(int* pX, int* pY, int* pWidth, int* pHeight) override;
    bool hiddenWindow() const override { return true; }
    bool initialise() override { return body(*this); }
    void terminate() override {}
    void paint() override {}
    void loopCycle() override;

private:
    void handOverWindowEvents();
    int loopFrames_ = 0;
};

// Called by the GUI manager's update every frame.
class FrameResponder : public GuiUpdateResponder
{
public:
    explicit FrameResponder(std::function<void()> onUpdate) : onUpdate_(std::move(onUpdate)) {}
    void update() override { onUpdate_(); }

private:
    std::function<void()> onUpdate_;
};

// An empty scene on the display, so that every frame starts cleared to the background, as a
// screen's scene does.
class BlankScene
{
public:
    BlankScene();
    ~BlankScene();
    BlankScene(const BlankScene&) = delete;
    BlankScene& operator=(const BlankScene&) = delete;

private:
    std::unique_ptr<W4dRoot> pRoot_;
    std::unique_ptr<W4dScene> pScene_;
};

// The current device's back buffer as <test folder>/<name>.png.
void writePicture(const std::string& name);
} // namespace screentest
