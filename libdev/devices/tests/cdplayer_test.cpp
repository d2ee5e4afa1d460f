/*
 * Tests the mixer line, the CD play list and the CD player against the platform layer's audio
 * functions. The player is reached through instance(), one object per process, so the case without
 * a device runs here while the scripted disc runs in a child process with a fresh player. An
 * environment variable tells the two apart and decides which player test skips itself. In the
 * child, the test calls notify itself to stand for the end of a track and reads the logged play
 * commands to see what the player did next.
 */
#include "devices/cdplayer.hpp"
#include "devices/cdplaylist.hpp"
#include "devices/mixerline.hpp"

#include "persistence/vector.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/cd.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace au = platform::audio;

namespace
{
std::string print(const auto& object)
{
    std::ostringstream out;
    out << object;
    return out.str();
}

// Runs a test of this program in a child process with VL2_CD_CHILD set; true when it passed.
bool passesInChild(const std::string& test)
{
    // A named string is needed because argv takes pointers to writable characters, and it has to
    // live until the spawn call.
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {const_cast<char*>("cd_child"), filter.data(), nullptr};
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
        env.emplace_back(*p);
    env.emplace_back("VL2_CD_CHILD=1");
    std::vector<char*> envp;
    // The pointers are taken only after env is complete, since a growing vector moves its strings
    // and would leave earlier pointers dangling. The null entry that follows marks the end of the
    // list for posix_spawn.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    // /proc/self/exe is the running program, so the child is this same test binary with another
    // filter. A non-zero return means that no child was started.
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0)
        return false;
    int status = 0;
    // A child killed by a signal fails WIFEXITED, so a crash counts as a failed test and not as a
    // pass.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::uint32_t lastFrom()
{
    // 0 stands for "nothing played yet", which keeps back() from being called on an empty log.
    return au::scriptedCdPlays().empty() ? 0 : au::scriptedCdPlays().back().from;
}

std::uint32_t lastTo()
{
    return au::scriptedCdPlays().empty() ? 0 : au::scriptedCdPlays().back().to;
}
} // namespace

TEST(DevMixerLine, SetsOurOwnOutputAndRestoresTheVolumeItFound)
{
    au::setMixerLineVolume(DevMixerLine::WAVE_OUT, 0, 32768);
    au::setMixerLineVolume(DevMixerLine::WAVE_OUT, 1, 32768);
    {
        // The inner scope ends the line's life before the final checks, which look at what the
        // destructor put back.
        DevMixerLine line(DevMixerLine::WAVE_OUT);
        ASSERT_EQ(line.kind(), DevMixerLine::WAVE_OUT);
        // 32768 / 65535 is about 0.500008, hence the tolerance.
        EXPECT_NEAR(line.volume(), 0.5f, 0.0001f);
        line.setVolume(0.8f);
        // 0.8 * 65535 is 52428, and both channels receive it.
        EXPECT_EQ(au::mixerLineVolume(DevMixerLine::WAVE_OUT, 0), 52428u);
        EXPECT_EQ(au::mixerLineVolume(DevMixerLine::WAVE_OUT, 1), 52428u);
        const struct
        {
            float fraction;
            std::uint32_t value;
        } cases[] = {{1.5f, 65535}, {-0.2f, 0}, {std::nanf(""), 0}, {1.0f, 65535}, {0.0f, 0}};
        for (const auto& c : cases)
        {
            line.setVolume(c.fraction);
            EXPECT_EQ(au::mixerLineVolume(DevMixerLine::WAVE_OUT, 0), c.value) << c.fraction;
        }
    }
    EXPECT_EQ(au::mixerLineVolume(DevMixerLine::WAVE_OUT, 0), 32768u);
    EXPECT_EQ(au::mixerLineVolume(DevMixerLine::WAVE_OUT, 1), 32768u);

    // 5 is outside the named kinds. The enum has a fixed underlying type, so the cast is well
    // defined and the line simply doesn't open.
    DevMixerLine none(static_cast<DevMixerLine::Kind>(5));
    EXPECT_EQ(none.kind(), DevMixerLine::NONE);
    EXPECT_EQ(none.volume(), 0.0f);
    none.setVolume(1.0f);
    EXPECT_EQ(none.volume(), 0.0f);
}

