#pragma once
// The scripted music state: the track list that a scenario's play_music action last played and
// the channel it plays on, process-wide (it outlives battles). It is saved with the GUI state of
// a battle, after the GUI state's version word, and a load starts the list again from its first
// track. Main thread only.
//
// Saved form: the track list as a "CtlConstCountedPtr" (null when none, or when the list no longer
// plays on a channel: writing forgets such a list), then the channel name.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>

class MusicTrackList;

// The state's list (shared) and channel name; none and empty at first.
void setScriptedMusicState(CtlCountedPtr<MusicTrackList> trackList, const string& channelName);
const CtlCountedPtr<MusicTrackList>& scriptedMusicTrackList();
const string& scriptedMusicChannelName();
// Lets go of the list and the name.
void clearScriptedMusicState();

// The GUI state's first word: 267, raw. Reading takes it without looking at it.
inline constexpr std::uint32_t GUI_STATE_VERSION = 267;
void perWriteGuiStateVersion(PerOstream& out);
void perReadGuiStateVersion(PerIstream& in);

void perWriteScriptedMusicState(PerOstream& out);
// Reads the state (releasing the list held before), stops the GUI music, then plays the list read
// from its first track on the channel of that name when the GUI's music player has one.
void perReadScriptedMusicState(PerIstream& in);
