/*
 * Tests the fades, the track list reader and the channels against real sound files and a clock set
 * by hand. The reader tests write small list files and check the lists, or the null results, that
 * come back. The player tests play a list, then move the clock in steps through at, each of which
 * is one update, and look at the states and stream volumes in between. Since a channel changes
 * state during updates, the number of steps matters as much as their times.
 */
#include "music/channel.hpp"
#include "music/fade.hpp"
#include "music/player.hpp"
#include "music/track.hpp"
#include "music/tracklist.hpp"

#include "base/tests/capturedwarnings.hpp"
#include "devices/time.hpp"
#include "persistence/countedptr.hpp"
#include "sound/sample.hpp"
#include "sound/tests/soundfixture.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

using namespace sndtest;

namespace
{
// Stands still until a test sets now. It starts at 100 rather than 0, so code that mixes up clock
// times and times since the track's start would show.
class TestClock : public DevTime
{
public:
    double time() const override { return now; }
    double now = 100.0;
};

// Gives the text that operator<< writes, so that a whole object can be compared at once.
std::string print(const auto& object)
{
    std::ostringstream out;
    out << object;
    return out.str();
}

// Gives a counted pointer, as play needs. Each caller picks a file name, so lists used in one test
// come from separate files.
CtlCountedPtr<MusicTrackList> listFrom(const std::string& name, const std::string& text)
{
    const auto path = testsupport::workDir() / name;
    testsupport::writeFile(path, text);
    return CtlCountedPtr<MusicTrackList>(readTrackList(SysPathName(path.string())));
}

// Writes to the same file name on each call, which the warning count in MalformedLinesAndTracks
// relies on. The result is null when the reader rejects the text.
std::unique_ptr<MusicTrackList> readFrom(const std::string& text)
{
    const auto path = testsupport::workDir() / "fixture.tracklist";
    testsupport::writeFile(path, text);
    return std::unique_ptr<MusicTrackList>(readTrackList(SysPathName(path.string())));
}
} // namespace

TEST(MusicFade, FactorsAndPrints)
{
    const MusicFade linear(2.0, MusicFade::LINEAR);
    const MusicFade exponential(2.0, MusicFade::EXPONENTIAL);
    // Type 7 has no name: it prints as unknown but follows the curve of EXPONENTIAL.
    const MusicFade odd(2.0, 7);
    EXPECT_DOUBLE_EQ(linear.fadeInFactor(1.0), 0.5);
    EXPECT_DOUBLE_EQ(linear.fadeOutFactor(1.0), 0.5);
    // Half way x is 0.5, and both curves give 0.75: 1 - (0.5 - 1)^2 for the fade-in and 1 - 0.5^2
    // for the fade-out.
    EXPECT_DOUBLE_EQ(exponential.fadeInFactor(1.0), 0.75);
    EXPECT_DOUBLE_EQ(exponential.fadeOutFactor(1.0), 0.75);
    EXPECT_DOUBLE_EQ(exponential.fadeInFactor(0.0), 0.0);
    EXPECT_DOUBLE_EQ(exponential.fadeOutFactor(2.0), 0.0);
    EXPECT_DOUBLE_EQ(odd.fadeInFactor(1.0), 0.75);
    EXPECT_EQ(print(linear), "MusicFade(fadeTime:2, type:linear fade)");
    EXPECT_EQ(print(exponential), "MusicFade(fadeTime:2, type:exponential fade)");
    EXPECT_EQ(print(odd), "MusicFade(fadeTime:2, type:unknown fade type)");
}

