// The keys that work on every screen, pressed through the window: screenshots, the statistics
// cycle with its pictures, the statistics level and the target rate, the unused commands, the
// camera keys; the game input event manager's answers to each key; and the frame dumps.

#include "game/screens/core/framedumper.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/inputeventmanager.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "base/tests/recordingreporter.hpp"

#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"

#include "base/progressreporter.hpp"
#include "devices/keyevent.hpp"
#include "devices/time.hpp"
#include "gui/manager.hpp"
#include "gui/translatormanager.hpp"
#include "maths/transform3d.hpp"
#include "render/device.hpp"
#include "render/statistics.hpp"
#include "world/subject.hpp"
#include "world/transformtarget.hpp"
#include "libdev/render/tests/readback.hpp"

#include "platform/system/userfolders.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using screentest::ScreenApp;

namespace
{
fs::path screenshots()
{
    return platform::system::dataFolder() / "screenshots";
}

// The sorted names in the screenshots folder.
std::vector<std::string> pictures()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(screenshots()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Width and height of a TGA file's header; 0 and 0 when it has none.
std::pair<int, int> tgaSize(const fs::path& path)
{
    // 18 bytes is the length of a TGA header, so a shorter file is reported as 0 by 0 instead of
    // being read past its end.
    const std::string bytes = testsupport::readFile(path);
    if (bytes.size() < 18)
        return {0, 0};
    const auto u16 = [&](std::size_t at) {
        // The low byte comes first: 0x80 then 0x02 gives 0x80 | 0x02 << 8 = 640. The casts to
        // unsigned char keep a byte of 0x80 or more from turning negative and setting all the
        // higher bits.
        return int(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    return {u16(12), u16(14)};
}

// Yellow pixels (the statistics' colour) in a rectangle of the current frame.
int yellow(const rentest::Frame& frame, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1)
{
    // Red and green must both exceed 150 and blue stay under 80, which leaves room for blended
    // edges but excludes white and grey. The right and bottom limits are outside the rectangle, so
    // 319 to 321 by 0 to 14 holds 2 x 14 = 28 pixels.
    return frame.count(x0, y0, x1, y1, [](std::uint32_t p) {
        return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) > 150 && (p & 0xFF) < 80;
    });
}

// The played GUI sounds, as reported while there is no sound manager.
int soundsPlayed(const RecordingReporter& reporter)
{
    // Counts the reports that mention an attempt to play, so the reporter must already be the
    // current one when the keys are pressed.
    return int(std::count_if(reporter.texts.begin(), reporter.texts.end(),
                             [](const std::string& text) { return text.find("Attempting to play") != std::string::npos; }));
}

// Gives a camera control something to move that never moves: writes are dropped and both reads
// hand back a default transform.
class StillTarget : public W4dTransformTarget
{
public:
    void updateGlobalTransform(const MexTransform3d&) override {}
    void orientation(const MexTransform3d&) override {}
    void globalTransform(const MexTransform3d&) override {}
    void globalTransform(MexTransform3d* pTransform) const override { *pTransform = MexTransform3d(); }
    void localTransform(const MexTransform3d&) override {}
    void localTransform(MexTransform3d* pTransform) const override { *pTransform = MexTransform3d(); }
};

// A camera control whose command for the digit keys 1 to 9 is the digit.
class DigitControl : public VLLogCameraMotionControl
{
public:
    DigitControl() : VLLogCameraMotionControl(new StillTarget(), &DevTime::instance()) {}
    void update() override {}
    std::int32_t processKeyEvent(const DevKeyEvent& event) override
    {
        // Scan codes 2 to 10 are the digit keys 1 to 9.
        const std::int32_t code = event.scanCode();
        // The conditional takes the whole && chain as its test, so the result is the digit for a
        // press in range and 0 for anything else. Scan code 3 gives 2, scan code 11 gives 0, and
        // releasing a digit key gives 0 too.
        return event.action() == DevButtonEvent::PRESS && code >= 2 && code <= 10 ? code - 1 : 0;
    }
};

// The manager's hooks, asked directly.
class OpenHooks : public VLGuiInputEventManager
{
public:
    using VLGuiInputEventManager::unhandledCharEvent;
    using VLGuiInputEventManager::unhandledKeyEvent;
};
} // namespace

TEST(VLGuiGlobalKeys, PressedThroughTheWindowTheyTakeScreenshotsAndCycleTheStatistics)
{
    // The parent process just starts a child that runs this same test and reports its result. The
    // child skips this branch and does the work, so the singletons and the device it creates do
    // not reach the other tests of the program.
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiGlobalKeys.*"));
        return;
    }
    screentest::useDemoGameRoot();
    RecordingReporter reporter;
    setCurrentProgressReporter(&reporter);
    ScreenApp app;
    app.body = [&](ScreenApp& a) {
        VLGuiStartupContext startup;
        VLGuiManager& manager = VLGuiManager::instance();
        manager.setRenderEnabled(true);
        RenDevice* pDevice = manager.renderDevice();
        // ASSERT_NE returns void and cannot stand in a lambda that returns bool, so the
        // expectation is followed by a return of its own.
        EXPECT_NE(pDevice, nullptr);
        if (!pDevice)
            return false;
        RenStatistics& statistics = *pDevice->statistics();
        const screentest::BlankScene scene;
        // The dialog scaffolds show the diagnostics every frame.
        screentest::FrameResponder diagnostics([&] { manager.showDiagnostics(); });
        // With a sound named for unhandled keys, a key that nobody took would leave a report.
        // Without the name, the zero counts of soundsPlayed below would prove nothing.
        GuiManager::instance().inputEventManager()->setUnhandledKeySound("key_sound");
        // The preload makes the folder.
        fs::create_directories(screenshots());

        // F12: the first free number, from 0000 on.
        for (int i = 0; i < 3; ++i)
        {
            // The picture is looked for only after a frame has followed the tap, here and for the
            // other keys.
            a.tap(SDL_SCANCODE_F12);
            a.frame();
        }
        EXPECT_EQ(pictures(), (std::vector<std::string>{"vl2_ScreenShot0000.tga", "vl2_ScreenShot0001.tga",
                                                        "vl2_ScreenShot0002.tga"}));
        EXPECT_EQ(tgaSize(screenshots() / "vl2_ScreenShot0002.tga"), std::make_pair(640, 480));
        // Leaves 0000 and 0002, so that the first free number (0001) differs from the one after
        // the highest (0003).
        fs::remove(screenshots() / "vl2_ScreenShot0001.tga");
        a.tap(SDL_SCANCODE_F12);
        a.frame();
        EXPECT_TRUE(fs::exists(screenshots() / "vl2_ScreenShot0001.tga")) << "the gap is filled";
        EXPECT_EQ(pictures().size(), 3u);

        // F11: the statistics text (after a sample), then the time bars, then neither.
        const auto framesFor = [&](double seconds) {
            // Waits by the game's clock, since the time a number of frames takes depends on the
            // machine. The limit of 10000 frames ends the wait if the clock stands still.
            const double start = DevTime::instance().time();
            for (int i = 0; i < 10000 && DevTime::instance().time() - start < seconds; ++i)
                a.frame();
        };
        a.tap(SDL_SCANCODE_F11);
        framesFor(0.4);
        EXPECT_TRUE(manager.statisticsShown());
        EXPECT_TRUE(statistics.isShown());
        EXPECT_NE(std::string(statistics.text().c_str()).find("Frame rate="), std::string::npos);
        rentest::Frame picture = rentest::readBack();
        screentest::writePicture("statistics_text");
        EXPECT_GT(yellow(picture, 0, 0, 320, 16), 50) << "the statistics' first line";
        EXPECT_GT(yellow(picture, 0, 40, 320, 120), 100) << "the diagnostics lines below it";

        a.tap(SDL_SCANCODE_F11);
        a.frames(2);
        EXPECT_FALSE(manager.statisticsShown());
        EXPECT_FALSE(statistics.isShown());
        EXPECT_TRUE(statistics.timeBarsOn());
        picture = rentest::readBack();
        screentest::writePicture("statistics_time_bars");
        // All the pixels of columns 319 and 320 in the top 14 rows must be yellow, 2 x 14 = 28.
        // The mark thus stands in the middle of the 640 pixel width.
        EXPECT_EQ(yellow(picture, 319, 0, 321, 14), 28) << "the mark at the target rate, 30 Hz";
        // Looks at column 0 alone, rows 2 to 5, which makes 4 pixels. The bar's length depends on
        // how long the cycle took, so its far end cannot be tested for a fixed value.
        EXPECT_EQ(yellow(picture, 0, 2, 1, 6), 4) << "the cycle time";
        EXPECT_EQ(yellow(picture, 0, 14, 640, 480), 0) << "no text";

        a.tap(SDL_SCANCODE_F11);
        a.frame();
        EXPECT_FALSE(statistics.timeBarsOn());
        EXPECT_FALSE(manager.statisticsShown());
        picture = rentest::readBack();
        screentest::writePicture("statistics_off");
        EXPECT_EQ(yellow(picture, 0, 0, 640, 480), 0);

        // F10 the level, keypad plus and minus the target rate.
        a.tap(SDL_SCANCODE_F10);
        // One plus takes the target from 30 Hz to 60. The two minuses below bring it to 15, below
        // where it began, so they do more than undo the plus.
        a.tap(SDL_SCANCODE_KP_PLUS);
        a.frame();
        EXPECT_EQ(statistics.displayLevel(), 1);
        EXPECT_DOUBLE_EQ(statistics.targetRate(), 60.0);
        a.tap(SDL_SCANCODE_KP_MINUS);
        a.tap(SDL_SCANCODE_KP_MINUS);
        a.frame();
        EXPECT_DOUBLE_EQ(statistics.targetRate(), 15.0);
        // The level is 1 here, so five taps run through 2, 3, 4, 5 and back to 0. They are all
        // made before a single frame, which must still count them one by one.
        for (int i = 0; i < 5; ++i)
            a.tap(SDL_SCANCODE_F10);
        a.frame();
        EXPECT_EQ(statistics.displayLevel(), 0) << "from 5 back to 0";

        // F9 and F8 do nothing, and no global key made a key sound.
        a.tap(SDL_SCANCODE_F9);
        a.tap(SDL_SCANCODE_F8);
        a.frame();
        // Checks again what the earlier keys changed: three pictures, both displays off, level 0
        // and 15 Hz. A command wrongly tied to F8 or F9 would disturb one of these.
        EXPECT_EQ(pictures().size(), 3u);
        EXPECT_FALSE(manager.statisticsShown());
        EXPECT_FALSE(statistics.timeBarsOn());
        EXPECT_EQ(statistics.displayLevel(), 0);
        EXPECT_DOUBLE_EQ(statistics.targetRate(), 15.0);
        EXPECT_EQ(soundsPlayed(reporter), 0);

        // Camera keys: command 2 keeps the cameras following their actor, command 1 stops it.
        DigitControl control;
        control.activate();
        W4dSubject actor;
        VLLogCameras::instance().follow(&actor);
        a.tap(SDL_SCANCODE_2);
        a.frame();
        EXPECT_TRUE(VLLogCameras::instance().isFollowing(&actor));
        // Command 1 comes last, as it ends the following that command 2 is tested on. It also
        // means that the cameras have let go of the local actor before it is destroyed.
        a.tap(SDL_SCANCODE_1);
        a.frame();
        EXPECT_FALSE(VLLogCameras::instance().isFollowingActor());
        EXPECT_EQ(soundsPlayed(reporter), 0);
        control.deactivate();
        return false;
    };
    EXPECT_EQ(app.run(), 0);
    // The reporter is a local of this test, so it is detached before it goes out of scope.
    clearCurrentProgressReporter();
}

// Calls the hooks directly, with no window and no frames, and so runs without a child process.
TEST(VLGuiInputEventManager, TakesTheGlobalCommandsAndTheCameraKeysSilentlyAndNeverACharacter)
{
    screentest::useDemoGameRoot();
    setTranslatorFileName("vl2.tra");
    auto* pHooks = new OpenHooks();
    EXPECT_EQ(GuiManager::instance().inputEventManager(), pHooks) << "installed in the GuiManager, which owns it";
    const auto press = [](std::int32_t code) { return DevKeyEvent(code, DevButtonEvent::PRESS, true); };
    struct Case
    {
        const char* what;
        DevKeyEvent event;
        bool taken;
    };
    // The codes are keyboard scan codes. The last three cases must be refused: a release, a key
    // without a command, and a digit key while no camera control is active.
    const Case cases[] = {
        {"F11, statistics", press(87), true},
        {"F12, screenshot", press(88), true},
        {"F10, level", press(68), true},
        {"keypad plus", press(78), true},
        {"keypad minus", press(74), true},
        {"F9, unused", press(67), true},
        {"F8, unused", press(66), true},
        {"F12 released", DevKeyEvent(88, DevButtonEvent::RELEASE, true), false},
        {"A, no global command", press(30), false},
        {"digit 5 without a camera control", press(6), false},
    };
    for (const Case& c : cases)
    {
        // Starts as true so that a false afterwards shows that the hook wrote it. Silence is
        // expected for refused keys as well as for taken ones.
        bool sound = true;
        EXPECT_EQ(pHooks->unhandledKeyEvent(c.event, sound), c.taken) << c.what;
        EXPECT_FALSE(sound) << c.what;
    }
    // Activated after the table has run, since its last case needs a digit key pressed with no
    // camera control.
    DigitControl control;
    control.activate();
    // Scan codes 2 and 10 are the ends of the digit range and give commands 1 and 9.
    for (const std::int32_t digitKey : {2, 3, 4, 9, 10})
    {
        bool sound = true;
        EXPECT_TRUE(pHooks->unhandledKeyEvent(press(digitKey), sound)) << "camera command " << digitKey - 1;
        EXPECT_FALSE(sound);
    }
    // A letter, a space and the carriage return (13) stand for printable and control characters.
    for (const std::int32_t character : {std::int32_t('a'), std::int32_t(' '), std::int32_t(13)})
    {
        bool sound = true;
        EXPECT_FALSE(pHooks->unhandledCharEvent(DevCharEvent(character), sound)) << character;
        EXPECT_FALSE(sound);
    }
}

// The series letter lives in the dumper's singleton and the steps below build on one another, from
// series A to Z. The child process guarantees the fresh start at A0001.
TEST(VLGuiFrameDumper, DumpsEveryFrameFromHomeWithShiftCtrlAltUntilEndOneSeriesALetter)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiFrameDumper.*"));
        return;
    }
    screentest::useDemoGameRoot();
    ScreenApp app;
    app.body = [&](ScreenApp& a) {
        VLGuiStartupContext startup;
        VLGuiManager::instance().setRenderEnabled(true);
        fs::create_directories(screenshots());
        VLGuiFrameDumper& dumper = VLGuiFrameDumper::instance();
        EXPECT_EQ(dumper.fileName(), "vl2A0001.tga");
        // Presses the three modifiers and Home when down is true and lets them go when it is
        // false. Neither has an effect on the dumper until a frame runs.
        const auto start = [&](bool down) {
            for (const SDL_Scancode key : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_HOME})
                a.key(key, down);
        };
        // The keys are read as they are held during the frame.
        const auto frameWithEnd = [&] {
            // End is down for exactly one frame. It is released after that frame, so the next
            // start does not find it still held.
            a.key(SDL_SCANCODE_END, true);
            a.frame();
            a.key(SDL_SCANCODE_END, false);
        };

        // Home alone, or with two of the three, starts nothing.
        a.key(SDL_SCANCODE_LSHIFT, true);
        // Uses the right Ctrl and Alt keys where the start lambda uses the left ones, so both
        // sides get tested.
        a.key(SDL_SCANCODE_RCTRL, true);
        a.key(SDL_SCANCODE_HOME, true);
        a.frame();
        EXPECT_FALSE(dumper.isDumping());
        a.key(SDL_SCANCODE_RALT, true);
        a.frame();
        EXPECT_TRUE(dumper.isDumping()) << "either Ctrl and either Alt";
        for (const SDL_Scancode key : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_RALT, SDL_SCANCODE_HOME})
            a.key(key, false);
        // The frame that started the dump has already written picture 0001, so two more make 0002
        // and 0003.
        a.frames(2);
        EXPECT_EQ(pictures(), (std::vector<std::string>{"vl2A0001.tga", "vl2A0002.tga", "vl2A0003.tga"}));
        EXPECT_EQ(tgaSize(screenshots() / "vl2A0003.tga"), std::make_pair(640, 480));

        // End held over several frames stops once.
        a.key(SDL_SCANCODE_END, true);
        // The first of these frames stops the dump without writing a picture, so the count stays
        // at 3. The other two find End still held and must not move the letter past B.
        a.frames(3);
        a.key(SDL_SCANCODE_END, false);
        a.frame();
        EXPECT_FALSE(dumper.isDumping());
        EXPECT_EQ(dumper.seriesLetter(), 'B');
        EXPECT_EQ(pictures().size(), 3u);

        start(true);
        a.frame();
        start(false);
        a.frame();
        // Series B gets one picture from its starting frame and one from the next. The frame with
        // End adds none, so the next name is C0001.
        frameWithEnd();
        EXPECT_TRUE(fs::exists(screenshots() / "vl2B0001.tga"));
        EXPECT_TRUE(fs::exists(screenshots() / "vl2B0002.tga"));
        EXPECT_EQ(dumper.fileName(), "vl2C0001.tga");

        // Up to 'Z', which later series reuse.
        for (int series = 0; series < 24; ++series)
        {
            start(true);
            a.frame();
            // Home and the modifiers are up before End is pressed, so the stopping frame does not
            // see both combinations at once. Such a series holds a single picture.
            start(false);
            frameWithEnd();
        }
        EXPECT_TRUE(fs::exists(screenshots() / "vl2Y0001.tga"));
        EXPECT_EQ(dumper.seriesLetter(), 'Z');
        // Two more series in Z. If the numbering went on instead of starting again at 0001, Z0002
        // would appear.
        for (int series = 0; series < 2; ++series)
        {
            start(true);
            a.frame();
            start(false);
            frameWithEnd();
            EXPECT_EQ(dumper.seriesLetter(), 'Z');
        }
        EXPECT_TRUE(fs::exists(screenshots() / "vl2Z0001.tga"));
        EXPECT_FALSE(fs::exists(screenshots() / "vl2Z0002.tga")) << "the second Z series wrote over the first";
        return false;
    };
    EXPECT_EQ(app.run(), 0);
    // The number is padded to four digits, as in 0001, but a longer one such as 12345 is written
    // whole.
    EXPECT_EQ(VLGuiFrameDumper::fileName('C', 12345), "vl2C12345.tga");
}
