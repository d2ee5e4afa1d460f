#pragma once
// MusicTrackList: the tracks a music channel plays in turn, and whether it starts again after the
// last. Shared through counted pointers; linked to at most one channel at a time.

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class MusicChannel;
class MusicTrack;
class SysPathName;

class MusicTrackList
{
public:
    enum Repetition : std::int32_t
    {
        PLAY_ONCE = 0,
        LOOP = 1
    };

    MusicTrackList();
    MusicTrackList(PerConstructor);
    // Deletes the tracks, the last first; a linked channel stops and lets go of the list.
    ~MusicTrackList();
    MusicTrackList(const MusicTrackList&) = delete;
    MusicTrackList& operator=(const MusicTrackList&) = delete;

    // Takes the track.
    void addTrack(MusicTrack* pTrack);
    const ctl_pvector<MusicTrack>& tracks() const { return tracks_; }
    std::int32_t repetition() const { return repetition_; }
    void setRepetition(std::int32_t repetition) { repetition_ = repetition; }
    bool loops() const { return repetition_ == LOOP; }

    // One track without fades in a looping list: the sound output loops the stream itself.
    bool isSingleLoopingTrack() const;

    MusicChannel* channel() const { return pChannel_; }
    void setChannel(MusicChannel* pChannel) { pChannel_ = pChannel; }

    static const char* perClassName() { return "MusicTrackList"; }
    friend void perWrite(PerOstream& out, const MusicTrackList& list);
    friend void perRead(PerIstream& in, MusicTrackList& list);

    friend std::ostream& operator<<(std::ostream& out, const MusicTrackList& list);

private:
    ctl_pvector<MusicTrack> tracks_;
    MusicChannel* pChannel_ = nullptr;
    std::int32_t repetition_ = PLAY_ONCE;
};

// Reads a track-list file from disk. A missing file gives an empty list that plays once; a
// malformed track gives null. Audio files must exist (found whatever their case) inside the game root.
MusicTrackList* readTrackList(const SysPathName& path);