TEST(DevCDPlayList, SelectionsPositionsAndPersistence)
{
    DevCDPlayList list(3, DevCDPlayList::RANDOM);
    EXPECT_EQ(list.pendingReserve(), 3u);
    EXPECT_EQ(list.position(), -1);
    EXPECT_EQ(list.first(), -1);
    list.push_back(2);
    list.push_back(0);
    list.push_back(1);
    EXPECT_FALSE(list.atEnd());
    // Peeking doesn't advance: the next call to next() returns the same 2.
    EXPECT_EQ(list.peekNext(), 2);
    EXPECT_EQ(list.next(), 2);
    EXPECT_EQ(list.next(), 0);
    EXPECT_EQ(list.lastOfCount(), 1);
    EXPECT_EQ(list.next(), 1);
    EXPECT_TRUE(list.atEnd());
    EXPECT_EQ(list.peekNext(), -1) << "nothing is read past the end";
    EXPECT_TRUE(list.contains(0));
    list.rewind();
    // Rewinding gives position 0, whereas a new list starts at -1.
    EXPECT_EQ(list.position(), 0);
    EXPECT_EQ(print(list), "CDPLayList:\nSelections: 3\nSelectionOrder RANDOM\n2\n0\n1\n\n");

    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << list;
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    DevCDPlayList read;
    in >> read;
    ASSERT_FALSE(in.failed()) << in.errorText();
    EXPECT_EQ(print(read), print(list));
    // The printed text shows neither the position nor the track count, so they are compared
    // separately.
    EXPECT_EQ(read.position(), 0);
    EXPECT_EQ(read.trackCount(), 3);

    // The argument is a track and not an index: index 0 holds track 2, which is still there in the
    // copy printed below.
    list.remove(0);
    EXPECT_FALSE(list.contains(0));
    EXPECT_EQ(list.size(), 2u);
    DevCDPlayList copy;
    copy = list;
    EXPECT_EQ(print(copy), "CDPLayList:\nSelections: 2\nSelectionOrder RANDOM\n2\n1\n\n");
}

TEST(DevCDPlayer, ReportsNoDeviceAndIgnoresNotifications)
{
    if (std::getenv("VL2_CD_CHILD"))
        GTEST_SKIP();
    DevCDPlayer& player = DevCDPlayer::instance();
    EXPECT_FALSE(player.exists());
    EXPECT_EQ(player.trackCount(), 0);
    EXPECT_FALSE(player.isPlaying());
    // Neither a play request nor a completion notice may make the player look busy when there is
    // no device.
    player.playTrack(1, true);
    player.notify(DevCDPlayer::notifySuccessful, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.hasVolumeControl()) << "the CD line is a volume of our own output";
    EXPECT_EQ(print(player), "Number of tracks 0\nCurrent Track -1\nTrack time 0\nTrack running time 0\n"
                             "Track remaining time 0\n");
}

TEST(DevCDPlayer, PlaysAScriptedDisc)
{
    EXPECT_TRUE(passesInChild("DevCDPlayerScriptedChild.*"));
}

