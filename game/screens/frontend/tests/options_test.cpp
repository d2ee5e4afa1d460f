// The option menus driven through the window from the main menu: the four tabs, their live
// controls, OK with and without the restart notice, Cancel and the cancel key, the record kept
// across tabs, and the settings file read back.

#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/optionsmenucontexts.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/optionstabs.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/valueslider.hpp"

#include "game/logic/scenario/options.hpp"

#include "libdev/base/tests/recordingreporter.hpp"
#include "music/player.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/registry/registry.hpp"
#include "render/device.hpp"
#include "render/imagebuffer.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "sound/device.hpp"
#include "sound/samplesource.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/particleemitter.hpp"
#include "world/soundmanager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
namespace ft = frontendtest;
namespace gfx = platform::gfx;

namespace
{
// Window positions of the dialog "Options_Menu" (tools/gui/options.py; window y runs down).
constexpr Spot TAB_SCREEN{50, 108}, TAB_SOUND{50, 124}, TAB_MODELS{50, 140}, TAB_GAME{50, 156};
// Centres of the buttons clicked below. NOTICE_OK belongs to the restart notice, which opens over
// the tab and has to be answered before the options close.
constexpr Spot OK{400, 440}, CANCEL{240, 440}, NOTICE_OK{320, 290}, RESET_BRIGHTNESS{440, 360};
// The entries of a list box whose frame's top edge is at the window row.
Spot entry(int x, int frameTop, int index)
{
    // Rows are 16 lines high and the first one's middle lies 13 below the frame's top: index 2 in
    // a list at 100 gives 100 + 13 + 32 = 145. The index counts visible rows from 0, so it names
    // an entry only while the list is not scrolled.
    return {x, frameTop + 13 + 16 * index};
}
// Frame tops to hand to entry(): the resolution list on the screen tab, the actor set list on the
// model tab, the particle list on the game tab and the true 3D list on the sound tab.
constexpr int RESOLUTION_TOP = 100, ACTOR_TOP = 98, PARTICLE_TOP = 328, TRUE3D_TOP = 222;
// The window rows of the game tab's sliders; each reset button is beside its slider, 12 lower.
constexpr int SPEED_ROW = 108, FOG_ROW = 190, LIGHTS_ROW = 272;
// The window rows of the sound tab's music and sound effects sliders.
constexpr int MUSIC_ROW = 300, SOUNDFX_ROW = 380;
// A point of a slider's trough (dialog x from 320 to 560 or, on the game tab, 220 to 460) for
// the value, where a click snaps the thumb.
Spot troughAt(int x0, int x1, int windowY, double minimum, double maximum, double value)
{
    // Maps the value linearly onto the trough and rounds to a whole pixel. Brightness 1500 in 500
    // to 2000 gives 320 + 240 * 1000 / 1500 = 480. A pixel there is worth 6.25 units, so a click
    // can miss the wanted value by about 3, which is why callers compare with a tolerance. The
    // range must not be empty, since its width is the divisor.
    return {int(std::lround(x0 + (x1 - x0) * (value - minimum) / (maximum - minimum))), windowY};
}
// The brightness picture's band of grey 128.
constexpr Spot MID_GREY{440, 230};

template <class Menu>
const Menu* shown(const Flow& flow)
{
    // Null when no menu context is on top or when its screen is of another class, so a null check
    // on the result also proves which tab is up. The pointer is to the live screen: fetch it again
    // after a tab change, because each tab has a screen of its own.
    const auto* pContext = dynamic_cast<const VLGuiMenuContext*>(flow.sequencer().context());
    return pContext ? dynamic_cast<const Menu*>(pContext->screen()) : nullptr;
}

void clickAndWait(ScreenApp& app, Spot spot)
{
    // The frames after the click let the menu handle it and redraw before the caller reads a value
    // or takes a picture.
    app.click(spot.x, spot.y);
    app.frames(3);
}

std::int64_t storedInteger(const char* pName)
{
    // Asks the registry object for the current user's value. storedOptions() reads the file
    // instead, so the two together show that a value is both set and written out.
    return SysRegistry::instance().queryIntegerValue("options", pName, SysRegistry::CURRENT_USER);
}

string storedText(const char* pName)
{
    return SysRegistry::instance().queryStringValue("options", pName, SysRegistry::CURRENT_USER);
}

// The section "options" of the settings file as it stands on disk.
std::string storedOptions()
{
    // Opened as binary so that the text compares byte for byte between two readings.
    std::ifstream in(platform::registry::hiveFile(platform::registry::Hive::currentUser), std::ios::binary);
    std::ostringstream file;
    file << in.rdbuf();
    const std::string text = file.str();
    const std::size_t start = text.find("\\Velmora 2\\options]");
    // The section runs from its heading to the next line that starts with a bracket. For the last
    // section the second find gives npos, and npos - start is still larger than what remains, so
    // substr takes everything to the end. A missing section gives an empty string.
    return start == std::string::npos ? std::string() : text.substr(start, text.find("\n[", start) - start);
}

// The frame as the display shows it, through the gamma ramp: a screen capture read back.
std::uint32_t capturedPixel(Spot spot)
{
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one. Each call writes capture.tga again, so the pixel comes from
    // the present frame.
    EXPECT_TRUE(RenDevice::current()->captureScreen(SysPathName("capture.tga")));
    RenImageBuffer image;
    EXPECT_TRUE(image.readFile("capture.tga"));
    return image.pixel(std::uint32_t(spot.x), std::uint32_t(spot.y));
}

// The main menu, then its Options button.
void openOptions(ScreenApp& app, Flow& flow, const std::string& tabContext)
{
    // tabContext is the tab that the navigator will open on, so the caller must have set it with
    // setTab() or know which tab was left last. An ASSERT that fails here ends only this function,
    // not the test; callers therefore check shown() for null afterwards.
    ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
    app.frames(2);
    app.click(ft::OPTIONS.x, ft::OPTIONS.y);
    ASSERT_TRUE(flow.runUntil(tabContext, 10));
    // Parks the pointer near the lower right corner, away from the controls the tests click, so
    // that it does not lie over one of them in the pictures.
    app.moveMouse(630, 470);
    app.frames(3);
}
} // namespace

