// The game GUI manager's start-up from the game options (gamma, light limit, particle detail) and
// its frame while the device is lost: the GUI, the music and the frame dump go on.

#include "game/screens/core/framedumper.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/impl/guimanagerimpl.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/tests/gameroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "devices/time.hpp"
#include "music/player.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "sound/device.hpp"
#include "sound/sound.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"
#include "world/particleemitter.hpp"

#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"
#include "platform/system/userfolders.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
namespace gfx = platform::gfx;
using screentest::ScreenApp;

namespace
{
// One row is one start-up in a child process: the stored options, the abilities the graphics layer
// reports and the values the device must end up with.
struct OptionsCase
{
    const char* what;
    // The smaller of this and the device's own limit wins: 16 against 8 gives 8, 16 against 4
    // gives 4, and 3 against 8 stays 3.
    std::uint32_t maximumLights;
    std::uint32_t deviceLights;
    // When false, the full-screen gamma bit is taken out of the caps, and the device has to stay
    // at 1.0 although 1200 is stored.
    bool gammaRamps;
    // Without its block in the table the option reads 0, which would black the screen out.
    bool brightnessInTable;
    std::uint32_t expectedLights;
    // The stored brightness divided by 1000, so 1200 gives 1.2. It is 1.0 where the ramps or the
    // option's block are missing.
    double expectedGamma;
};

const OptionsCase optionsCases[] = {
    {"more lights than the device has", 16, 8, true, true, 8, 1.2},
    {"a device of 4 lights", 16, 4, true, true, 4, 1.2},
    {"fewer lights than the device has", 3, 8, true, true, 3, 1.2},
    {"no gamma ramps", 3, 8, false, true, 3, 1.0},
    {"no brightness option", 3, 8, true, false, 3, 1.0},
};

// Time stands still until the test moves it, so the music player's time can be compared exactly.
class TestClock : public DevTime
{
public:
    double time() const override { return now; }
    // Begins away from zero, so that the 101.0 of the first step cannot be confused with a player
    // time that was left at zero.
    double now = 100.0;
};
} // namespace

// The parent starts one child for each row. The child first prepares the options table, the
// settings and the caps, and only then runs the start-up, which reads all three.
TEST(VLGuiManagerOptions, TheDeviceTakesTheGammaAndTheLightLimitOfTheOptions)
{
    if (!testsupport::inTestChild())
    {
        for (std::size_t i = 0; i < std::size(optionsCases); ++i)
        {
            setenv("VL2_OPTIONS_CASE", std::to_string(i).c_str(), 1);
            // The wildcard takes in the whole suite. A second test added to it would also run in
            // each of these children.
            EXPECT_TRUE(testsupport::passesInChild("VLGuiManagerOptions.*")) << optionsCases[i].what;
        }
        unsetenv("VL2_OPTIONS_CASE");
        return;
    }
    const OptionsCase& c = optionsCases[std::atoi(std::getenv("VL2_OPTIONS_CASE"))];
    SysMetaFile::setUseMetaFile(false);
    makeGameRootWithFogTexture();
    // The demo's table with room for 32 lights.
    std::string table = testsupport::readFile(testsupport::demoDir() / "data" / "Options.dat");
    // The second number is raised from 8 to 32 below. With the demo's own line, the table's limit
    // of 8 could hide whether the device's limit had been applied to the stored 16.
    const std::string lights = "0 IDS_OPT_MAXIMUM_LIGHTS 0 8 8";
    // Needed before the replacement, because std::string::replace throws when it is given npos as
    // its position.
    ASSERT_NE(table.find(lights), std::string::npos);
    table.replace(table.find(lights), lights.size(), "0 IDS_OPT_MAXIMUM_LIGHTS 0 32 8");
    // The block is matched whole, line breaks included, so that erasing it leaves the other
    // options intact. If the demo's table changes its layout, the assertion below stops every row,
    // also those that keep the block.
    const std::string brightness = "Option screenbrightness\n{\n0 IDS_OPT_BRIGHTNESS 500 2000 1000\n}\n";
    ASSERT_NE(table.find(brightness), std::string::npos);
    if (!c.brightnessInTable)
        table.erase(table.find(brightness), brightness.size());
    testsupport::writeFile("data/Options.dat", table);
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
    // The children share the settings: each sets every value it reads.
    registry.setIntegerValue("options", "brightness (gamma x 1000)", c.brightnessInTable ? 1200 : 0,
                             SysRegistry::CURRENT_USER);
    registry.setIntegerValue("options", "maximum lights", c.maximumLights, SysRegistry::CURRENT_USER);
    registry.setIntegerValue("options", "particle emissions", 1, SysRegistry::CURRENT_USER);
    // Installed before the application runs, so the caps are already changed when the device is
    // made. The row is captured by copy, and only the one gamma bit is cleared; the other caps
    // stay as reported.
    gfx::Faults::instance().setCapsOverride([c](gfx::Caps& caps) {
        caps.maxActiveLights = c.deviceLights;
        if (!c.gammaRamps)
            caps.caps2 &= ~gfx::caps2::fullScreenGamma;
    });
    ScreenApp app;
    // The body returns a bool, so the fatal ASSERT macros, which return without a value, do not
    // compile in it. Hence the EXPECT followed by an if around the uses of the pointer.
    app.body = [&](ScreenApp&) {
        VLGuiManager::instance().Startup();
        RenDevice* pDevice = VLGuiManager::instance().renderDevice();
        EXPECT_NE(pDevice, nullptr);
        if (pDevice)
        {
            EXPECT_EQ(pDevice->maxLights(), c.expectedLights);
            EXPECT_DOUBLE_EQ(pDevice->impl().gamma(), c.expectedGamma);
        }
        EXPECT_EQ(W4dPhysicalParticleEmitter::detailLevel(), 1);
        return false;
    };
    EXPECT_EQ(app.run(), 0);
    // The overrides belong to the whole process, so they are taken back after the application has
    // ended.
    gfx::Faults::instance().reset();
}

