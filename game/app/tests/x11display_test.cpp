// The game program on a real X server (Xvfb), as a player's desktop runs it: SDL's x11 driver with
// GLX on Mesa. The screen is read back from the server, and the pointer moves and clicks through
// the XTest extension.

#include "platform/gfx/pngfile.hpp"
#include "testsupport/testfolder.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
// The X server's screen, set by each case before its server starts.
int screenWidth = 1024;
int screenHeight = 768;
// Bounds for a loaded machine; the waits end as soon as the screen shows what they wait for.
constexpr auto startBound = std::chrono::seconds(120);
constexpr auto stepBound = std::chrono::seconds(30);

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size())
    {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const posix_spawn_file_actions_t* pActions = nullptr)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0].c_str(), pActions, nullptr, args.data(), env.data()) != 0)
        return -1;
    return pid;
}

// The test's environment with these names replaced or removed (an entry "NAME" alone removes it).
std::vector<std::string> environmentWith(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** p = environ; *p; ++p)
    {
        const std::string entry = *p;
        bool replaced = false;
        for (const std::string& change : changes)
            replaced = replaced || nameOf(change) == nameOf(entry);
        if (!replaced)
            result.push_back(entry);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    return result;
}

// An X server of its own for the test, on the display number it picks itself.
class XServer
{
public:
    bool start(const std::string& program)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string log = (testsupport::testRoot() / "xvfb.log").string();
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_ = spawn({program, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24", "-nolisten", "tcp"},
                     environmentWith({}), &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&ready, 1, 30000) == 1)
        {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return false;
        name_ = ":" + number;
        pDisplay_ = XOpenDisplay(name_.c_str());
        return pDisplay_ != nullptr;
    }

