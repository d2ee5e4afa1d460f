#pragma once
// The input tests' fixture: a test clock, an installed input event manager with a mouse cursor, a
// command group whose findCursorTarget maps two screen rectangles to two targets, logging handlers and
// targets, and the GUI sounds played (taken from playGuiSound's report while no sound manager exists).

#include "gui/commandgroup.hpp"
#include "gui/cursortarget.hpp"
#include "gui/draghandler.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/keyhandler.hpp"
#include "gui/manager.hpp"
#include "gui/tooltip.hpp"
#include "gui/win95cursor.hpp"

#include "app/win95app.hpp"
#include "base/progressreporter.hpp"
#include "devices/keyevent.hpp"
#include "devices/tests/windowevents.hpp"
#include "devices/time.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace guitest
{
// Everything the fixture's objects do, in order.
extern std::vector<std::string> gLog;

class TestClock : public DevTime
{
public:
    double now = 0.0;
    double time() const override { return now; }
};

// Records the name of every GUI sound played.
class SoundLog : public BaseProgressReporter
{
public:
    std::vector<std::string> sounds;
    void information(const char* pText, int level) override;

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};

class Handler : public GuiKeyHandler
{
public:
    Handler(GuiCommandGroup* pGroup, std::string tag, bool consumes = false);
    Handler(GuiCompoundKeyHandler* pParent, std::string tag, bool consumes = false);
    Handler(GuiKeyHandlerNavigator* pNavigator, std::string tag, bool consumes = false);
    ~Handler() override;

    std::string tag;
    bool consumes;
    std::function<void()> onKey;

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override;
    void doExecute() override;
    void disabledStateChanged(bool disabled) override;
    void commandGroupActivated() override;
    void commandGroupDeactivated() override;
    void gainedFocus() override;
    void lostFocus() override;
};

// Takes every key and character while installed.
class Drag : public GuiDragHandler
{
public:
    bool processKeyEvent(const DevKeyEvent& event) override;
    bool processCharEvent(const DevCharEvent&) override;
    void cursorMoved(const GuiCursor& cursor) override;
};

class ToolTip : public GuiToolTip
{
public:
    explicit ToolTip(std::string tag) : tag_(std::move(tag)) {}
    void show(const GuiCursor&) override { gLog.push_back("show " + tag_); }
    void hide() override { gLog.push_back("hide " + tag_); }

private:
    std::string tag_;
};

class Target : public GuiCursorTarget
{
public:
    Target(GuiCommandGroup* pGroup, std::string tag, bool consumes = false);
    Target(GuiCompoundKeyHandler* pParent, std::string tag, bool consumes = false);
    ~Target() override;

    std::string tag;
    bool consumes;
    std::function<void()> onKey;

    CtlCountedPtr<GuiToolTip> toolTip() override;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;
    void cursorEntered() override { gLog.push_back("enter " + tag); }
    void cursorLeft() override { gLog.push_back("leave " + tag); }
    void cursorTargetDisabledStateChanged(bool disabled) override;
};

struct Rectangle
{
    float left, top, right, bottom;
    bool contains(const GuiCursor::Position& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// Two rectangles, each mapped to a target (either may be null).
class FixtureGroup : public GuiCommandGroup
{
public:
    explicit FixtureGroup(std::string tag) : tag_(std::move(tag)) {}
    ~FixtureGroup() override;

    static constexpr Rectangle first{0, 0, 100, 100};
    static constexpr Rectangle second{200, 0, 300, 100};
    GuiCursorTarget* pFirst = nullptr;
    GuiCursorTarget* pSecond = nullptr;

    std::function<bool(const DevKeyEvent&, bool&)> onUnhandledKey;

protected:
    void activated() override { gLog.push_back("activated " + tag_); }
    void deactivated() override { gLog.push_back("deactivated " + tag_); }
    bool unhandledKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor) override;

private:
    std::string tag_;
};

class InputManager : public GuiInputEventManager
{
public:
    explicit InputManager(const DevTime& clock) : GuiInputEventManager(clock) {}
    std::function<bool(const DevKeyEvent&, bool&)> onUnhandledKey;

protected:
    bool unhandledKeyEvent(const DevKeyEvent& event, bool& playSound) override;
};

// The application on a hidden window, whose frame is the test's.
class HiddenWindowApp : public AfxWin95App
{
protected:
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    bool hiddenWindow() const override { return true; }
    bool initialise() override { return true; }
    void terminate() override {}
    void paint() override {}
};

// Each frame runs the GUI update, then the step of that frame; events a step pushes are pumped into
// the device queue before the next frame.
class PumpedApp : public HiddenWindowApp
{
public:
    std::vector<std::function<void()>> steps;

    void pushKey(SDL_Scancode scancode, bool down) { devtest::pushKey(window(), scancode, down); }
    void pushMotion(int x, int y) { devtest::pushMotion(window(), x, y); }
    void pushButton(bool down, int x = 0, int y = 0) { devtest::pushButton(window(), down, x, y); }

protected:
    void loopCycle() override
    {
        GuiManager::instance().update();
        if (frame_ < steps.size())
            steps[frame_++]();
        else
            quit();
    }

private:
    std::size_t frame_ = 0;
};

// A key press as the device queue holds it.
void queueKey(int scanCode);
void queueChar(char character);
void movePointer(int x, int y);

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void frame() { GuiManager::instance().update(); }
    // The log since the last call.
    std::vector<std::string> takeLog();

    TestClock clock;
    InputManager* pManager = nullptr;
    GuiWin95Cursor cursor;
    SoundLog soundLog;
};
} // namespace guitest
