// The scripted music state saved and read back: a list still playing starts again from its first
// track once the GUI music has stopped; one whose channel moved on is saved as none.

#include "game/screens/core/scriptedmusic.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/tests/recordingreporter.hpp"
#include "music/channel.hpp"
#include "music/player.hpp"
#include "music/tracklist.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"

#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Each call reads the file again and makes a separate list, so two results differ as objects even
// though their tracks are the same.
CtlCountedPtr<MusicTrackList> menuList()
{
    return CtlCountedPtr<MusicTrackList>(readTrackList(SysPathName("sounds/music/tracklists/menu.tracklist")));
}

std::string written()
{
    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends this stream before the bytes are taken, so whatever it still writes
        // on closing is included.
        PerOstream out(target);
        perWriteScriptedMusicState(out);
    }
    return target.str();
}

bool readBack(const std::string& bytes)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    perReadScriptedMusicState(in);
    // Tells whether the stream failed during the read. What was restored has to be checked through
    // the music state itself.
    return !in.failed();
}
} // namespace

TEST(VLGuiScriptedMusic, APlayingListRestartsFromItsFirstTrackAndOneWhoseChannelMovedOnIsSavedAsNone)
{
    // The child runs the music on the GUI manager alone, without the application and window of
    // runScreen, so the game root is set up by hand below.
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiScriptedMusic.*"));
        return;
    }
    screentest::useDemoGameRoot();
    // The setting is in place before initSound starts the sound.
    SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 2, SysRegistry::CURRENT_USER);
    VLGuiManager& manager = VLGuiManager::instance();
    manager.readProgressData();
    RecordingReporter reporter;
    manager.initSound(reporter);
    MusicPlayer* pPlayer = manager.musicPlayer();
    ASSERT_NE(pPlayer, nullptr);
    MusicChannel* pMain = pPlayer->channel("main");
    ASSERT_NE(pMain, nullptr);

    // Saved while it plays on "main".
    CtlCountedPtr<MusicTrackList> scripted = menuList();
    ASSERT_TRUE(scripted.isSet());
    ASSERT_TRUE(pMain->play(scripted, nullptr));
    setScriptedMusicState(scripted, "main");
    // Taken while "main" still plays the list. These bytes serve both as the state to restore and
    // as the size to compare with below.
    const std::string playing = written();

    // GUI music is started on purpose, so that reading the state back has something to stop.
    manager.playVictoryMusic();
    ASSERT_EQ(manager.musicState(), VLGuiManager::VICTORY_MUSIC);
    ASSERT_TRUE(readBack(playing));
    EXPECT_EQ(manager.musicState(), VLGuiManager::NO_MUSIC) << "the GUI music stopped first";
    ASSERT_TRUE(scriptedMusicTrackList().isSet());
    EXPECT_NE(scriptedMusicTrackList().holder(), scripted.holder()) << "a list of its own, read back";
    EXPECT_EQ(scriptedMusicChannelName(), "main");
    // Compares the objects and not their contents: the channel must play the very list that was
    // read back, and not the one that was saved.
    EXPECT_EQ(pMain->trackList().holder(), scriptedMusicTrackList().holder());
    EXPECT_EQ(pMain->trackIndex(), 0u);
    EXPECT_NE(pMain->currentStream(), nullptr);
    EXPECT_EQ(scriptedMusicTrackList()->tracks().size(), scripted->tracks().size());
    EXPECT_TRUE(scriptedMusicTrackList()->loops());

    // The channel moved on to other music: the list is forgotten and none is saved.
    ASSERT_TRUE(pMain->play(menuList(), nullptr));
    // Playing another list detaches the old one, whose channel becomes null. That is how a list
    // the channel has left can be told from one still playing.
    ASSERT_EQ(scriptedMusicTrackList()->channel(), nullptr);
    // Saving has a side effect: the list was still set on the line above, and writing the state
    // drops it. The saved bytes are shorter because they carry no list.
    const std::string movedOn = written();
    EXPECT_FALSE(scriptedMusicTrackList().isSet());
    EXPECT_LT(movedOn.size(), playing.size());

    manager.playMenuMusic();
    // Remembered before the read, so that the stream fading out can be shown to be the menu's own.
    const SndSample* pMenu = pMain->currentStream();
    ASSERT_TRUE(readBack(movedOn));
    EXPECT_FALSE(scriptedMusicTrackList().isSet());
    // The channel's name is saved even when there is no list.
    EXPECT_EQ(scriptedMusicChannelName(), "main");
    EXPECT_EQ(manager.musicState(), VLGuiManager::NO_MUSIC);
    EXPECT_EQ(pMain->fadingState(), MusicChannel::FADING_OUT) << "the menu music fades, nothing new starts";
    EXPECT_EQ(pMain->fadingStream(), pMenu);
    // The state is process-wide and outlives this test's local lists, so it is cleared at the end.
    clearScriptedMusicState();
}
