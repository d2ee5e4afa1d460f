// The game GUI manager's sound start-up from the game options, on OpenAL Soft's null output with
// providers refused by the sound output's switch, and the GUI music on the channel "main". Each
// start-up runs in a process of its own (the scene graph's sound manager is made once a process).

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "base/tests/recordingreporter.hpp"

#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "music/channel.hpp"
#include "music/player.hpp"
#include "sound/device.hpp"
#include "sound/samplesource.hpp"
#include "system/registry.hpp"
#include "world/soundmanager.hpp"

#include "platform/audio/audio.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// One row is one child process: what is stored in the settings, what the output refuses and what
// has to open in the end. The parent passes a row on by its index, so the child reads the same
// table.
struct SoundCase
{
    const char* what;
    // Counts the opposite way to the provider numbers: the start-up begins at 3 minus this value,
    // so 3 begins at provider 0 and 1 at provider 2.
    std::uint32_t option;
    std::vector<int> refused;
    // -1: no device at all.
    int expectedProvider;
};

// The search only moves towards higher provider numbers. In the first row it begins at 3 - 3 = 0,
// is refused and opens 1. In the third it begins at 3 - 1 = 2 and is refused; providers 0 and 1
// are not refused there, yet they are not tried, so no device opens.
const SoundCase soundCases[] = {
    {"3 tries full HRTF first; refused, light HRTF opens", 3, {0}, 1},
    {"2 starts at light HRTF", 2, {}, 1},
    {"1 tries pan and volume only: refused, there is no sound", 1, {2}, -1},
    {"3 with every provider refused", 3, {0, 1, 2}, -1},
};

// The value has to be stored before the manager reads its options, so both tests call this ahead
// of initSound.
void setOption(const char* name, std::uint32_t value)
{
    SysRegistry::instance().setIntegerValue("options", name, value, SysRegistry::CURRENT_USER);
}
} // namespace

// The test runs itself again: the parent goes through the rows and returns, and each child skips
// that branch, picks its row from the environment and does the real start-up. A failure in a child
// reaches the parent only as a false result, so the row's text is attached there.
TEST(VLGuiSound, TheStartUpTriesTheQualitiesFromTheOptionDownToPanAndVolume)
{
    if (!testsupport::inTestChild())
    {
        for (std::size_t i = 0; i < std::size(soundCases); ++i)
        {
            setenv("VL2_SOUND_CASE", std::to_string(i).c_str(), 1);
            // The pattern has to match this test alone. The suite's other test begins with
            // "TheMenuList", so it stays out of these children.
            EXPECT_TRUE(testsupport::passesInChild("VLGuiSound.TheStartUp*")) << soundCases[i].what;
        }
        // Children of later tests in this process would otherwise inherit the last index.
        unsetenv("VL2_SOUND_CASE");
        return;
    }
    // Relies on the parent's loop having set the variable, since atoi cannot take the null that
    // getenv gives for a missing one.
    const SoundCase& c = soundCases[std::atoi(std::getenv("VL2_SOUND_CASE"))];
    screentest::useDemoGameRoot();
    setOption("sound spatialisation quality", c.option);
    setOption("true 3D sound", 0);
    // Volumes are stored as thousandths: 500 is expected back as a music volume of 0.5 and 800 as
    // a master volume of 0.8.
    setOption("music volume x 1000", 500);
    setOption("soundfx volume x 1000", 800);
    for (const int provider : c.refused)
        platform::audio::setProviderRefused(provider, true);

    VLGuiManager& manager = VLGuiManager::instance();
    manager.readProgressData();
    // No row can give -1, as 3 minus an option of 1 to 3 lies between 0 and 2; a result that was
    // left unwritten therefore shows.
    int quality = -1;
    ASSERT_TRUE(manager.readSoundOption(&quality));
    EXPECT_EQ(quality, 3 - int(c.option));
    RecordingReporter reporter;
    manager.initSound(reporter);

    if (c.expectedProvider < 0)
    {
        EXPECT_FALSE(W4dSoundManager::exists());
        EXPECT_EQ(manager.musicPlayer(), nullptr);
        // Without a player both music calls must still return normally. The state is looked at
        // only after the stop, so this does not pin down what playMenuMusic alone leaves behind.
        manager.playMenuMusic();
        manager.stopMusic();
        EXPECT_EQ(manager.musicState(), VLGuiManager::NO_MUSIC);
        return;
    }
    ASSERT_TRUE(W4dSoundManager::exists());
    SndDevice& device = W4dSoundManager::instance().device();
    EXPECT_EQ(device.output().provider(), c.expectedProvider);
    EXPECT_FLOAT_EQ(device.masterVolume(), 0.8f);
    EXPECT_TRUE(sndFakePointFallback()) << "option 5 is 0";
    EXPECT_NE(W4dSoundManager::instance().findSound("click"), nullptr) << "the GUI catalogue";
    EXPECT_NE(W4dSoundManager::instance().findSound("laser"), nullptr) << "the effects catalogue";
    MusicPlayer* pPlayer = manager.musicPlayer();
    ASSERT_NE(pPlayer, nullptr);
    EXPECT_FLOAT_EQ(pPlayer->musicVolume(), 0.5f);
    EXPECT_NE(pPlayer->channel("main"), nullptr);
    // The lookup takes name and version together, so a new version of the sequence needs a change
    // here too. The assertion also protects the pointer used on the next line.
    ASSERT_TRUE(manager.progressData().hasSequence("Init_Sound", 3));
    EXPECT_EQ(manager.progressData().sequence("Init_Sound", 3)->taskCount(), 5u);
}

