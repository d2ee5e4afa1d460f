#pragma once
// AfxWin95App: the application with one main window: its message pump with the frame rule, the
// window procedure that turns window events into device input, and the system-key guard.
//
// The frame rule: after a frame, queued key, character, mouse-move and joystick messages are handled
// one after another without a frame between them; any other message, or an empty queue, lets the
// next frame run. There is no frame-rate limit.

#include "app/appbase.hpp"

#include "devices/cursorhost.hpp"

#include "platform/window/window.hpp"

class AfxWin95App : public AfxAppBase
{
public:
    enum WindowStyle
    {
        POPUP,
        OVERLAPPED_WINDOW
    };
    enum Cursor
    {
        ARROW_CURSOR,
        NO_CURSOR
    };
    // The system's default window position.
    static constexpr int defaultPosition = -1;

    AfxWin95App();
    ~AfxWin95App() override;

    void quit() override;
    bool finished() const override { return finished_; }
    void pumpInputMessages() override;
    void drawText(const string& text) override;

    // Splits the command line at blanks and tabs (no quoting) into the arguments.
    void runApplication(std::string_view commandLine);

    platform::window::Window& window() { return window_; }
    const platform::window::Window& window() const { return window_; }
    // The application whose main window exists (the renderer makes its device on that window).
    static AfxWin95App* mainApplication();
    // The client size the main window was made with.
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }

    // One window event, as the window procedure handles it.
    void windowProcedure(const platform::window::Event& event);

    // The CD player's code for a notification code of the CD device: 2 successful, 3 superseded,
    // 0 aborted, 1 failure, 4 anything else.
    static int cdNotificationCode(std::uint32_t deviceCode);

protected:
    bool createWindow() override;
    void cleanUp() override {}
    void mainLoop() override;

    virtual void windowStyle(WindowStyle* pStyle) const { *pStyle = POPUP; }
    virtual void windowRect(int* pX, int* pY, int* pWidth, int* pHeight);
    virtual Cursor cursor() const { return ARROW_CURSOR; }
    virtual bool onActivate(bool /*active*/) { return false; }
    virtual bool onActivateApp(bool /*active*/) { return false; }
    // Programs without a visible window (tests, tools) say so.
    virtual bool hiddenWindow() const { return false; }

    bool quitting() const { return quitting_; }

private:
    // The system cursor of the main window, for the mouse.
    class CursorHost : public DevCursorHost
    {
    public:
        explicit CursorHost(const platform::window::Window& window) : window_(window) {}
        int showCursor(bool show) override { return platform::window::showCursor(show); }
        void setCursorPosition(int x, int y) override { platform::window::warpCursor(window_, x, y); }

    private:
        const platform::window::Window& window_;
    };

    platform::window::Window window_;
    CursorHost cursorHost_{window_};
    bool finished_ = false;
    bool quitting_ = false;
    bool minimised_ = false;
    bool quitPosted_ = false;
    bool systemKeysGuarded_ = false;
    int requestedWidth_ = 0;
    int requestedHeight_ = 0;
};