// Follows one brightness value through the slider, the display, the options record and the
// settings file. OK is pressed on the sound tab on purpose: the value can then come only from the
// record shared by the tabs, not from a visible slider.
TEST(VLGuiOptionsMenu, BrightnessActsAtOnceIsKeptAcrossTabsAndStoredOnOkAndTheTabIsRemembered)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiScreenOptionsMenuContext");
        const VLGuiScreenOptionsMenu* pScreen = shown<VLGuiScreenOptionsMenu>(flow);
        ASSERT_NE(pScreen, nullptr);
        ASSERT_NE(pScreen->brightnessSlider(), nullptr) << "Mesa's device takes a gamma ramp";
        EXPECT_EQ(pScreen->brightnessSlider()->value(), 1000) << "the default of data/Options.dat";
        EXPECT_EQ(pScreen->resolutionList().selectedIndex(), 1u) << "800 x 600, the default";
        // The band of grey 128, as a texture of 16 bits keeps it; the display shows it unchanged.
        const std::uint32_t grey = screentest::picture("screen_tab").at(MID_GREY.x, MID_GREY.y);
        EXPECT_LE(ft::difference(grey, 0x808080), 4) << ft::rgb(grey);
        // Takes the untouched display as the reference: at 1000, which is gamma 1, the ramp maps
        // each level to itself.
        EXPECT_LE(ft::difference(capturedPixel(MID_GREY), grey), 1) << "gamma 1";

        clickAndWait(app, troughAt(320, 560, 280, 500, 2000, 1500));
        // The value the thumb really snapped to. Later checks use it instead of 1500, so they can
        // demand equality.
        const int brightness = pScreen->brightnessSlider()->value();
        EXPECT_NEAR(brightness, 1500, 4);
        const std::uint32_t shownGrey = capturedPixel(MID_GREY);
        for (const int shift : {0, 8, 16})
        {
            // The ramp raises a level to the power 1 / gamma, with gamma = brightness / 1000. Each
            // of the three colour bytes is worked out from its own undimmed level, as the band
            // need not be exactly 128 in all of them.
            const double expected = std::pow(ft::channel(grey, shift) / 255.0, 1000.0 / brightness) * 255;
            EXPECT_NEAR(ft::channel(shownGrey, shift), expected, 2) << ft::rgb(shownGrey) << " at once";
        }
        // The same rule with the nominal numbers: 128 / 255 = 0.502, to the power 2/3 about 0.632,
        // times 255 about 161.
        EXPECT_NEAR(ft::channel(shownGrey, 8), std::pow(128 / 255.0, 1 / 1.5) * 255, 2) << "about 161";
        screentest::picture("screen_tab_brightness_1500");
        // Reset: the default brightness on the display and on the slider; then 1500 again.
        clickAndWait(app, RESET_BRIGHTNESS);
        EXPECT_EQ(pScreen->brightnessSlider()->value(), 1000);
        EXPECT_LE(ft::difference(capturedPixel(MID_GREY), grey), 1);
        clickAndWait(app, troughAt(320, 560, 280, 500, 2000, 1500));
        // The same pixel gives the same value, so equality holds here without a tolerance.
        EXPECT_EQ(pScreen->brightnessSlider()->value(), brightness);

        clickAndWait(app, TAB_SOUND);
        ASSERT_TRUE(flow.runUntil("VLGuiSoundOptionsMenuContext", 10));
        app.frames(2);
        screentest::picture("sound_tab");
        // Back on the screen tab the slider shows the record's value, not the stored one.
        clickAndWait(app, TAB_SCREEN);
        ASSERT_TRUE(flow.runUntil("VLGuiScreenOptionsMenuContext", 10));
        // The first pointer belonged to the screen that the change of tab replaced.
        pScreen = shown<VLGuiScreenOptionsMenu>(flow);
        ASSERT_NE(pScreen, nullptr);
        EXPECT_EQ(pScreen->brightnessSlider()->value(), brightness);
        clickAndWait(app, TAB_SOUND);
        ASSERT_TRUE(flow.runUntil("VLGuiSoundOptionsMenuContext", 10));
        app.frames(2);
        clickAndWait(app, OK);
        // Brightness already acts, so OK goes straight back without the restart notice; with a
        // notice this wait would run out.
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10)) << "nothing for the next start changed";
        EXPECT_EQ(storedInteger("brightness (gamma x 1000)"), brightness) << "the record kept it";
        EXPECT_NE(storedOptions().find("\"brightness (gamma x 1000)\"=dword:"), std::string::npos);

        // No setTab() here: OK was pressed on the sound tab, and the options must come up on it
        // again.
        openOptions(app, flow, "VLGuiSoundOptionsMenuContext");
        // Each change of tab is a context of its own in the flow, so both visits to the screen and
        // sound tabs are listed, and the last entry is the reopened tab.
        const std::vector<std::string> expectedFlow{
            "VLGuiMainMenuContext",         "VLGuiScreenOptionsMenuContext", "VLGuiSoundOptionsMenuContext",
            "VLGuiScreenOptionsMenuContext", "VLGuiSoundOptionsMenuContext", "VLGuiMainMenuContext",
            "VLGuiSoundOptionsMenuContext"};
        EXPECT_EQ(flow.names, expectedFlow);
        // Contexts replace one another and never pile up, however often the tab changes.
        EXPECT_EQ(flow.deepestStack, 1u);
    });
}