// Three frames are run with the device lost, back and lost again. Each is judged by what left a
// trace: the GUI's update count, the recorded scene calls, the player's time and the dumped files.
TEST(VLGuiManagerLostDevice, TheFrameSkipsTheSceneAndTheDumpersKeysButUpdatesTheGuiTheMusicAndTheDump)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiManagerLostDevice.*"));
        return;
    }
    screentest::useDemoGameRoot();
    ScreenApp app;
    app.body = [&](ScreenApp& a) {
        VLGuiStartupContext startup;
        VLGuiManager& manager = VLGuiManager::instance();
        manager.setRenderEnabled(true);
        const screentest::BlankScene scene;
        int guiUpdates = 0;
        screentest::FrameResponder counter([&] { ++guiUpdates; });
        // The player below is built on this device and on the local clock, so both must outlive
        // it.
        const std::unique_ptr<SndDevice> pSound(openSoundDevice(nullptr, 2));
        EXPECT_NE(pSound, nullptr);
        if (!pSound)
            return false;
        TestClock clock;
        // Put in by hand, as this test does not go through initSound. The test therefore has to
        // take the player out again before the body returns.
        manager.impl().musicPlayer = new MusicPlayer(*pSound, clock);
        const fs::path screenshots = platform::system::dataFolder() / "screenshots";
        fs::create_directories(screenshots);
        gfx::Trace::instance().enable(true);

        struct Step
        {
            const char* what;
            bool lost;
            // True holds all four keys down for the step, false releases them.
            bool homeWithShiftCtrlAlt;
            bool rendered;
            bool dumping;
            // Null skips the file check; in that row only the dumper's state shows that nothing
            // was started.
            const char* dumped;
        };
        // The order matters, as the dumper keeps its state between the rows. The second row starts
        // the dump and the third, with the keys released, finds it still running. The numbers also
        // show that the first frame, whose keys were ignored, used up no file: the dump begins at
        // 0001.
        const Step steps[] = {
            {"lost: the keys are not looked at", true, true, false, false, nullptr},
            {"back: the keys start the dump", false, true, true, true, "vl2A0001.tga"},
            {"lost again: the dump goes on", true, false, false, true, "vl2A0002.tga"},
        };
        for (const Step& step : steps)
        {
            gfx::Faults::instance().setCooperativeLevel(step.lost ? gfx::err::deviceLost : gfx::ok);
            // All four keys are sent in each step, pressed or released, so nothing is left held
            // from the step before. Home comes last, when the modifiers are already down.
            for (const SDL_Scancode key : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_HOME})
                a.key(key, step.homeWithShiftCtrlAlt);
            // Leaves only the coming frame's calls to be counted; the scene of the second step
            // would otherwise still show in the third.
            gfx::Trace::instance().clear();
            const int updatesBefore = guiUpdates;
            // The steps run at 101, 102 and 103, so an equal time in the player proves that it was
            // updated in this very frame.
            clock.now += 1.0;
            a.frame();
            EXPECT_EQ(guiUpdates, updatesBefore + 1) << step.what;
            EXPECT_EQ(gfx::Trace::instance().count("beginScene"), step.rendered ? 1u : 0u) << step.what;
            EXPECT_DOUBLE_EQ(manager.musicPlayer()->currentTime(), clock.now) << step.what << ": the music";
            EXPECT_EQ(VLGuiFrameDumper::instance().isDumping(), step.dumping) << step.what;
            if (step.dumped)
            {
                EXPECT_TRUE(fs::exists(screenshots / step.dumped)) << step.what;
            }
        }
        gfx::Trace::instance().enable(false);
        gfx::Faults::instance().reset();
        // Must happen while the sound device and the clock still exist. Clearing the pointer
        // afterwards keeps the manager from holding on to a deleted player.
        delete manager.impl().musicPlayer;
        manager.impl().musicPlayer = nullptr;
        return false;
    };
    EXPECT_EQ(app.run(), 0);
}