// One run through the music states in a single process, each step building on the one before: a
// stop in silence, the menu list, the same list again, the victory list, then a stop while music
// plays.
TEST(VLGuiSound, TheMenuListPlaysOnceTheVictoryListFadesItOutAndAStopWithNothingPlayingOnlySetsTheState)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiSound.TheMenuList*"));
        return;
    }
    screentest::useDemoGameRoot();
    setOption("sound spatialisation quality", 2);
    VLGuiManager& manager = VLGuiManager::instance();
    manager.readProgressData();
    RecordingReporter reporter;
    manager.initSound(reporter);
    MusicPlayer* pPlayer = manager.musicPlayer();
    ASSERT_NE(pPlayer, nullptr);
    // This channel is a marker. Starting a list drops every channel but "main", while a stop in
    // silence must not, so its presence tells the two apart.
    pPlayer->addChannel("scripted");
    // The pointer is kept to the end of the test, which relies on "main" itself surviving when the
    // other channels are dropped.
    MusicChannel* pMain = pPlayer->channel("main");
    ASSERT_NE(pMain, nullptr);

    EXPECT_EQ(manager.musicState(), VLGuiManager::NO_MUSIC);
    manager.stopMusic();
    EXPECT_EQ(manager.musicState(), VLGuiManager::NO_MUSIC);
    EXPECT_EQ(pMain->fadingState(), MusicChannel::NOT_FADING);
    EXPECT_NE(pPlayer->channel("scripted"), nullptr) << "a stop selects no channel";

    manager.playMenuMusic();
    EXPECT_EQ(manager.musicState(), VLGuiManager::MENU_MUSIC);
    EXPECT_EQ(pPlayer->channel("scripted"), nullptr) << "only \"main\" is kept";
    // Kept only to compare identity: the same pointer later means that the list was not started
    // afresh.
    const SndSample* pMenuStream = pMain->currentStream();
    ASSERT_NE(pMenuStream, nullptr);
    manager.playMenuMusic();
    EXPECT_EQ(pMain->currentStream(), pMenuStream) << "asked again, the list goes on";
    // A restart would have put the old stream into the fade, even if it were the same list.
    EXPECT_EQ(pMain->fadingStream(), nullptr);

    manager.playVictoryMusic();
    EXPECT_EQ(manager.musicState(), VLGuiManager::VICTORY_MUSIC);
    EXPECT_EQ(pMain->fadingStream(), pMenuStream) << "the menu music fades out";
    EXPECT_NE(pMain->currentStream(), nullptr);
    EXPECT_NE(pMain->currentStream(), pMenuStream);

    // Unlike the first stop, this one finds a stream playing and starts a fade. The manager's
    // state changes at once, while the channel is still fading.
    manager.stopMusic();
    EXPECT_EQ(manager.musicState(), VLGuiManager::NO_MUSIC);
    EXPECT_EQ(pMain->fadingState(), MusicChannel::FADING_OUT);
}