// Checks the live sound settings against the objects that use them, the music player, the sound
// device and the fallback switch, first after each change and then after Cancel.
TEST(VLGuiOptionsMenu, TheVolumeSlidersActWhileTheyMoveAndCancelRestoresTheStoredVolumesWritingNothing)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiManager& manager = VLGuiManager::instance();
        manager.readProgressData();
        RecordingReporter reporter;
        // Has to come before the options open: the checks below read the volumes from the music
        // player and sound device that exist after it.
        manager.initSound(reporter);
        ASSERT_NE(manager.musicPlayer(), nullptr);
        ASSERT_TRUE(W4dSoundManager::exists());
        SndDevice& sound = W4dSoundManager::instance().device();
        VLGuiOptionsMenuNavigator::instance().setTab(VLGuiOptionsMenuNavigator::SOUND_TAB);
        // The settings as they stand before the options open.
        SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 2, SysRegistry::CURRENT_USER);
        // Snapshot taken before the menus run, compared with the file again after Cancel.
        const std::string stored = storedOptions();

        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiSoundOptionsMenuContext");
        const auto* pSound = shown<VLGuiSoundOptionsMenu>(flow);
        ASSERT_NE(pSound, nullptr);
        EXPECT_FALSE(pSound->musicSlider().isDisabled());
        // Sliders count in thousandths: 800 is the volume 0.8 and 1000 is full volume, the two
        // values Cancel has to bring back.
        EXPECT_EQ(pSound->musicSlider().value(), 800);
        EXPECT_EQ(pSound->soundFxSlider().value(), 1000);

        // Each volume is named by its caption, without the number.
        ASSERT_NE(pSound->musicSlider().caption(), nullptr);
        ASSERT_NE(pSound->soundFxSlider().caption(), nullptr);
        EXPECT_EQ(std::string(pSound->musicSlider().caption()->text().c_str()), "Music volume");
        EXPECT_EQ(std::string(pSound->soundFxSlider().caption()->text().c_str()), "Sound effects volume");

        clickAndWait(app, troughAt(320, 560, MUSIC_ROW, 0, 1000, 400));
        EXPECT_NEAR(pSound->musicSlider().value(), 400, 3);
        EXPECT_EQ(std::string(pSound->musicSlider().caption()->text().c_str()), "Music volume") << "moved";
        // Compared with the slider's own value, not with 0.4, since the click at x 416 may land a
        // few thousandths off 400.
        EXPECT_FLOAT_EQ(manager.musicPlayer()->musicVolume(), pSound->musicSlider().value() / 1000.0f) << "at once";
        clickAndWait(app, troughAt(320, 560, SOUNDFX_ROW, 0, 1000, 500));
        EXPECT_NEAR(pSound->soundFxSlider().value(), 500, 3);
        EXPECT_FLOAT_EQ(sound.masterVolume(), pSound->soundFxSlider().value() / 1000.0f);
        // True 3D sound on: no other kind of sample stands in.
        ASSERT_TRUE(sndFakePointFallback()) << "stored off";
        // Entry 1 is "on"; its row is 222 + 13 + 16 = 251. Turning it on switches the fallback
        // off, so the flag runs opposite to the list's index.
        clickAndWait(app, entry(398, TRUE3D_TOP, 1));
        EXPECT_EQ(pSound->true3dList().selectedIndex(), 1u);
        EXPECT_FALSE(sndFakePointFallback()) << "at once";
        screentest::picture("sound_tab_volumes_moved");

        clickAndWait(app, CANCEL);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        // The live values had moved to about 0.4 and 0.5, so these lines fail if Cancel only
        // closes the menu without applying the stored settings again.
        EXPECT_FLOAT_EQ(manager.musicPlayer()->musicVolume(), 0.8f) << "the stored volume";
        EXPECT_FLOAT_EQ(sound.masterVolume(), 1.0f);
        EXPECT_TRUE(sndFakePointFallback());
        EXPECT_EQ(storedOptions(), stored) << "Cancel writes nothing";
    });
}