TEST(MusicTrackList, TheGamesListsAreRead)
{
    InDemoRoot root;
    std::unique_ptr<MusicTrackList> pMenu(readTrackList(SysPathName("sounds/music/tracklists/menu.tracklist")));
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->repetition(), MusicTrackList::LOOP);
    ASSERT_EQ(pMenu->tracks().size(), 1u);
    // One track in a looping list is not enough to count: the track must have no fades either.
    EXPECT_FALSE(pMenu->isSingleLoopingTrack()) << "it fades in";
    EXPECT_EQ(print(*pMenu), "MusicTrackList(repetition:loop, tracks:[\n\tMusicTrack(audioFile:sounds\\music\\menu.mp3, "
                             "volume:0.8, fadeIn:MusicFade(fadeTime:1, type:linear fade), fadeOut:NULL)])");

    // The path is written in other case than above, and the list must be found all the same.
    std::unique_ptr<MusicTrackList> pVictory(readTrackList(SysPathName("SOUNDS/music/TrackLists/victory.tracklist")));
    ASSERT_NE(pVictory, nullptr);
    EXPECT_EQ(pVictory->repetition(), MusicTrackList::PLAY_ONCE);
    ASSERT_EQ(pVictory->tracks().size(), 2u);
    ASSERT_NE(pVictory->tracks()[0]->fadeOut(), nullptr);
    EXPECT_EQ(pVictory->tracks()[0]->fadeOut()->type(), MusicFade::EXPONENTIAL);
    ASSERT_NE(pVictory->tracks()[1]->fadeIn(), nullptr);

    std::unique_ptr<MusicTrackList> pDefeat(readTrackList(SysPathName("sounds/music/tracklists/defeat.tracklist")));
    ASSERT_NE(pDefeat, nullptr);
    EXPECT_FLOAT_EQ(pDefeat->tracks()[0]->volume(), 0.6f);

    // Has to exist before the read below, whose warning it catches.
    const CapturedWarnings warnings;
    std::unique_ptr<MusicTrackList> pMissing(readTrackList(SysPathName("sounds/music/tracklists/none.tracklist")));
    // A file that cannot be read gives an empty list, while a malformed track gives null, as the
    // next test shows.
    ASSERT_NE(pMissing, nullptr);
    EXPECT_EQ(warnings.text(), "The music track list 'sounds/music/tracklists/none.tracklist' cannot be read; it has no "
                               "tracks\n");
    EXPECT_TRUE(pMissing->tracks().empty());
    EXPECT_EQ(print(*pMissing), "MusicTrackList(repetition:play once, tracks:[])");
}

TEST(MusicTrackList, MalformedLinesAndTracks)
{
    InDemoRoot root;
    const std::string file = "audio_file sounds/music/menu.mp3\n";
    // Keywords in any case; an invalid loop value is ignored; 1.01 and -1 are ignored, 0 is valid.
    auto pList = readFrom("LOOP maybe\nLoop TRUE\nloop false\ntrack\n{\n" + file +
                          "volume 1.01\nvolume 0\nFADE_OUT\n{\nduration -1\nduration 0\nlinear\n}\n"
                          "fade_in\n{\nexponential\nlinear\nduration 2\n}\n}\n");
    ASSERT_NE(pList, nullptr);
    // The later "loop false" does not undo "Loop TRUE".
    EXPECT_EQ(pList->repetition(), MusicTrackList::LOOP);
    ASSERT_EQ(pList->tracks().size(), 1u);
    const MusicTrack& track = *pList->tracks()[0];
    EXPECT_EQ(track.volume(), 0.0f);
    ASSERT_NE(track.fadeOut(), nullptr);
    // Of the two durations, -1 is dropped and 0 is taken.
    EXPECT_EQ(track.fadeOut()->fadeTime(), 0.0);
    EXPECT_EQ(track.fadeOut()->type(), MusicFade::LINEAR);
    ASSERT_NE(track.fadeIn(), nullptr);
    // "exponential" came first, and the "linear" after it does not change the curve.
    EXPECT_EQ(track.fadeIn()->type(), MusicFade::EXPONENTIAL);

    // A track without a valid volume runs on into the next block and takes its volume.
    pList = readFrom("track\n{\n" + file + "volume 2\n}\ntrack\n{\naudio_file sounds/music/victory.mp3\nvolume 0.3\n}\n");
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->tracks().size(), 1u);
    // The first block's file stays, although the text read on into the second block names another
    // one.
    EXPECT_EQ(pList->tracks()[0]->audioFile(), SysPathName("sounds/music/menu.mp3"));
    EXPECT_FLOAT_EQ(pList->tracks()[0]->volume(), 0.3f);

    // One track without fades in a looping list.
    pList = readFrom("loop true\ntrack\n{\n" + file + "volume 1\n}\n");
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(pList->isSingleLoopingTrack());

    // Each text must make the whole read fail, not just lose the one track.
    const std::string fails[] = {
        "track\n{\n" + file + "volume 1\n",                                              // no "}"
        "track\n{\naudio_file sounds/music/none.mp3\nvolume 1\n}\n",                     // no file
        "track\n{\n" + file + "fade_in\n{\nlinear\nduration 1\n}\nfade_in\n{\n",          // two fade-ins
        "track\n{\n" + file + "volume 1\nfade_out\n{\nlinear\n}\n}\n",                   // fade without duration
        "track\n{\naudio_file ../demo/sounds/music/menu.mp3\nvolume 1\n}\n",              // outside the root
        "track\n{\naudio_file " + (testsupport::demoDir() / "sounds/music/menu.mp3").string() + "\nvolume 1\n}\n",
    };
    const CapturedWarnings warnings;
    for (const std::string& text : fails)
        EXPECT_EQ(readFrom(text), nullptr) << text;
    // All the texts went through fixture.tracklist, so six failures give one warning.
    EXPECT_EQ(warnings.count(), 1u) << "once for the file";
    EXPECT_NE(warnings.text().find("fixture.tracklist' has a malformed track at line "), std::string::npos)
        << warnings.text();
}

