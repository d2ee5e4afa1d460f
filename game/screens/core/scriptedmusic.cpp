/*
 * Holds one process-wide pair, a track list and a channel name, and saves and restores it with the
 * GUI state. Loading replaces the pair, stops the GUI's music and restarts the list if its channel
 * can be found.
 */
#include "game/screens/core/scriptedmusic.hpp"

#include "game/screens/core/guimanager.hpp"

#include "music/channel.hpp"
#include "music/player.hpp"
#include "music/tracklist.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/string.hpp"

namespace
{
struct ScriptedMusicState
{
    CtlCountedPtr<MusicTrackList> trackList;
    string channelName;
};

ScriptedMusicState& state()
{
    static ScriptedMusicState theState;
    return theState;
}
} // namespace

void setScriptedMusicState(CtlCountedPtr<MusicTrackList> trackList, const string& channelName)
{
    state().trackList = std::move(trackList);
    state().channelName = channelName;
}

// Refers to the live state, so the next set, clear or load changes it; copy the pointer to keep
// the list.
const CtlCountedPtr<MusicTrackList>& scriptedMusicTrackList()
{
    return state().trackList;
}

const string& scriptedMusicChannelName()
{
    return state().channelName;
}

void clearScriptedMusicState()
{
    state().trackList = CtlCountedPtr<MusicTrackList>();
    state().channelName = string();
}

void perWriteGuiStateVersion(PerOstream& out)
{
    perWriteRaw(out, GUI_STATE_VERSION);
}

void perReadGuiStateVersion(PerIstream& in)
{
    std::uint32_t version = 0;
    perReadRaw(in, version);
}

void perWriteScriptedMusicState(PerOstream& out)
{
    ScriptedMusicState& music = state();
    // Saving can change the state: a list without a channel is dropped here, while its channel
    // name stays and is written.
    if (music.trackList.isSet() && !music.trackList->channel())
        music.trackList = CtlCountedPtr<MusicTrackList>();
    CtlConstCountedPtr<MusicTrackList> written;
    // Shares the existing holder, so both pointers count the same object.
    written.shareHolder(music.trackList.holder());
    out << written << music.channelName;
}

void perReadScriptedMusicState(PerIstream& in)
{
    ScriptedMusicState& music = state();
    CtlConstCountedPtr<MusicTrackList> read;
    string channelName;
    in >> read >> channelName;
    // Cleared before the failure test, so a failed load leaves no list rather than the old one.
    music.trackList = CtlCountedPtr<MusicTrackList>();
    music.channelName = string();
    if (in.failed())
        return;
    music.trackList.shareHolder(read.holder());
    music.channelName = channelName;

    VLGuiManager& gui = VLGuiManager::instance();
    gui.stopMusic();
    MusicPlayer* pPlayer = gui.musicPlayer();
    if (!pPlayer || !music.trackList.isSet())
        return;
    if (MusicChannel* pChannel = pPlayer->channel(std::string_view(music.channelName.c_str())))
        pChannel->play(music.trackList, nullptr);
}