TEST(VLGuiOptionsMenu, AClickOnEitherEndOfAVolumeTroughSetsThatEndsValue)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiManager& manager = VLGuiManager::instance();
        manager.readProgressData();
        RecordingReporter reporter;
        manager.initSound(reporter);
        VLGuiOptionsMenuNavigator::instance().setTab(VLGuiOptionsMenuNavigator::SOUND_TAB);
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiSoundOptionsMenuContext");
        const auto* pSound = shown<VLGuiSoundOptionsMenu>(flow);
        ASSERT_NE(pSound, nullptr);
        // From the middle, so that each end's click has to move the thumb.
        const struct
        {
            // Window x of a trough end and the exact value expected there. The third click repeats
            // the left end coming from the right one, so the thumb is also sent across the whole
            // trough in both directions.
            int x;
            int value;
        } ends[] = {{320, 0}, {560, 1000}, {320, 0}};
        clickAndWait(app, troughAt(320, 560, MUSIC_ROW, 0, 1000, 500));
        ASSERT_NEAR(pSound->musicSlider().value(), 500, 3);
        for (const auto& end : ends)
        {
            clickAndWait(app, {end.x, MUSIC_ROW});
            // Exact, unlike the clicks in mid-trough: an end has to give the limit itself, or
            // silence and full volume could not be reached by a click.
            EXPECT_EQ(pSound->musicSlider().value(), end.value) << "a click at x " << end.x;
        }
        clickAndWait(app, CANCEL);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
    });
}