TEST(MusicTrackList, FileNamesAreLowerCasedButFoundWhateverTheirCase)
{
    // The file on disk keeps its capitals, while the list stores the name in lower case with
    // backslashes. The test needs both to differ, so it makes its own copy.
    std::filesystem::create_directories("Music");
    std::filesystem::copy_file(testsupport::demoDir() / "sounds/music/menu.mp3", "Music/Theme.MP3");
    auto pList = readFrom("track\n{\naudio_file Music/Theme.MP3\nvolume 1\n}\n");
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->tracks().size(), 1u);
    EXPECT_EQ(pList->tracks()[0]->audioFile().pathname(), "music\\theme.mp3");
    EXPECT_TRUE(pList->tracks()[0]->audioFile().existsAsFile());
}

TEST(MusicTrackList, PersistsItsTracksAndFades)
{
    InDemoRoot root;
    std::unique_ptr<MusicTrackList> pVictory(readTrackList(SysPathName("sounds/music/tracklists/victory.tracklist")));
    ASSERT_NE(pVictory, nullptr);
    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends the writer's life before the bytes are taken from target.
        PerOstream out(target);
        // Written through a pointer, to match the read through a pointer below, which creates the
        // object itself.
        out << static_cast<const MusicTrackList*>(pVictory.get());
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    MusicTrackList* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pRead, nullptr);
    // The object made by the read belongs to the test from here on.
    std::unique_ptr<MusicTrackList> pOwned(pRead);
    // Comparing the printed texts covers the repetition, the tracks and their fades in one step.
    EXPECT_EQ(print(*pRead), print(*pVictory));
    // The link to a channel is not part of the saved data.
    EXPECT_EQ(pRead->channel(), nullptr);
}

class MusicPlayerTest : public ::testing::Test
{
protected:
    // The player keeps references to the device and the clock, so both must exist before it does.
    void SetUp() override
    {
        pDevice_ = openDevice();
        ASSERT_NE(pDevice_, nullptr);
        pPlayer_ = std::make_unique<MusicPlayer>(*pDevice_, clock_);
        pMain_ = pPlayer_->addChannel("main");
    }
    void TearDown() override
    {
        // The player goes first: its channels hold streams that the device created.
        pPlayer_.reset();
        pDevice_.reset();
    }
    // Sets the clock to a time counted from its start at 100 and runs one update, whose result it
    // returns.
    bool at(double seconds)
    {
        clock_.now = 100.0 + seconds;
        return pPlayer_->update();
    }

    // Declared first and so destroyed last: the demo root stays in place for as long as the other
    // members live.
    InDemoRoot root_;
    TestClock clock_;
    std::unique_ptr<SndDevice> pDevice_;
    std::unique_ptr<MusicPlayer> pPlayer_;
    // Owned by the player; valid until the player is reset or removes the channel.
    MusicChannel* pMain_ = nullptr;
};

TEST_F(MusicPlayerTest, ChannelsHaveUniqueNames)
{
    EXPECT_EQ(pPlayer_->addChannel("main"), nullptr);
    MusicChannel* pOther = pPlayer_->addChannel("other");
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(pPlayer_->channel("other"), pOther);
    EXPECT_EQ(pPlayer_->channel("Main"), nullptr) << "names compare exactly";
    // This deletes the other channel, so pOther must not be used again; the check below goes by
    // name.
    pPlayer_->keepOnlyChannel("main");
    EXPECT_EQ(pPlayer_->channel("other"), nullptr);
    EXPECT_EQ(pPlayer_->channel("main"), pMain_);
}

