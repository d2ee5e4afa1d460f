// A player's session with the game on an X server: leaving it by the window's close and by Alt+F4
// from the menus, a battle and the realm map, the cursor over the menu and in a battle, the
// display options and the focus going to another program and back.

#include "x11desktop.hpp"

#include "testsupport/testfolder.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

using namespace x11test;
namespace fs = std::filesystem;

namespace
{
using Pixels = std::vector<std::uint32_t>;

// Frame spots of the screens passed (buttons, lists, backgrounds).
struct Spot
{
    int x, y;
};
constexpr Spot quickBattle{220, 288}, campaigns{220, 450}, options{220, 342};
constexpr Spot singlePlayer{150, 180}, proceed{520, 218}, portmanteauProceed{575, 450};
constexpr Spot campaignRow{120, 135}, campaignList{300, 300}, campaignOk{70, 410};
constexpr Spot corner{10, 10};
constexpr Spot resolution1024{270, 146}, optionsOk{400, 440}, messageOk{320, 290};

// A battle by its scanner's gold ring, drawn over whatever sky or ground: three of its top, left,
// bottom and right points (the north marker turns with the camera and may stand on any one).
bool showsBattle(const Game& game, const Pixels& p)
{
    int gold = 0;
    for (const auto& [x, y] : {std::pair{459, 16}, std::pair{410, 69}, std::pair{459, 122}, std::pair{508, 69}})
        gold += near(game.at(p, x, y), 0xde, 0xba, 0x42, 16) ? 1 : 0;
    return gold >= 3;
}

// The options by their brightness scale, black at its left end and white at its right, over
// whatever backdrop.
bool showsOptions(const Game& game, const Pixels& p)
{
    return near(game.at(p, 330, 230), 0x10, 0x10, 0x10, 16) && near(game.at(p, 550, 230), 0xef, 0xef, 0xef, 16);
}

// The realm map's region label and, once it takes the player's clicks, its Options button.
bool showsRealmMap(const Game& game, const Pixels& p)
{
    return near(game.at(p, 280, 12), 0x7b, 0x49, 0x21, 12) && near(game.at(p, 600, 450), 0x42, 0x28, 0x52, 12);
}

class X11Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xvfb_ = findOnPath("Xvfb");
        if (xvfb_.empty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no X server to show the game on";
    }

    bool startServer(int width = 1024, int height = 768)
    {
        const bool started = server_.start(xvfb_, width, height);
        if (!started)
            ADD_FAILURE() << testsupport::readFile(testsupport::testRoot() / "xvfb.log");
        return started;
    }

    // The game started on the server and shown up to its main menu.
    bool startToMainMenu(const std::string& userSettings = "")
    {
        pGame_ = std::make_unique<Game>(server_);
        if (!pGame_->start(userSettings) || !pGame_->waitForWindow())
        {
            ADD_FAILURE() << "no game window";
            return false;
        }
        return waitFor("main-menu", startBound, [this](const Pixels& p) { return showsMainMenu(game(), p); });
    }

    // Waits for the screen; a picture of it either way, and a failure naming it when it does not come.
    bool waitFor(const std::string& picture, std::chrono::seconds bound, const std::function<bool(const Pixels&)>& test)
    {
        const bool shown = waitForScreen(server_, bound, &pixels_, test);
        writePicture(server_, pixels_, std::to_string(++pictures_) + "-" + picture + ".png");
        if (!shown)
            ADD_FAILURE() << "no " << picture << " within its bound";
        return shown;
    }

    // Clicks the spot until the screen shows the next one: a click that lands just as a screen
    // takes over is dropped with the input queued before it, so a slow one is clicked again.
    bool clickUntil(Spot spot, const std::string& picture, const std::function<bool(const Pixels&)>& test)
    {
        const auto end = std::chrono::steady_clock::now() + startBound;
        while (std::chrono::steady_clock::now() < end)
        {
            game().click(spot.x, spot.y);
            if (waitForScreen(server_, std::chrono::seconds(15), &pixels_, test))
            {
                writePicture(server_, pixels_, std::to_string(++pictures_) + "-" + picture + ".png");
                return true;
            }
        }
        writePicture(server_, pixels_, std::to_string(++pictures_) + "-" + picture + ".png");
        ADD_FAILURE() << "no " << picture << " after clicks at " << spot.x << ", " << spot.y;
        return false;
    }

