#pragma once
// The game program on an X server of the test's own (Xvfb), as a player's desktop runs it: SDL's
// x11 driver with GLX on Mesa. The screen is read back from the server; the pointer and the keys
// go through the XTest extension, the window manager's requests as client messages.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace x11test
{
// Bounds for a loaded machine; the waits end as soon as what they wait for shows.
constexpr auto startBound = std::chrono::seconds(120);
constexpr auto stepBound = std::chrono::seconds(30);

// The executable's path on PATH; empty when there is none.
std::string findOnPath(const std::string& name);

// The test's environment with these names replaced or removed (an entry "NAME" alone removes it).
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

// Waits for the child to end; false when it is still running after the bound.
bool exitsWithin(pid_t pid, std::chrono::seconds bound, int* pStatus);

// An X server of its own for the test, on the display number it picks itself.
class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool start(const std::string& program, int width, int height);

    const std::string& name() const { return name_; }
    Display* display() const { return pDisplay_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The whole screen as 0xRRGGBB, rows top to bottom.
    std::vector<std::uint32_t> grab() const;
    // The viewable top-level window whose title starts with the text; 0 when there is none. Its
    // client area on the screen goes into the rectangle.
    Window findWindow(const std::string& titleStart, int* pX = nullptr, int* pY = nullptr, int* pWidth = nullptr,
                      int* pHeight = nullptr) const;

    void move(int x, int y) const;
    void moveAndClick(int x, int y) const;
    // A key pressed and released (an X keysym), with Alt held around it when asked.
    void pressKey(unsigned long keysym, bool withAlt = false) const;
    // What a window manager sends when the player closes the window: WM_DELETE_WINDOW.
    void askToClose(Window window) const;
    // The cursor the server shows now, as 0xAARRGGBB rows; empty when the server cannot say.
    std::vector<std::uint32_t> cursorImage(int* pWidth, int* pHeight) const;
    // A plain window of another program at the screen's top-left, filled with the colour
    // (0xRRGGBB), mapped and given the focus; 0 when none could be made.
    Window raiseOtherWindow(int width, int height, std::uint32_t rgb) const;
    void focus(Window window) const;
    // The window holding the keyboard focus.
    Window focused() const;

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* pDisplay_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

bool near(std::uint32_t rgb, int r, int g, int b, int tolerance);
void writePicture(const XServer& server, const std::vector<std::uint32_t>& pixels, const std::string& name);

// Where a point of the game's 640 x 480 frame is on the screen.
struct Frame
{
    int x = 0, y = 0, width = 640, height = 480;
    int screenX(int fx) const { return x + fx * width / 640; }
    int screenY(int fy) const { return y + fy * height / 480; }
};

// Grabs the screen until the test holds or the bound passes; the last grab stays in *pLast.
bool waitForScreen(const XServer& server, std::chrono::seconds bound, std::vector<std::uint32_t>* pLast,
                   const std::function<bool(const std::vector<std::uint32_t>&)>& test);

// The game program, started on the server in a copy of the demo game root with settings of its
// own; killed at the end when it has not ended by itself.
class Game
{
public:
    explicit Game(const XServer& server) : server_(server) {}
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The user settings written before the start (empty: none).
    bool start(const std::string& userSettings, const std::vector<std::string>& arguments = {});
    // Waits for the game's window; its frame (the window's client area, full screen letterboxed to
    // the frame's shape) into frame().
    bool waitForWindow();
    // Waits for the game to end by itself; its exit status.
    bool waitForExit(std::chrono::seconds bound, int* pStatus);

    pid_t pid() const { return pid_; }
    Window window() const { return window_; }
    const Frame& frame() const { return frame_; }
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    // The frame pixel in a grab.
    std::uint32_t at(const std::vector<std::uint32_t>& pixels, int fx, int fy) const;
    void click(int fx, int fy) const;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& settings() const { return settings_; }

private:
    const XServer& server_;
    pid_t pid_ = -1;
    bool ended_ = false;
    Window window_ = 0;
    Frame frame_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    std::filesystem::path root_;
    std::filesystem::path settings_;
};

// The main menu shows: its Quit button's colour at frame (215, 394).
bool showsMainMenu(const Game& game, const std::vector<std::uint32_t>& pixels);
} // namespace x11test