TEST_F(MusicPlayerTest, ASteadyTrackPlaysAtItsVolumeTimesTheMusicVolume)
{
    pPlayer_->setMusicVolume(0.5f);
    auto list = listFrom("steady.tracklist", "track\n{\naudio_file sounds/music/victory.mp3\nvolume 0.8\n}\n"
                                             "track\n{\naudio_file sounds/music/menu.mp3\nvolume 1\n}\n");
    ASSERT_TRUE(pMain_->play(list, nullptr));
    EXPECT_EQ(list->channel(), pMain_);
    EXPECT_EQ(pMain_->state(), MusicChannel::PLAYING);
    ASSERT_NE(pMain_->currentStream(), nullptr);
    // 0.8 * 0.5: the music volume is applied when the track starts, before any update.
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), 0.4f);
    EXPECT_TRUE(pMain_->currentStream()->isPlaying());
    const double length = pMain_->currentStream()->duration();
    EXPECT_NEAR(length, 2.0, 0.1);
    EXPECT_TRUE(at(1.0));
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), 0.4f);

    // It ends by its measured length; the next track starts one update later.
    EXPECT_TRUE(at(length + 0.01));
    // The ended stream is kept for one more update, at the quiet volume.
    EXPECT_EQ(pMain_->state(), MusicChannel::ENDED);
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), MusicChannel::quietVolume);
    EXPECT_TRUE(at(length + 0.05));
    EXPECT_EQ(pMain_->state(), MusicChannel::PLAYING);
    EXPECT_EQ(pMain_->trackIndex(), 1u);
    // The second track has volume 1, times the music volume 0.5.
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), 0.5f);
    // The list plays once: after its last track the channel is idle.
    const double second = pMain_->currentStream()->duration();
    // The second track started at length + 0.05, so this is 0.01 s past its end and gives ENDED.
    // The next update finds no further track and leaves the channel idle.
    at(length + 0.06 + second);
    at(length + 0.07 + second);
    EXPECT_EQ(pMain_->state(), MusicChannel::IDLE);
    EXPECT_EQ(pMain_->currentStream(), nullptr);
}

TEST_F(MusicPlayerTest, AnExponentialFadeInIsAtThreeQuartersAtHalfTime)
{
    auto list = listFrom("fadein.tracklist", "track\n{\naudio_file sounds/music/menu.mp3\nvolume 0.8\n"
                                             "fade_in\n{\nexponential\nduration 2\n}\n}\n");
    pPlayer_->setMusicVolume(0.5f);
    ASSERT_TRUE(pMain_->play(list, nullptr));
    EXPECT_EQ(pMain_->state(), MusicChannel::FADING_IN);
    // The stream starts quiet, not at zero, until the first update works out the fade.
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), 0.5f * MusicChannel::quietVolume);
    at(1.0);
    // One second into a 2 s fade: 0.75 * 0.8 * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), 0.75f * 0.8f * 0.5f);
    // Past the 2 s of the fade, so the volume settles at 0.8 * 0.5 = 0.4.
    at(2.1);
    EXPECT_EQ(pMain_->state(), MusicChannel::PLAYING);
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), 0.4f);
}

TEST_F(MusicPlayerTest, ACrossFadeStartsTheNextTrackAsTheFirstFadesOut)
{
    pPlayer_->setMusicVolume(0.5f);
    CtlCountedPtr<MusicTrackList> list(readTrackList(SysPathName("sounds/music/tracklists/victory.tracklist")));
    ASSERT_TRUE(pMain_->play(list, nullptr));
    const double length = pMain_->currentStream()->duration();
    // The 0.5 s fade-out is due at length - 0.5: this step lies 0.1 s before it, the next one 0.05
    // s after it.
    at(length - 0.6);
    EXPECT_EQ(pMain_->fadingState(), MusicChannel::NOT_FADING);
    // The fade is timed from the update that starts it, not from the moment it was due, so the
    // steps below count from here.
    const double fadeStart = length - 0.45;
    at(fadeStart);
    EXPECT_EQ(pMain_->fadingState(), MusicChannel::FADING_OUT);
    ASSERT_NE(pMain_->fadingStream(), nullptr);
    ASSERT_NE(pMain_->currentStream(), nullptr) << "the next track fades in at once";
    EXPECT_EQ(pMain_->trackIndex(), 1u);
    EXPECT_EQ(pMain_->state(), MusicChannel::FADING_IN);

    // Half way through the 0.5 s exponential fade-out: 3/4 of the volume it had, music volume once.
    at(fadeStart + 0.25);
    EXPECT_FLOAT_EQ(pMain_->fadingStream()->volume(), 0.75f * 0.5f);
    // The second track fades in towards 0.7 * 0.5 = 0.35 and is now at three quarters of that,
    // 0.2625.
    EXPECT_FLOAT_EQ(pMain_->currentStream()->volume(), 0.75f * 0.7f * 0.5f);
    // The fade-out ended at 0.5 s; the stream is made quiet now and deleted by the next update.
    at(fadeStart + 0.6);
    EXPECT_EQ(pMain_->fadingState(), MusicChannel::FADED);
    EXPECT_FLOAT_EQ(pMain_->fadingStream()->volume(), MusicChannel::quietVolume);
    at(fadeStart + 0.7);
    EXPECT_EQ(pMain_->fadingState(), MusicChannel::NOT_FADING);
    EXPECT_EQ(pMain_->fadingStream(), nullptr);
    // The second track is past its own fade-in by now, and the end of the old fade must not
    // disturb it.
    EXPECT_EQ(pMain_->state(), MusicChannel::PLAYING);
}