TEST(VLGuiOptionsMenu, ChangesForTheNextStartShowTheNoticeBeforeTheyAreStored)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiOptionsMenuNavigator::instance().setTab(VLGuiOptionsMenuNavigator::SCREEN_TAB);
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiScreenOptionsMenuContext");
        // The third entry, clicked at row 145, is 1024 x 768, as the stored width and height show
        // further down.
        clickAndWait(app, entry(270, RESOLUTION_TOP, 2));
        EXPECT_EQ(shown<VLGuiScreenOptionsMenu>(flow)->resolutionList().selectedIndex(), 2u);
        clickAndWait(app, OK);
        // After OK the same tab must still be up with a notice over it and not be finished; only
        // the notice's own OK lets it return to the main menu.
        const auto* pScreen = shown<VLGuiScreenOptionsMenu>(flow);
        ASSERT_NE(pScreen, nullptr) << "the notice keeps the screen";
        ASSERT_NE(pScreen->notice(), nullptr);
        EXPECT_FALSE(pScreen->isFinished());
        screentest::picture("restart_notice");
        clickAndWait(app, NOTICE_OK);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        EXPECT_EQ(storedInteger("screen width"), 1024);
        EXPECT_EQ(storedInteger("screen height"), 768);

        // The model tab: a set's name is stored as text.
        openOptions(app, flow, "VLGuiScreenOptionsMenuContext");
        clickAndWait(app, TAB_MODELS);
        ASSERT_TRUE(flow.runUntil("VLGuiModelOptionsMenuContext", 10));
        app.frames(2);
        // Index 2 at row 98 + 13 + 32 = 143 is the set stored under the name "high".
        clickAndWait(app, entry(398, ACTOR_TOP, 2));
        screentest::picture("model_tab_high_actors");
        clickAndWait(app, OK);
        ASSERT_NE(shown<VLGuiModelOptionsMenu>(flow), nullptr);
        ASSERT_NE(shown<VLGuiModelOptionsMenu>(flow)->notice(), nullptr);
        clickAndWait(app, NOTICE_OK);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        EXPECT_EQ(std::string(storedText("actor model set").c_str()), "high");

        // OK with nothing changed leaves at once.
        openOptions(app, flow, "VLGuiModelOptionsMenuContext");
        clickAndWait(app, OK);
        // No click on a notice is made here, so the main menu can come back only if OK closed the
        // tab by itself.
        EXPECT_TRUE(flow.runUntil("VLGuiMainMenuContext", 2)) << "no notice";
    });
}

// Changes speed, fog and particle detail, rebuilds the tab from the record, then leaves with
// Escape. Speed and detail must return to their stored effect and the file must be unchanged.
TEST(VLGuiOptionsMenu, TheGameTabActsAtOnceAndTheCancelKeyUndoesIt)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiOptionsMenuNavigator::instance().setTab(VLGuiOptionsMenuNavigator::GAME_TAB);
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiGameOptionsMenuContext");
        const auto* pGame = shown<VLGuiGameOptionsMenu>(flow);
        ASSERT_NE(pGame, nullptr);
        screentest::picture("game_tab");
        SimTime& clock = SimManager::instance().simTime();
        const std::string stored = storedOptions();

        // Lands on x = 220 + 240 * 1750 / 3750 = 332. A pixel is worth about 15.6 units on this
        // wide range, hence the tolerance of 16 below.
        clickAndWait(app, troughAt(220, 460, SPEED_ROW, 250, 4000, 2000));
        EXPECT_NEAR(pGame->gameSpeedSlider().value(), 2000, 16);
        // The slider holds thousandths of normal speed, so 2000 runs the clock at twice the rate
        // and 1000 is the rate 1.0 expected after the cancel.
        EXPECT_DOUBLE_EQ(clock.rate(), pGame->gameSpeedSlider().value() / 1000.0) << "at once";
        // Without a scenario the fog of war's slider and reset move only the slider.
        clickAndWait(app, troughAt(220, 460, FOG_ROW, 50, 1000, 800));
        const int fog = pGame->fogSlider().value();
        EXPECT_NEAR(fog, 800, 4);
        clickAndWait(app, entry(398, PARTICLE_TOP, 0));
        EXPECT_EQ(W4dPhysicalParticleEmitter::detailLevel(), 0) << "low";
        screentest::picture("game_tab_changed");

        // Another press of the tab shown rebuilds it with the record's values.
        clickAndWait(app, TAB_GAME);
        // Fetched again because the press replaces the screen, even though the new one is of the
        // same class.
        pGame = shown<VLGuiGameOptionsMenu>(flow);
        ASSERT_NE(pGame, nullptr);
        EXPECT_FALSE(pGame->isFinished()) << "the tab left with exit code 2 and built again";
        EXPECT_EQ(pGame->fogSlider().value(), fog);
        EXPECT_EQ(pGame->particleList().selectedIndex(), 0u);
        clickAndWait(app, {560, FOG_ROW + 12});
        EXPECT_EQ(pGame->fogSlider().value(), 250) << "the reset: the default";

        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10)) << "the cancel key";
        EXPECT_DOUBLE_EQ(clock.rate(), 1.0) << "the stored speed again";
        // Back from 0, set by the list's first entry, to the stored level.
        EXPECT_EQ(W4dPhysicalParticleEmitter::detailLevel(), 2);
        EXPECT_EQ(storedOptions(), stored) << "Cancel stored nothing";
    });
}

