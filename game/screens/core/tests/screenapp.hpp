#pragma once
// The screens' test fixture: the game GUI in a test process of its own, driven as a player drives
// it. A screen test reads
//
//     TEST(VLGuiSomeScreen, DoesWhatItShould)
//     {
//         screentest::runScreen([](screentest::ScreenApp& app) {
//             VLGuiDialogScaffold scaffold(VLGuiDialogDataRepository::instance().dialogData("Widget_Test"), true);
//             app.moveMouse(320, 240);
//             app.click(320, 400);
//             app.frames(2); // the click's effect is drawn in the second
//             const rentest::Frame frame = screentest::picture("after_the_click");
//             EXPECT_TRUE(rentest::near(frame.at(320, 80), 255, 255, 255));
//         });
//     }
//
// runScreen starts the test again in a child process (one application, window and GL context per
// process) and checks there that it passes. In the child the game root is a copy of the build's
// demo root (with its packed archive) in the test's folder, which the test may change; the
// application has a hidden window of 640 x 480 on SDL's offscreen driver with GL on Mesa; the game
// GUI manager has started as the start-up context starts it, rendering on, and the demo's dialog
// files are read. Then the body runs inside the application's initialisation. Input goes in as SDL
// events (keys, text, pointer moves and buttons), which the next frame hands through the window's
// pump and window procedure to the device event queue; frame runs one frame of the game GUI (the
// scene drawn, then input dispatched and update responders run, so what a frame's update changes
// shows in the next frame's picture). picture reads the frame back and writes it as
// <test folder>/<name>.png: look at those pictures. readDialogs reads a dialog file of the test's
// own.
//
// Tests that need the application's own main loop set pSequencer and body themselves and call
// run on a ScreenApp (after useDemoGameRoot, inside a child of their own).
//
// The fixture is the test library screens_testsupport, which the test program of every screens
// folder links.

#include "app/win95app.hpp"
#include "gui/updateresponder.hpp"

#include "libdev/render/tests/readback.hpp"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

class GuiContextSequencer;
class W4dRoot;
class W4dScene;

namespace screentest
{
// Works in a copy of the build's game root (the demo with its packed archive, read through the
// archive) in the test's folder, as the game's application names itself in the settings, windowed.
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
    // The pointer to a window position.
    void moveMouse(int x, int y);
    // A button (SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE) at the pointer's position.
    void mouseButton(int button, bool down);
    // The pointer to the position, then the left button pressed and released there.
    void click(int x, int y);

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
    int mouseX_ = 0;
    int mouseY_ = 0;
};

// The body run in a child process on the started game GUI (see above); in the test's own process
// it waits for that child and expects it to pass; the window is of the size given. Dialogs that a
// test reads in beforeDemoDialogs (with readDialogs) stand in for the demo's of the same names.
void runScreen(const std::function<void(ScreenApp&)>& body, int width = 640, int height = 480,
               const std::function<void()>& beforeDemoDialogs = {});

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

// A dialog file of the test's own, written into the game root and read from disk (the packed
// archive does not hold it) into the process-wide repository, after the demo's files: its dialogs
// may use the demo's prototype items.
void readDialogs(const std::string& text);

// The current device's back buffer as <test folder>/<name>.png.
void writePicture(const std::string& name);
// The back buffer read back, and written as writePicture writes it.
rentest::Frame picture(const std::string& name);
} // namespace screentest
