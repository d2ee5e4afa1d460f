/*
 * Launches an X server and the game as child processes, then drives the game from outside by
 * grabbing pixels and sending X events. XServer::start() must succeed before a Game is started,
 * because the game gets the server's display name through its environment. Game::waitForWindow()
 * then fixes where the 640 x 480 frame lies on the screen, and at() and click() depend on that
 * mapping. Waits poll against a steady clock until a deadline. Game holds a reference to its
 * XServer, so the server must outlive it.
 */
#include "x11desktop.hpp"

#include "platform/gfx/pngfile.hpp"
#include "testsupport/testfolder.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace x11test
{
namespace
{
// A child that dies with the test: a test killed by its time limit would otherwise leave the X
// server or the game running, holding the test runner's output pipe open.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const char* pErrorLog = nullptr, int closeInChild = -1, int deathSignal = SIGKILL)
{
    // Both pointer arrays are built before the fork, since allocating memory in the child is not
    // async-signal-safe. They point into the caller's strings, which the child sees in its own
    // copy of the memory.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The parent leaves here, also when fork failed and pid is -1, so callers test for pid > 0.
    if (pid != 0)
        return pid;
    // Only async-signal-safe calls from here to the exec.
    if (prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || getppid() != parent)
        _exit(127);
    // The child drops the pipe end that only the parent uses.
    if (closeInChild >= 0)
        close(closeInChild);
    if (pErrorLog)
    {
        const int log = open(pErrorLog, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
        {
            // Standard error goes to the log. When the log cannot be opened the child keeps the
            // inherited one and still runs.
            dup2(log, 2);
            close(log);
        }
    }
    execve(args[0], args.data(), env.data());
    // Reached only when execve failed. _exit skips the exit handlers and stream buffers copied
    // from the parent.
    _exit(127);
}

// Errors of the requests in its scope are dropped instead of ending the test program: another
// program's window listed by the server may be gone by the next request about it.
class IgnoredErrors
{
public:
    explicit IgnoredErrors(Display* pDisplay) : pDisplay_(pDisplay)
    {
        // Errors are reported asynchronously, so the sync lets those of earlier requests reach the
        // handler that was in place for them.
        XSync(pDisplay_, False);
        previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~IgnoredErrors()
    {
        // Collects the errors of the scope's own requests while they are still ignored. Without it
        // they could arrive after the old handler is back and end the program.
        XSync(pDisplay_, False);
        XSetErrorHandler(previous_);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    Display* pDisplay_;
    // The error handler belongs to the whole process, not to one display, so the one found here
    // has to be put back.
    XErrorHandler previous_ = nullptr;
};

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
} // namespace

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The comparison includes the size so that an empty last entry is still tried. For "/a:/b"
    // start goes 0, 3, 6 and the loop ends, as 6 is past the size of 5.
    while (start <= folders.size())
    {
        // find() gives npos for the last folder, and min() turns that into the end of the string.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    // Without a '=' the whole entry is the name, so a bare "NAME" matches an existing "NAME=value"
    // and drops it.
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
    // Only changes with a '=' are added. "A=1" replaces or adds A, "A=" leaves it set but empty,
    // and "A" leaves it out.
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    return result;
}

bool exitsWithin(pid_t pid, std::chrono::seconds bound, int* pStatus)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    do
    {
        // WNOHANG gives 0 while the child runs. A match also reaps the child, so its pid must not
        // be waited for or signalled afterwards.
        if (waitpid(pid, pStatus, WNOHANG) == pid)
            return true;
        pause(100);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool XServer::start(const std::string& program, int width, int height)
{
    width_ = width;
    height_ = height;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string log = (testsupport::testRoot() / "xvfb.log").string();
    // The server writes its display number to the inherited write end of the pipe. It gets SIGTERM
    // rather than SIGKILL when the test dies, which lets it shut down in order.
    pid_ = spawn({program, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                 environmentWith({}), log.c_str(), fds[0], SIGTERM);
    // With the parent's copy of the write end closed, read() reports the end of the pipe if the
    // server exits early, instead of blocking.
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    // Reads one character at a time up to the newline. The 30 seconds apply to each character, not
    // to the whole number.
    while (pid_ > 0 && poll(&ready, 1, 30000) == 1)
    {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // No digit came: the fork failed, the server ended or it stayed silent. A child that did start
    // is left to the destructor.
    if (number.empty())
        return false;
    name_ = ":" + number;
    pDisplay_ = XOpenDisplay(name_.c_str());
    return pDisplay_ != nullptr;
}

XServer::~XServer()
{
    // The connection is closed while the server still runs, because Xlib ends the whole process
    // when it finds a connection broken.
    if (pDisplay_)
        XCloseDisplay(pDisplay_);
    if (pid_ > 0)
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::vector<std::uint32_t> XServer::grab() const
{
    // Sized and black from the start, so a failed grab still gives a picture that callers can
    // index.
    std::vector<std::uint32_t> pixels(std::size_t(width_) * height_, 0);
    XImage* pImage =
        XGetImage(pDisplay_, DefaultRootWindow(pDisplay_), 0, 0, width_, height_, AllPlanes, ZPixmap);
    if (!pImage)
        return pixels;
    // XGetPixel hides the image's byte order and row padding. The mask drops bits above the 24 of
    // colour.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels[std::size_t(y) * width_ + x] = std::uint32_t(XGetPixel(pImage, x, y)) & 0xFFFFFFu;
    XDestroyImage(pImage);
    return pixels;
}

// Looks only at direct children of the root, whose position is therefore already in screen
// coordinates. The first match in the server's bottom-to-top order wins, and the outputs stay
// untouched when nothing matches.
Window XServer::findWindow(const std::string& titleStart, int* pX, int* pY, int* pWidth, int* pHeight) const
{
    const IgnoredErrors ignored(pDisplay_);
    Window root = 0, parent = 0;
    Window* pChildren = nullptr;
    unsigned count = 0;
    if (!XQueryTree(pDisplay_, DefaultRootWindow(pDisplay_), &root, &parent, &pChildren, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        char* pName = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(pDisplay_, pChildren[i], &pName) && pName)
        {
            // rfind() with position 0 can match only at the start, which makes it a prefix test.
            // Windows not yet viewable are passed over, so a caller can poll until the window
            // shows.
            if (std::string(pName).rfind(titleStart, 0) == 0 &&
                XGetWindowAttributes(pDisplay_, pChildren[i], &attributes) && attributes.map_state == IsViewable)
            {
                found = pChildren[i];
                if (pX)
                    *pX = attributes.x;
                if (pY)
                    *pY = attributes.y;
                if (pWidth)
                    *pWidth = attributes.width;
                if (pHeight)
                    *pHeight = attributes.height;
            }
            XFree(pName);
        }
    }
    if (pChildren)
        XFree(pChildren);
    return found;
}

void XServer::move(int x, int y) const
{
    XTestFakeMotionEvent(pDisplay_, -1, x, y, CurrentTime);
    XSync(pDisplay_, False);
}

void XServer::moveAndClick(int x, int y) const
{
    move(x, y);
    // Gives the program time to handle the motion before the button goes down. The later pause
    // keeps the button down long enough to be noticed by a program that polls its input.
    pause(300);
    XTestFakeButtonEvent(pDisplay_, 1, True, CurrentTime);
    XSync(pDisplay_, False);
    pause(100);
    XTestFakeButtonEvent(pDisplay_, 1, False, CurrentTime);
    XSync(pDisplay_, False);
}

// Alt goes down before the key and comes up after it, so the program sees the key with the
// modifier held. Each step is synced so that the pauses separate events already at the server.
void XServer::pressKey(unsigned long keysym, bool withAlt) const
{
    const KeyCode alt = XKeysymToKeycode(pDisplay_, XK_Alt_L);
    const KeyCode key = XKeysymToKeycode(pDisplay_, keysym);
    if (withAlt)
    {
        XTestFakeKeyEvent(pDisplay_, alt, True, CurrentTime);
        XSync(pDisplay_, False);
        pause(100);
    }
    XTestFakeKeyEvent(pDisplay_, key, True, CurrentTime);
    XSync(pDisplay_, False);
    pause(100);
    XTestFakeKeyEvent(pDisplay_, key, False, CurrentTime);
    XSync(pDisplay_, False);
    if (withAlt)
    {
        pause(100);
        XTestFakeKeyEvent(pDisplay_, alt, False, CurrentTime);
        XSync(pDisplay_, False);
    }
}

// This is a request, not a kill: the program decides how to end, so callers wait for its exit
// afterwards.
void XServer::askToClose(Window window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(pDisplay_, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as the long array filled below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(pDisplay_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(pDisplay_, window, False, NoEventMask, &event);
    XSync(pDisplay_, False);
}

std::vector<std::uint32_t> XServer::cursorImage(int* pWidth, int* pHeight) const
{
    *pWidth = *pHeight = 0;
    int eventBase = 0, errorBase = 0;
    // The extension has to be present before its requests are used. Without it the result is empty
    // and both sizes are 0.
    if (!XFixesQueryExtension(pDisplay_, &eventBase, &errorBase))
        return {};
    XFixesCursorImage* pImage = XFixesGetCursorImage(pDisplay_);
    if (!pImage)
        return {};
    std::vector<std::uint32_t> pixels(std::size_t(pImage->width) * pImage->height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint32_t(pImage->pixels[i]); // unsigned long holds 32 bits of ARGB
    *pWidth = pImage->width;
    *pHeight = pImage->height;
    XFree(pImage);
    return pixels;
}

Window XServer::raiseOtherWindow(int width, int height, std::uint32_t rgb) const
{
    const int screen = DefaultScreen(pDisplay_);
    XColor colour{};
    // X colour channels have 16 bits. Multiplying by 0x101 repeats the byte, so 0x80 becomes
    // 0x8080 and 0xFF becomes the full 0xFFFF.
    colour.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 0x101);
    colour.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 0x101);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    if (!XAllocColor(pDisplay_, DefaultColormap(pDisplay_, screen), &colour))
        return 0;
    const Window other =
        XCreateSimpleWindow(pDisplay_, DefaultRootWindow(pDisplay_), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(pDisplay_, screen), colour.pixel);
    if (!other)
        return 0;
    XStoreName(pDisplay_, other, "another program");
    // Selected before the window is mapped, otherwise the MapNotify awaited below would not be
    // delivered. The window is left to the caller to destroy.
    XSelectInput(pDisplay_, other, StructureNotifyMask);
    XMapRaised(pDisplay_, other);
    // Waits for the map before the focus goes to it.
    const auto end = std::chrono::steady_clock::now() + stepBound;
    XEvent event;
    // The server refuses the focus to a window that is not viewable, hence the wait. After
    // stepBound the focus is attempted anyway.
    while (std::chrono::steady_clock::now() < end)
    {
        if (XCheckTypedWindowEvent(pDisplay_, other, MapNotify, &event))
            break;
        pause(20);
    }
    focus(other);
    return other;
}

void XServer::focus(Window window) const
{
    // RevertToParent hands the focus to the nearest viewable ancestor if this window goes away.
    XSetInputFocus(pDisplay_, window, RevertToParent, CurrentTime);
    XSync(pDisplay_, False);
}

Window XServer::focused() const
{
    Window window = 0;
    int revert = 0;
    XGetInputFocus(pDisplay_, &window, &revert);
    return window;
}

// Each channel must be within the tolerance by itself. With 57 and a tolerance of 8, red may be 49
// to 65.
bool near(std::uint32_t rgb, int r, int g, int b, int tolerance)
{
    return std::abs(int(rgb >> 16 & 0xFF) - r) <= tolerance && std::abs(int(rgb >> 8 & 0xFF) - g) <= tolerance &&
           std::abs(int(rgb & 0xFF) - b) <= tolerance;
}

void writePicture(const XServer& server, const std::vector<std::uint32_t>& pixels, const std::string& name)
{
    platform::gfx::writePngFile((testsupport::testRoot() / name).string(), server.width(), server.height(), pixels,
                                false);
}

// Grabs at least once even with a bound of zero, so *pLast is filled whatever the result.
bool waitForScreen(const XServer& server, std::chrono::seconds bound, std::vector<std::uint32_t>* pLast,
                   const std::function<bool(const std::vector<std::uint32_t>&)>& test)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    do
    {
        *pLast = server.grab();
        if (test(*pLast))
            return true;
        pause(250);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

Game::~Game()
{
    // Once waitForExit() has reaped the child, the system may give its pid to another process, so
    // it must not be signalled.
    if (pid_ > 0 && !ended_)
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Can be called again after the previous game has ended. The copied root and the settings folder
// are kept, so a second start sees what the first one saved.
bool Game::start(const std::string& userSettings, const std::vector<std::string>& arguments)
{
    root_ = testsupport::testRoot() / "gameroot";
    if (!fs::exists(root_))
        fs::copy(testsupport::gameRootDir(), root_, fs::copy_options::recursive);
    settings_ = testsupport::testRoot() / "settings";
    fs::create_directories(settings_);
    // Empty text writes nothing and leaves an existing settings file as it is.
    if (!userSettings.empty())
        testsupport::writeFile(settings_ / "current_user.reg", userSettings);

    std::vector<std::string> argv{(testsupport::buildDir() / "game/app/vl2").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string here = fs::current_path().string();
    // The child inherits the current folder at the fork, so the test moves into the game root just
    // for the spawn and then returns.
    fs::current_path(root_);
    pid_ = spawn(argv, environmentWith({"DISPLAY=" + server_.name(), "SDL_VIDEODRIVER=x11",
                                        "VELMORA2_CONFIG_DIR=" + settings_.string(), "ALSOFT_DRIVERS=null",
                                        "ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=0"}));
    fs::current_path(here);
    // Makes a restarted game count as running again for waitForExit() and the destructor.
    ended_ = false;
    return pid_ > 0;
}

bool Game::waitForWindow()
{
    const auto end = std::chrono::steady_clock::now() + startBound;
    Frame window;
    // The assignment is part of the condition: each round searches again, and window is filled
    // only by the search that succeeds.
    while (!(window_ = server_.findWindow("Velmora 2", &window.x, &window.y, &window.width, &window.height)) &&
           std::chrono::steady_clock::now() < end)
        pause(100);
    if (!window_)
        return false;
    windowWidth_ = window.width;
    windowHeight_ = window.height;
    // The frame keeps its shape in the window: a wider one shows it centred between black bars.
    const int width = std::min(window.width, window.height * 640 / 480);
    const int height = width * 480 / 640;
    frame_.x = window.x + (window.width - width) / 2;
    frame_.y = window.y + (window.height - height) / 2;
    frame_.width = width;
    frame_.height = height;
    return true;
}

bool Game::waitForExit(std::chrono::seconds bound, int* pStatus)
{
    // A later call returns at once and leaves *pStatus unchanged, as the status can be collected
    // only once.
    if (ended_)
        return true;
    ended_ = exitsWithin(pid_, bound, pStatus);
    return ended_;
}

std::uint32_t Game::at(const std::vector<std::uint32_t>& pixels, int fx, int fy) const
{
    // The grab must be as wide as the server's screen. With the frame at 160, 0 and 960 x 720 in
    // size, frame point 215, 394 is screen point 482, 591, index 591 * 1280 + 482 = 756962.
    return pixels[std::size_t(frame_.screenY(fy)) * server_.width() + std::size_t(frame_.screenX(fx))];
}

void Game::click(int fx, int fy) const
{
    // Uses the same mapping as at(), so a click lands on the pixel that at() reads for the same
    // frame point.
    server_.moveAndClick(frame_.screenX(fx), frame_.screenY(fy));
}

bool showsMainMenu(const Game& game, const std::vector<std::uint32_t>& pixels)
{
    // Accepts red 49 to 65, green 30 to 46 and blue 74 to 90. The game's window must have been
    // found first, since at() needs its frame.
    return near(game.at(pixels, 215, 394), 57, 38, 82, 8);
}
} // namespace x11test