    ~XServer()
    {
        if (pDisplay_)
            XCloseDisplay(pDisplay_);
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    const std::string& name() const { return name_; }

    // The whole screen as 0xRRGGBB, rows top to bottom.
    std::vector<std::uint32_t> grab() const
    {
        std::vector<std::uint32_t> pixels(std::size_t(screenWidth) * screenHeight, 0);
        XImage* pImage = XGetImage(pDisplay_, DefaultRootWindow(pDisplay_), 0, 0, screenWidth, screenHeight, AllPlanes,
                                   ZPixmap);
        if (!pImage)
            return pixels;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                pixels[std::size_t(y) * screenWidth + x] = std::uint32_t(XGetPixel(pImage, x, y)) & 0xFFFFFFu;
        XDestroyImage(pImage);
        return pixels;
    }

    // The game window's client area on the screen: found by its title.
    bool gameWindow(int* pX, int* pY, int* pWidth, int* pHeight) const
    {
        Window root = 0, parent = 0;
        Window* pChildren = nullptr;
        unsigned count = 0;
        if (!XQueryTree(pDisplay_, DefaultRootWindow(pDisplay_), &root, &parent, &pChildren, &count))
            return false;
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i)
        {
            char* pName = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(pDisplay_, pChildren[i], &pName) && pName)
            {
                found = std::string(pName).rfind("Velmora 2", 0) == 0 &&
                        XGetWindowAttributes(pDisplay_, pChildren[i], &attributes) &&
                        attributes.map_state == IsViewable;
                if (found)
                {
                    *pX = attributes.x;
                    *pY = attributes.y;
                    *pWidth = attributes.width;
                    *pHeight = attributes.height;
                }
                XFree(pName);
            }
        }
        if (pChildren)
            XFree(pChildren);
        return found;
    }

    void moveAndClick(int x, int y) const
    {
        XTestFakeMotionEvent(pDisplay_, -1, x, y, CurrentTime);
        XSync(pDisplay_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeButtonEvent(pDisplay_, 1, True, CurrentTime);
        XSync(pDisplay_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeButtonEvent(pDisplay_, 1, False, CurrentTime);
        XSync(pDisplay_, False);
    }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* pDisplay_ = nullptr;
};

bool near(std::uint32_t rgb, int r, int g, int b, int tolerance)
{
    return std::abs(int(rgb >> 16 & 0xFF) - r) <= tolerance && std::abs(int(rgb >> 8 & 0xFF) - g) <= tolerance &&
           std::abs(int(rgb & 0xFF) - b) <= tolerance;
}

void writePicture(const std::vector<std::uint32_t>& pixels, const std::string& name)
{
    platform::gfx::writePngFile((testsupport::testRoot() / name).string(), screenWidth, screenHeight, pixels, false);
}

// Where a point of the game's 640 x 480 frame is on the screen.
struct Frame
{
    int x = 0, y = 0, width = 640, height = 480;
    int screenX(int fx) const { return x + fx * width / 640; }
    int screenY(int fy) const { return y + fy * height / 480; }
};

// Grabs the screen until the test holds or the bound passes; the last grab stays in *pLast.
bool waitForScreen(const XServer& server, std::chrono::seconds bound, std::vector<std::uint32_t>* pLast,
                   const std::function<bool(const std::vector<std::uint32_t>&)>& test)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    do
    {
        *pLast = server.grab();
        if (test(*pLast))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool exitsWithin(pid_t pid, std::chrono::seconds bound, int* pStatus)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    do
    {
        if (waitpid(pid, pStatus, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

struct DisplayCase
{
    const char* name;
    bool windowed;
    int width = 1024;
    int height = 768;
};

void PrintTo(const DisplayCase& displayCase, std::ostream* pOut)
{
    *pOut << displayCase.name;
}

class GameOnX11 : public ::testing::TestWithParam<DisplayCase>
{
};

// The main menu: its Quit button (frame 215, 394) and the colour of the confirmation panel
// (frame 187, 250) that a click on it opens; the panel's Yes button at frame 240, 289.
TEST_P(GameOnX11, ShowsTheMainMenuAndTakesThePlayersClicks)
{
    const std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no X server to show the game on";
    screenWidth = GetParam().width;
    screenHeight = GetParam().height;
    XServer server;
    ASSERT_TRUE(server.start(xvfb)) << testsupport::readFile(testsupport::testRoot() / "xvfb.log");

    const fs::path root = testsupport::testRoot() / "gameroot";
    fs::copy(testsupport::gameRootDir(), root, fs::copy_options::recursive);
    const fs::path settings = testsupport::testRoot() / "settings";
    fs::create_directories(settings);
    if (GetParam().windowed)
        testsupport::writeFile(settings / "current_user.reg",
                               "[SOFTWARE\\Orvane\\Velmora 2\\display]\n\"windowed mode\"=dword:00000001\n");

    const std::string program = (testsupport::buildDir() / "game/app/vl2").string();
    const std::string here = fs::current_path().string();
    fs::current_path(root);
    const pid_t game = spawn({program}, environmentWith({"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11",
                                                         "VELMORA2_CONFIG_DIR=" + settings.string(),
                                                         "ALSOFT_DRIVERS=null",
                                                         "ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=0"}));
    fs::current_path(here);
    ASSERT_GT(game, 0);
    struct Ender
    {
        pid_t pid;
        bool ended = false;
        ~Ender()
        {
            if (!ended)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } ender{game};

    // The frame sits in the window's client area; full screen stretches it over the screen.
    Frame frame;
    const auto end = std::chrono::steady_clock::now() + startBound;
    while (!server.gameWindow(&frame.x, &frame.y, &frame.width, &frame.height) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (GetParam().windowed)
    {
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, 480);
    }
    else
    {
        EXPECT_EQ(frame.x, 0);
        EXPECT_EQ(frame.y, 0);
        EXPECT_EQ(frame.width, screenWidth);
        EXPECT_EQ(frame.height, screenHeight);
        // The frame keeps its shape: on a wider screen it stands centred between black bars.
        const int width = std::min(frame.width, frame.height * 640 / 480);
        const int height = width * 480 / 640;
        frame.x += (frame.width - width) / 2;
        frame.y += (frame.height - height) / 2;
        frame.width = width;
        frame.height = height;
    }

    const auto at = [&](const std::vector<std::uint32_t>& pixels, int fx, int fy) {
        return pixels[std::size_t(frame.screenY(fy)) * screenWidth + std::size_t(frame.screenX(fx))];
    };
    // Anything but black first (the preload screen or a film), then the menu's Quit button.
    std::vector<std::uint32_t> pixels;
    const bool shown = waitForScreen(server, startBound, &pixels,
                                     [&](const std::vector<std::uint32_t>& p) { return at(p, 320, 240) != 0; });
    writePicture(pixels, std::string("first-") + GetParam().name + ".png");
    ASSERT_TRUE(shown) << "the screen stayed black";
    ASSERT_TRUE(waitForScreen(server, startBound, &pixels,
                              [&](const std::vector<std::uint32_t>& p) { return near(at(p, 215, 394), 57, 38, 82, 8); }))
        << "the Quit button's pixel is " << std::hex << at(pixels, 215, 394);
    writePicture(pixels, std::string("menu-") + GetParam().name + ".png");
    EXPECT_TRUE(near(at(pixels, 28, 56), 8, 12, 41, 8)) << "the night sky, " << std::hex << at(pixels, 28, 56);
    if (frame.x > 0)
    {
        EXPECT_EQ(pixels[std::size_t(screenHeight / 2) * screenWidth + std::size_t(frame.x / 2)], 0u)
            << "the bar beside the frame";
    }

    server.moveAndClick(frame.screenX(320), frame.screenY(394));
    EXPECT_TRUE(waitForScreen(server, stepBound, &pixels,
                              [&](const std::vector<std::uint32_t>& p) { return near(at(p, 187, 250), 33, 36, 57, 8); }))
        << "no confirmation panel: " << std::hex << at(pixels, 187, 250);
    writePicture(pixels, std::string("quit-") + GetParam().name + ".png");

    server.moveAndClick(frame.screenX(240), frame.screenY(289));
    int status = 0;
    ASSERT_TRUE(exitsWithin(game, stepBound, &status)) << "the game did not leave after Yes";
    ender.ended = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Displays, GameOnX11,
                         ::testing::Values(DisplayCase{"window", true}, DisplayCase{"fullscreen", false},
                                           DisplayCase{"widescreen", false, 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