    // The screen shows the colour at the frame spot.
    std::function<bool(const Pixels&)> shows(Spot spot, std::uint32_t rgb)
    {
        return [this, spot, rgb](const Pixels& p) {
            return near(game().at(p, spot.x, spot.y), int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), 8);
        };
    }

    // Each screen known by its background in the frame's corner, the campaign list by its face,
    // lit once a row is chosen.
    bool toQuickBattle()
    {
        return clickUntil(quickBattle, "quick-battle-menu", shows(corner, 0x4a1021)) &&
               clickUntil(singlePlayer, "battle-options", shows(corner, 0x211831)) &&
               clickUntil(proceed, "portmanteau", shows(corner, 0x215184)) &&
               clickUntil(portmanteauProceed, "battle", [this](const Pixels& p) { return showsBattle(game(), p); });
    }

    bool toRealmMap()
    {
        return clickUntil(campaigns, "campaign-select", shows(campaignList, 0x101831)) &&
               clickUntil(campaignRow, "campaign-chosen", shows(campaignList, 0x31418c)) &&
               clickUntil(campaignOk, "realm-map", [this](const Pixels& p) { return showsRealmMap(game(), p); });
    }

    void snap(const std::string& picture)
    {
        pixels_ = server_.grab();
        writePicture(server_, pixels_, std::to_string(++pictures_) + "-" + picture + ".png");
    }

    Game& game() { return *pGame_; }

    std::string xvfb_;
    XServer server_;
    std::unique_ptr<Game> pGame_;
    Pixels pixels_;
    int pictures_ = 0;
};

enum class Place
{
    startUp, // the preload screen or a start-up film
    mainMenu,
    quickBattle,
    realmMap
};

enum class Way
{
    windowClose,
    altF4,
    terminated // the session ends: SIGTERM
};

struct LeaveCase
{
    const char* name;
    Place place;
    Way way;
};

void PrintTo(const LeaveCase& leaveCase, std::ostream* pOut)
{
    *pOut << leaveCase.name;
}

class X11Leaving : public X11Session, public ::testing::WithParamInterface<LeaveCase>
{
};