TEST(VLGuiOptionsMenu, ADeviceWithoutGammaShowsWhyAndFewerLightsBoundTheLightsSlider)
{
    // The device made at start-up: no gamma ramp, four lights.
    gfx::Faults::instance().setCapsOverride([](gfx::Caps& caps) {
        // Set before runScreen, since the device reads its capabilities when it is made. Only the
        // gamma bit is cleared and the other bits stay as they are.
        caps.caps2 &= ~gfx::caps2::fullScreenGamma;
        caps.maxActiveLights = 4;
    });
    screentest::runScreen([](ScreenApp& app) {
        ASSERT_FALSE(VLGuiOptionsMenuNavigator::supportsGamma());
        VLGuiOptionsMenuNavigator::instance().setTab(VLGuiOptionsMenuNavigator::SCREEN_TAB);
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiScreenOptionsMenuContext");
        const auto* pScreen = shown<VLGuiScreenOptionsMenu>(flow);
        ASSERT_NE(pScreen, nullptr);
        // Without a gamma ramp neither the slider nor its reset button is built, so code that uses
        // them has to test for null.
        EXPECT_EQ(pScreen->brightnessSlider(), nullptr);
        EXPECT_EQ(pScreen->resetButton(), nullptr);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("screen_tab_without_gamma");
        // The white texts stand clear of the backdrop's pale sun, on which they would not read.
        const auto white = [](std::uint32_t p) { return (p & 0xFF) > 220 && (p >> 8 & 0xFF) > 220; };
        // Counts pixels whose two lowest colour bytes are both above 220, first where the texts
        // stand and then over the sun, where there must be none.
        EXPECT_GT(frame.count(300, 150, 640, 230, white), 100) << "the two texts";
        EXPECT_EQ(frame.count(250, 225, 370, 300, white), 0) << "no white over the sun";

        clickAndWait(app, TAB_GAME);
        ASSERT_TRUE(flow.runUntil("VLGuiGameOptionsMenuContext", 10));
        const auto* pGame = shown<VLGuiGameOptionsMenu>(flow);
        ASSERT_NE(pGame, nullptr);
        // The smaller of the stored value and the device's limit is shown: min(8, 4) = 4.
        EXPECT_EQ(pGame->lightsSlider().value(), 4) << "the stored 8, lowered to the device's limit";
        // The slider's far end is the device's limit.
        clickAndWait(app, {460, LIGHTS_ROW});
        EXPECT_EQ(pGame->lightsSlider().value(), 4);
        EXPECT_EQ(RenDevice::current()->maxLights(), 4u);
        // The range here is 0 to 4, so one light lies a quarter along the trough, at x = 220 + 60
        // = 280, and the click hits it exactly.
        clickAndWait(app, troughAt(220, 460, LIGHTS_ROW, 0, 4, 1));
        EXPECT_EQ(pGame->lightsSlider().value(), 1);
        EXPECT_EQ(RenDevice::current()->maxLights(), 1u) << "at once";
        clickAndWait(app, {560, LIGHTS_ROW + 12});
        // Reset obeys the same bound as opening the tab: it lowers the default to 4 and passes
        // that on to the device.
        EXPECT_EQ(pGame->lightsSlider().value(), 4) << "the reset: the default 8, lowered";
        EXPECT_EQ(RenDevice::current()->maxLights(), 4u);
        screentest::picture("game_tab_four_lights");

        // The record holds the present brightness, which no control changes here.
        const std::int32_t brightness = VLGuiOptionsMenuNavigator::presentValue(VLLogOptions::SCREEN_BRIGHTNESS);
        // Even without a slider the record must carry the brightness, because OK stores from the
        // record; a missing or zero entry would overwrite the user's setting.
        EXPECT_EQ(VLGuiOptionsMenuNavigator::instance().record().at(VLLogOptions::SCREEN_BRIGHTNESS), brightness);
        clickAndWait(app, OK);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        EXPECT_EQ(storedInteger("brightness (gamma x 1000)"), brightness) << "the brightness stays as stored";
        // OK stores the lowered number, not the 8 that stood before.
        EXPECT_EQ(storedInteger("maximum lights"), 4);
    });
}

