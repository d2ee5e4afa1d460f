// GUI sounds through the world's sound manager on OpenAL Soft's null output, with the demo's GUI
// sound definitions. Each test runs in a process of its own: the sound manager lives once per
// process.

#include "gui/sound.hpp"

#include "base/progressreporter.hpp"
#include "base/tests/capturedwarnings.hpp"
#include "base/tests/recordingreporter.hpp"
#include "sound/device.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Calls playGuiSound without a sound manager, when it only sends a line to the installed error
// reporter, and with one, when it looks the name up among the definitions read. A sound that is
// found waits until the manager's next update() makes it active. The reporters are locals
// installed by address, so each test clears its reporter before returning.
TEST(GuiSound, BeforeTheSoundManagerEachCallOnlyReports)
{
    RecordingReporter reporter;
    setErrorReporter(&reporter);
    playGuiSound("click");
    playGuiSound("click");
    clearErrorReporter();
    const std::string text = "0 Attempting to play 'click' but the sound manager hasn't been initialised.\n";
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{text, text}));
    EXPECT_FALSE(W4dSoundManager::exists()) << "asking for a sound makes no manager";
}

TEST(GuiSound, PlaysTheNamedDefinitionOnceAtTheWorldTime)
{
    SysMetaFile::setUseMetaFile(false);
    // The definitions are named by a relative path, so the folder has to change before they are
    // read.
    std::filesystem::current_path(testsupport::demoDir());
    std::unique_ptr<SndDevice> pDevice(openSoundDevice(nullptr, 2));
    ASSERT_NE(pDevice, nullptr);
    // The manager takes over the device; pDevice is null from here on.
    w4dCreateSoundManager(std::move(pDevice));
    W4dSoundManager& sounds = W4dSoundManager::instance();
    sounds.readDefinitions(SysPathName("sounds/gui/gui.dat"));
    ASSERT_NE(sounds.findSound("click"), nullptr);

    RecordingReporter reporter;
    setErrorReporter(&reporter);
    W4dManager::instance().setTime(5.0);
    {
        const CapturedWarnings warnings;
        playGuiSound("nosuch");
        playGuiSound("nosuch");
        EXPECT_EQ(warnings.count(), 1u) << "an unknown name is reported once";
        EXPECT_NE(warnings.text().find("'nosuch'"), std::string::npos) << warnings.text();
    }
    // The update would turn a sound queued by mistake into an active one, and the sum catches it
    // in either state.
    sounds.update();
    EXPECT_EQ(sounds.nWaiting() + sounds.nActive(), 0u) << "an unknown name plays nothing";
    // Drops anything the unknown name left, so the last check concerns "click" alone.
    reporter.texts.clear();

    playGuiSound("click");
    EXPECT_EQ(sounds.nWaiting(), 1u);
    sounds.update();
    EXPECT_EQ(sounds.nActive(), 1u);
    EXPECT_EQ(sounds.nWaiting(), 0u);
    clearErrorReporter();
    // front() is evaluated only when the expectation fails, and then the list has an element.
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
}
