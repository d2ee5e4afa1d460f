#pragma once
// MusicChannel: plays a track list as streams, one track after another, with fades. A track with a
// fade-out starts fading before its end; the next track then starts at once when it fades in
// (a cross-fade), else when the fade has run out. At most two streams play: the current one and
// the one fading out.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class MusicFade;
class MusicPlayer;
class MusicTrack;
class MusicTrackList;
class SndSample;

class MusicChannel
{
public:
    enum State
    {
        IDLE = 0,
        FADING_IN = 1,
        PLAYING = 2,
        ENDED = 3
    };
    enum FadingState
    {
        NOT_FADING = 0,
        FADING_OUT = 1,
        FADED = 2
    };

    // Set on a stream whose track has ended or whose fade has run out: 1 of 127 at the output.
    static constexpr float quietVolume = 0.0079f;

    MusicChannel(MusicPlayer& player, const string& name);
    ~MusicChannel();
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    // Fades out (or, without a fade, cuts) what plays and starts the list's first track.
    bool play(CtlCountedPtr<MusicTrackList> trackList, const MusicFade* pFade);
    void fadeOut(const MusicFade& fade);
    // Once a frame, through the player; false when a track could not be started.
    bool update();
    // The linked list is being deleted.
    void detachTrackList();

    const string& name() const { return name_; }
    State state() const { return state_; }
    FadingState fadingState() const { return fadingState_; }
    unsigned trackIndex() const { return trackIndex_; }
    const SndSample* currentStream() const { return pCurrentStream_.get(); }
    const SndSample* fadingStream() const { return pFadingStream_.get(); }
    const CtlCountedPtr<MusicTrackList>& trackList() const { return trackList_; }

    friend std::ostream& operator<<(std::ostream& out, const MusicChannel& channel);

private:
    bool startTrack(const MusicTrack& track);
    bool nextTrack(const MusicTrack** ppTrack, unsigned* pIndex) const;
    void setVolume(float volume);
    bool isSingleLoopingTrack() const;
    void deleteFades();

    double trackStart_ = 0;
    double fadeInTime_ = 0;
    double fadeOutStart_ = 0;
    double trackEnd_ = 0;
    double fadingStart_ = 0;
    double fadingEnd_ = 0;
    std::unique_ptr<MusicFade> pFadeIn_;
    std::unique_ptr<MusicFade> pFadeOut_;
    std::unique_ptr<MusicFade> pFadingFade_;
    float trackVolume_ = 1.0f;
    float fadingVolume_ = 0;
    MusicPlayer& player_;
    string name_;
    CtlCountedPtr<MusicTrackList> trackList_;
    std::unique_ptr<SndSample> pCurrentStream_;
    std::unique_ptr<SndSample> pFadingStream_;
    unsigned trackIndex_ = 0;
    State state_ = IDLE;
    FadingState fadingState_ = NOT_FADING;
};