TEST(DevCDPlayerScriptedChild, PlaysTracksListsAndRandomRanges)
{
    if (!std::getenv("VL2_CD_CHILD"))
        GTEST_SKIP() << "run in a child process by DevCDPlayer.PlaysAScriptedDisc";
    // The disc goes in before this process first asks for the player. The numbers are track
    // lengths in seconds, as the check of trackLength() against 65 shows.
    au::insertScriptedCd({{65, 130, 200}});
    DevCDPlayer& player = DevCDPlayer::instance();
    ASSERT_TRUE(player.exists());
    EXPECT_EQ(player.trackCount(), 3);
    EXPECT_EQ(player.playMode(), DevCDPlayer::IDLE);

    // One earlier track stops at the start of the next; the last one plays to the end of the disc.
    player.playTrack(0, false);
    // The player counts tracks from 0 and the disc addresses count from 1, so track 0 runs from
    // address 1 to the start of 2.
    EXPECT_EQ(lastFrom(), au::cdTmsf(1, 0, 0, 0));
    EXPECT_EQ(lastTo(), au::cdTmsf(2, 0, 0, 0));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.trackLength(), 65);
    player.playTrack(2, false);
    // The last track has no successor to stop at, so its own length ends it: 200 seconds are 3
    // minutes 20.
    EXPECT_EQ(lastTo(), au::cdTmsf(3, 3, 20, 0));
    EXPECT_EQ(player.currentTrackIndex(), 2);
    const std::size_t plays = au::scriptedCdPlays().size();
    player.notify(DevCDPlayer::notifySuccessful, 1);
    EXPECT_EQ(au::scriptedCdPlays().size(), plays) << "one track once: nothing follows";

    // A play list in once mode plays its three selections, then stops; looping starts again.
    DevCDPlayList list(3, DevCDPlayList::SEQUENTIAL);
    list.push_back(1);
    list.push_back(2);
    list.push_back(0);
    for (bool loop : {false, true})
    {
        player.playPlayList(list, loop);
        std::vector<std::uint32_t> tracks{lastFrom()};
        for (int i = 0; i < 3; ++i)
        {
            // Each round ends the current play and then reports it. In the round with i at 1, a
            // notice with code 1 comes first, and if the player acted on it, a track would be
            // missing from the list.
            au::finishScriptedCdPlay();
            player.notify(i == 1 ? 1 : DevCDPlayer::notifySuccessful, 1); // code 1 changes nothing
            if (i == 1)
                player.notify(DevCDPlayer::notifySuccessful, 1);
            tracks.push_back(lastFrom());
        }
        // After the third selection a looping list returns to its first, disc track 2. In once
        // mode no play follows, so lastFrom() still gives disc track 1.
        const std::uint32_t fourth = loop ? au::cdTmsf(2, 0, 0, 0) : au::cdTmsf(1, 0, 0, 0);
        EXPECT_EQ(tracks, (std::vector<std::uint32_t>{au::cdTmsf(2, 0, 0, 0), au::cdTmsf(3, 0, 0, 0),
                                                      au::cdTmsf(1, 0, 0, 0), fourth}))
            << (loop ? "looping" : "once");
    }

    // Repeating one track, and a random range of one track, replay it after each completion.
    player.playTrack(1, true);
    player.notify(DevCDPlayer::notifySuccessful, 1);
    EXPECT_EQ(lastFrom(), au::cdTmsf(2, 0, 0, 0));
    // Both ends of the range are track 2, so repeating it is the only choice.
    player.playRandom(2, 2, -1);
    EXPECT_EQ(lastFrom(), au::cdTmsf(3, 0, 0, 0));
    player.notify(DevCDPlayer::notifySuccessful, 1);
    EXPECT_EQ(lastFrom(), au::cdTmsf(3, 0, 0, 0));
    // A wider range never repeats the track that just played.
    player.playRandom(0, 5, 0);
    for (int i = 0; i < 10; ++i)
    {
        const std::uint32_t before = lastFrom();
        player.notify(DevCDPlayer::notifySuccessful, 1);
        EXPECT_NE(lastFrom(), before);
        // The range 0 to 5 reaches past the disc, so the low byte, the track number, is checked
        // against the three tracks that exist.
        EXPECT_LE(lastFrom() & 0xff, 3u);
    }

    player.setVolumePercent(150);
    EXPECT_EQ(player.volumePercent(), 100);
    player.setVolumePercent(50);
    // Half of 65535 is 32767.5, stored as 32767; that is 49.999 percent and reads back as 49.
    EXPECT_EQ(player.volumePercent(), 49) << "truncated on the way in and on the way out";

    // A failing play command closes the device.
    au::insertScriptedCd({{65, 130, 200}, false, true});
    player.playTrack(0, false);
    // This comes last because the player has no open device from here on.
    EXPECT_FALSE(player.exists());
    EXPECT_FALSE(au::scriptedCdIsOpen());
}