// Closed from any screen, the game ends as its Quit button ends it: status 0, the lock file gone,
// the settings and the load-step timings written, no crash report.
TEST_P(X11Leaving, EndsTheGameCleanly)
{
    ASSERT_TRUE(startServer());
    if (GetParam().place == Place::startUp)
    {
        pGame_ = std::make_unique<Game>(server_);
        ASSERT_TRUE(game().start("") && game().waitForWindow()) << "no game window";
        ASSERT_TRUE(waitFor("start-up", startBound, [this](const Pixels& p) { return game().at(p, 320, 240) != 0; }));
    }
    else
        ASSERT_TRUE(startToMainMenu());
    switch (GetParam().place)
    {
    case Place::startUp:
    case Place::mainMenu:
        break;
    case Place::quickBattle:
        ASSERT_TRUE(toQuickBattle());
        break;
    case Place::realmMap:
        ASSERT_TRUE(toRealmMap());
        break;
    }
    const fs::path lock = testsupport::testRoot() / "run" / "HalvornMutex";
    EXPECT_TRUE(fs::exists(lock)) << "the running game holds no lock file";
    const fs::path timings = testsupport::testRoot() / "cache" / "PData" / "ProgressData.ppd";
    EXPECT_FALSE(fs::exists(timings));

    switch (GetParam().way)
    {
    case Way::windowClose:
        server_.askToClose(game().window());
        break;
    case Way::altF4:
        server_.pressKey(XK_F4, true);
        break;
    case Way::terminated:
        kill(game().pid(), SIGTERM);
        break;
    }
    int status = 0;
    ASSERT_TRUE(game().waitForExit(startBound, &status)) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(fs::exists(lock)) << "the lock file stayed";
    EXPECT_TRUE(fs::exists(timings)) << "the load-step timings were not written";
    const std::string settings = testsupport::readFile(game().settings() / "current_user.reg");
    EXPECT_NE(settings.find("[SOFTWARE\\Orvane\\Velmora 2\\global variables]\n\"variables\"=\""), std::string::npos)
        << settings;
    EXPECT_FALSE(fs::exists(game().root() / "crash.log")) << testsupport::readFile(game().root() / "crash.log");
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, X11Leaving,
    ::testing::Values(LeaveCase{"StartUpClosed", Place::startUp, Way::windowClose},
                      LeaveCase{"MainMenuClosed", Place::mainMenu, Way::windowClose},
                      LeaveCase{"MainMenuTerminated", Place::mainMenu, Way::terminated},
                      LeaveCase{"MainMenuAltF4", Place::mainMenu, Way::altF4},
                      LeaveCase{"QuickBattleClosed", Place::quickBattle, Way::windowClose},
                      LeaveCase{"QuickBattleAltF4", Place::quickBattle, Way::altF4},
                      LeaveCase{"RealmMapClosed", Place::realmMap, Way::windowClose},
                      LeaveCase{"RealmMapAltF4", Place::realmMap, Way::altF4}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace

namespace
{
// How many pixels of the grab's square (screen pixels) are near white.
int whitePixels(const XServer& server, const Pixels& p, int x, int y, int size)
{
    int count = 0;
    for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx)
            if (x + dx < server.width() && y + dy < server.height() &&
                near(p[std::size_t(y + dy) * server.width() + std::size_t(x + dx)], 0xF0, 0xF0, 0xF0, 0x20))
                ++count;
    return count;
}

// A cursor image with any pixel that is not wholly transparent.
bool visible(const Pixels& cursor)
{
    return std::any_of(cursor.begin(), cursor.end(), [](std::uint32_t argb) { return (argb >> 24) != 0; });
}

// Over the menu the game draws its own cursor, with no X cursor beside it; in a battle the X
// cursor is the game's image, not the server's.
TEST_F(X11Session, ThePlayerSeesTheGamesCursor)
{
    ASSERT_TRUE(startServer());
    int defaultWidth = 0, defaultHeight = 0;
    const Pixels defaultCursor = server_.cursorImage(&defaultWidth, &defaultHeight);
    if (defaultCursor.empty())
        GTEST_SKIP() << "the X server does not tell its cursor (no XFixes)";
    ASSERT_TRUE(startToMainMenu());
    // On a button's face, away from its caption.
    const int x = game().frame().screenX(212), y = game().frame().screenY(176);
    server_.move(x, y);
    EXPECT_TRUE(waitFor("menu-cursor", stepBound, [&](const Pixels& p) { return whitePixels(server_, p, x, y, 16) >= 12; }))
        << "no cursor drawn at the pointer";
    int width = 0, height = 0;
    const Pixels menuCursor = server_.cursorImage(&width, &height);
    EXPECT_FALSE(visible(menuCursor)) << "an X cursor of " << width << " x " << height << " beside the game's";

    ASSERT_TRUE(toQuickBattle());
    server_.move(game().frame().screenX(320), game().frame().screenY(300));
    Pixels battleCursor;
    const auto end = std::chrono::steady_clock::now() + stepBound;
    do
    {
        battleCursor = server_.cursorImage(&width, &height);
        if (visible(battleCursor) && battleCursor != defaultCursor)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    EXPECT_TRUE(visible(battleCursor)) << "no cursor over the battle";
    EXPECT_NE(battleCursor, defaultCursor) << "the server's own cursor over the battle";
    server_.askToClose(game().window());
    int status = 0;
    EXPECT_TRUE(game().waitForExit(startBound, &status));
}

// A rectangle of the screen and its pixels in a grab.
struct Area
{
    int x, y, width, height;
};

Pixels pixelsOf(const XServer& server, const Pixels& screen, Area area)
{
    Pixels pixels;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            pixels.push_back(screen[std::size_t(y) * std::size_t(server.width()) + std::size_t(x)]);
    return pixels;
}

// The largest difference of one channel.
int distance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return largest;
}

// The share of the pixels within the tolerance of the same pixel in the other picture.
double shareAlike(const Pixels& pixels, const Pixels& other, int tolerance)
{
    std::size_t alike = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        alike += distance(pixels[i], other[i]) <= tolerance ? 1 : 0;
    return pixels.empty() ? 0.0 : double(alike) / double(pixels.size());
}

std::size_t countNear(const Pixels& pixels, std::uint32_t rgb, int tolerance)
{
    return std::size_t(
        std::count_if(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return distance(p, rgb) <= tolerance; }));
}

// Of the colours whose channels are 0, 0x80 or 0xFF, the one farthest from every pixel; that
// distance into *pDistance.
std::uint32_t farthestColour(const Pixels& pixels, int* pDistance)
{
    std::uint32_t best = 0;
    *pDistance = -1;
    for (std::uint32_t r : {0u, 0x80u, 0xFFu})
        for (std::uint32_t g : {0u, 0x80u, 0xFFu})
            for (std::uint32_t b : {0u, 0x80u, 0xFFu})
            {
                const std::uint32_t candidate = r << 16 | g << 8 | b;
                int nearest = 256;
                for (std::uint32_t p : pixels)
                    nearest = std::min(nearest, distance(p, candidate));
                if (nearest > *pDistance)
                {
                    *pDistance = nearest;
                    best = candidate;
                }
            }
    return best;
}

// Another program's window takes the focus over the menu and then over a battle, and goes: the
// game keeps its picture meanwhile, and once the focus is back it draws again where that window
// was. The window's colour is one that the covered area does not show, whatever the battle's sky
// or camera, and the whole area is compared before, during and after.
TEST_F(X11Session, DrawsAgainWhenTheFocusComesBack)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(startToMainMenu());
    const Area covered{0, 0, 200, 150};
    // The rest of the screen's top: the game's picture beside the other window.
    const Area beside{200, 0, server_.width() - 200, 150};
    for (const char* place : {"menu", "battle"})
    {
        SCOPED_TRACE(place);
        if (std::string(place) == "battle")
        {
            ASSERT_TRUE(toQuickBattle());
        }
        // Once the picture holds still (a screen may still be settling as it first shows).
        Pixels last = pixelsOf(server_, pixels_, covered);
        ASSERT_TRUE(waitFor(std::string(place) + "-before", stepBound, [&](const Pixels& p) {
            Pixels now = pixelsOf(server_, p, covered);
            const bool still = shareAlike(now, last, 8) >= 0.98;
            last = std::move(now);
            return still;
        })) << "the picture under the other window's place does not hold still";
        const Pixels before = last;
        const Pixels besideBefore = pixelsOf(server_, pixels_, beside);
        int margin = 0;
        const std::uint32_t colour = farthestColour(before, &margin);
        ASSERT_GE(margin, 64) << "no colour far from the whole area";

        const Window other = server_.raiseOtherWindow(covered.width, covered.height, colour);
        ASSERT_NE(other, 0u);
        EXPECT_EQ(server_.focused(), other);
        EXPECT_TRUE(waitFor(std::string(place) + "-unfocused", stepBound, [&](const Pixels& p) {
            return countNear(pixelsOf(server_, p, covered), colour, 2) == before.size() &&
                   shareAlike(pixelsOf(server_, p, beside), besideBefore, 16) >= 0.9;
        })) << "the other window (" << std::hex << colour << ") does not show over the game, or the game's "
            << "picture beside it went";
        XDestroyWindow(server_.display(), other);
        XSync(server_.display(), False);

        server_.focus(game().window());
        EXPECT_TRUE(waitFor(std::string(place) + "-refocused", stepBound, [&](const Pixels& p) {
            const Pixels after = pixelsOf(server_, p, covered);
            return countNear(after, colour, 2) == 0 && shareAlike(after, before, 16) >= 0.9;
        })) << "not drawn again where the other window was: "
            << countNear(pixelsOf(server_, pixels_, covered), colour, 2) << " of its pixels stay, "
            << shareAlike(pixelsOf(server_, pixels_, covered), before, 16) << " of the area as before";
    }
    server_.askToClose(game().window());
    int status = 0;
    EXPECT_TRUE(game().waitForExit(startBound, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The size of the frame in the screenshot F12 takes (the last one written); 0 by 0 without one.
void screenshotSize(int count, int* pWidth, int* pHeight)
{
    *pWidth = *pHeight = 0;
    char name[40];
    std::snprintf(name, sizeof name, "vl2_ScreenShot%04d.tga", count - 1);
    const std::string tga = testsupport::readFile(testsupport::testRoot() / "data" / "screenshots" / name);
    if (tga.size() < 18)
        return;
    *pWidth = std::uint8_t(tga[12]) | std::uint8_t(tga[13]) << 8;
    *pHeight = std::uint8_t(tga[14]) | std::uint8_t(tga[15]) << 8;
}

// The screen options' resolution: chosen and accepted, written to the settings, and at the next
// start the frame the game draws (as F12 takes it), still scaled to the desktop with its shape kept.
TEST_F(X11Session, TheScreenResolutionChosenInTheOptionsDrawsTheNextStart)
{
    ASSERT_TRUE(startServer(1280, 720));
    ASSERT_TRUE(startToMainMenu());
    int screenshots = 0;
    const auto frameSize = [&](int* pWidth, int* pHeight) {
        server_.pressKey(XK_F12);
        ++screenshots;
        const auto end = std::chrono::steady_clock::now() + stepBound;
        do
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            screenshotSize(screenshots, pWidth, pHeight);
        } while (*pWidth == 0 && std::chrono::steady_clock::now() < end);
    };
    int width = 0, height = 0;
    frameSize(&width, &height);
    EXPECT_EQ(width, 800) << "the options' default resolution";
    EXPECT_EQ(height, 600);

    ASSERT_TRUE(clickUntil(options, "options", [this](const Pixels& p) { return showsOptions(game(), p); }));
    game().click(resolution1024.x, resolution1024.y);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    snap("resolution-chosen");
    // The options say that the change waits for the next start.
    ASSERT_TRUE(clickUntil(optionsOk, "next-start-message",
                           [this](const Pixels& p) { return near(game().at(p, 187, 250), 33, 36, 57, 8); }));
    ASSERT_TRUE(clickUntil(messageOk, "options-accepted", [this](const Pixels& p) { return showsMainMenu(game(), p); }));
    const std::string settings = testsupport::readFile(game().settings() / "current_user.reg");
    EXPECT_NE(settings.find("\"screen width\"=dword:00000400\n\"screen height\"=dword:00000300\n"), std::string::npos)
        << settings;
    frameSize(&width, &height);
    EXPECT_EQ(width, 800) << "the resolution changed before the next start";

    server_.pressKey(XK_F4, true);
    int status = 0;
    ASSERT_TRUE(game().waitForExit(startBound, &status));
    ASSERT_TRUE(startToMainMenu());
    frameSize(&width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(game().frame().x, 160) << "the frame's shape";
    EXPECT_EQ(pixels_[std::size_t(360) * 1280 + 80], 0u) << "the bar beside the frame";
    EXPECT_TRUE(near(game().at(pixels_, 28, 56), 8, 12, 41, 8)) << "the night sky, " << std::hex << game().at(pixels_, 28, 56);
    server_.askToClose(game().window());
    EXPECT_TRUE(game().waitForExit(startBound, &status));
}
} // namespace