TEST_F(MusicPlayerTest, SwitchingListsFadesOrCuts)
{
    auto menu = listFrom("one.tracklist", "loop true\ntrack\n{\naudio_file sounds/music/menu.mp3\nvolume 1\n}\n");
    ASSERT_TRUE(menu->isSingleLoopingTrack());
    ASSERT_TRUE(pMain_->play(menu, nullptr));
    const SndSample* pFirst = pMain_->currentStream();

    // A fade of 1/15 s or less cuts at once; the next update deletes the stream.
    const MusicFade cut(1.0 / 15, MusicFade::LINEAR);
    auto other = listFrom("two.tracklist", "track\n{\naudio_file sounds/music/victory.mp3\nvolume 1\n}\n");
    ASSERT_TRUE(pMain_->play(other, &cut));
    EXPECT_EQ(menu->channel(), nullptr);
    EXPECT_EQ(other->channel(), pMain_);
    // The stream itself is moved to the fading slot, not opened again, so the pointer is the same.
    EXPECT_EQ(pMain_->fadingStream(), pFirst);
    EXPECT_EQ(pMain_->fadingState(), MusicChannel::FADED);
    EXPECT_FLOAT_EQ(pFirst->volume(), MusicChannel::quietVolume);
    at(0.01);
    EXPECT_EQ(pMain_->fadingStream(), nullptr);

    // Fading out twice: the first fading stream goes at once, the second fades.
    const MusicFade slow(5.0, MusicFade::EXPONENTIAL);
    ASSERT_TRUE(pMain_->play(menu, &slow));
    const SndSample* pSecond = pMain_->currentStream();
    // Playing the same list again still opens a new stream, while the one from the call before
    // moves to the fading slot.
    ASSERT_TRUE(pMain_->play(menu, &slow));
    EXPECT_EQ(pMain_->fadingStream(), pSecond);
    EXPECT_EQ(pMain_->fadingState(), MusicChannel::FADING_OUT);
    EXPECT_EQ(pMain_->trackIndex(), 0u) << "playing the same list restarts it";

    // Without a fade the playing track is cut.
    ASSERT_TRUE(pMain_->play(other, nullptr));
    EXPECT_EQ(pMain_->state(), MusicChannel::PLAYING);

    // A list without tracks starts nothing; the channel stays idle.
    auto empty = listFrom("empty.tracklist", "loop true\n");
    EXPECT_FALSE(pMain_->play(empty, nullptr));
    EXPECT_EQ(pMain_->state(), MusicChannel::IDLE);
    at(0.5);
    // The slow fade began at 0.01 and lasts 5 s, so 6.0 is past its end and gives FADED. The
    // update at 6.1 deletes the stream, and the empty list offers nothing to start.
    at(6.0);
    at(6.1);
    EXPECT_EQ(pMain_->fadingState(), MusicChannel::NOT_FADING);
}

TEST_F(MusicPlayerTest, ATrackThatCannotBeOpenedFailsTheUpdate)
{
    // Built by hand, because the reader gives null for a list that names a missing file.
    CtlCountedPtr<MusicTrackList> list(new MusicTrackList());
    list->addTrack(new MusicTrack(SysPathName("sounds/music/victory.mp3")));
    list->addTrack(new MusicTrack(SysPathName("sounds/music/none.mp3")));
    ASSERT_TRUE(pMain_->play(list, nullptr));
    const double length = pMain_->currentStream()->duration();
    // This update just marks the first track as ended; the one after it tries to open the second
    // and fails.
    EXPECT_TRUE(at(length + 0.01));
    const CapturedWarnings warnings;
    EXPECT_FALSE(at(length + 0.02));
    // The ended stream was dropped before the failed start, so nothing is left playing.
    EXPECT_EQ(pMain_->state(), MusicChannel::IDLE);
    EXPECT_EQ(warnings.text(), "The music file 'sounds/music/none.mp3' cannot be played; its track is silent\n");
}