TEST(VLGuiOptionsMenu, TheScreensDrawTheirModelsWithTheOtherModelSetHigh)
{
    screentest::runScreen([](ScreenApp& app) {
        // The value read at this start: the menus' model files are opened as their dialogs show.
        VLLogOptions::instance().setChoice(VLLogOptions::OTHER_MODEL_SET, 2);
        // Confirms that the choice is in force before any menu is made, as the flow below starts
        // building screens at once.
        ASSERT_EQ(VLLogOptions::instance().stringValue(VLLogOptions::OTHER_MODEL_SET), 2);
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiScreenOptionsMenuContext");
        const rentest::Frame frame = screentest::picture("screen_tab_other_models_high");
        // The backdrop's moon and the OK button's plate.
        EXPECT_GT(ft::brightness(frame.at(490, 100)), 400) << ft::rgb(frame.at(490, 100));
        // Compares a point on the OK button with one 30 rows below it; a plate that was not drawn
        // would leave both showing similar backdrop.
        EXPECT_GT(ft::difference(frame.at(360, 440), frame.at(360, 470)), 20) << "the OK plate";
    });
}

// Every slider of the tabs moves its thumb a visible step at each click of a nudge button.
TEST(VLGuiOptionsMenu, EachNudgeMovesItsSliderByAVisibleStep)
{
    screentest::runScreen([](ScreenApp& app) {
        RecordingReporter reporter;
        VLGuiManager::instance().initSound(reporter);
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow, "VLGuiScreenOptionsMenuContext");
        const auto* pScreen = shown<VLGuiScreenOptionsMenu>(flow);
        // The brightness slider can be null, on a device without gamma, so it is checked before it
        // is dereferenced below.
        ASSERT_TRUE(pScreen && pScreen->brightnessSlider());
        // The helper gets the live slider along with its dialog and control names; the thumb has
        // to move at least 3 pixels per click for the step to count as visible.
        EXPECT_GE(ft::nudgedPixels(app, *pScreen->brightnessSlider(), "Options_Menu", "Brightness_Slider"), 3.0);
        clickAndWait(app, TAB_SOUND);
        ASSERT_TRUE(flow.runUntil("VLGuiSoundOptionsMenuContext", 10));
        const auto* pSound = shown<VLGuiSoundOptionsMenu>(flow);
        ASSERT_NE(pSound, nullptr);
        EXPECT_GE(ft::nudgedPixels(app, pSound->musicSlider(), "Options_Menu", "Music_Volume_Slider"), 3.0);
        EXPECT_GE(ft::nudgedPixels(app, pSound->soundFxSlider(), "Options_Menu", "SoundFX_Volume_Slider"), 3.0);
        clickAndWait(app, TAB_GAME);
        ASSERT_TRUE(flow.runUntil("VLGuiGameOptionsMenuContext", 10));
        const auto* pGame = shown<VLGuiGameOptionsMenu>(flow);
        ASSERT_NE(pGame, nullptr);
        EXPECT_GE(ft::nudgedPixels(app, pGame->gameSpeedSlider(), "Options_Menu", "Game_Speed_Slider"), 3.0);
        EXPECT_GE(ft::nudgedPixels(app, pGame->fogSlider(), "Options_Menu", "FOW_Updating_Slider"), 3.0);
        EXPECT_GE(ft::nudgedPixels(app, pGame->lightsSlider(), "Options_Menu", "Max_Lights_Slider"), 3.0);
        // Leaves through Cancel, so the nudged values are not stored.
        clickAndWait(app, CANCEL);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
    });
}
