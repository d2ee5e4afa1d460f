/*
 * Runs two small state machines side by side: state_ for the current stream and fadingState_ for
 * the stream on its way out. Both play and update reach startTrack, which opens a stream and sets
 * the times that later updates compare with the player's clock. fadeOut moves the current stream
 * into the fading slot and so frees the current slot for the next track. The time comes from
 * MusicPlayer::currentTime, so all steps within one update see the same moment. Channel and track
 * list point at each other, and both links have to change together.
 */
#include "music/channel.hpp"

#include "music/fade.hpp"
#include "music/player.hpp"
#include "music/track.hpp"
#include "music/tracklist.hpp"

#include "base/debugprint.hpp"
#include "sound/device.hpp"
#include "sound/sample.hpp"
#include "sound/sound.hpp"
#include "sound/sounddata.hpp"

#include <ostream>
#include <string>

MusicChannel::MusicChannel(MusicPlayer& player, const string& name) : player_(player), name_(name) {}

MusicChannel::~MusicChannel()
{
    deleteFades();
    pFadingFade_.reset();
    pCurrentStream_.reset();
    pFadingStream_.reset();
    // Other holders may keep the list alive, so its pointer back to this channel is cleared before
    // the channel goes.
    if (trackList_.isSet())
        trackList_->setChannel(nullptr);
    trackList_ = nullptr;
}

// Drops the fades of the current track. pFadingFade_ is left alone, as it belongs to the stream
// that is fading out.
void MusicChannel::deleteFades()
{
    pFadeIn_.reset();
    pFadeOut_.reset();
}

void MusicChannel::setVolume(float volume)
{
    if (pCurrentStream_)
        pCurrentStream_->setVolume(volume);
}

bool MusicChannel::isSingleLoopingTrack() const
{
    return trackList_.isSet() && trackList_->isSingleLoopingTrack();
}

bool MusicChannel::play(CtlCountedPtr<MusicTrackList> trackList, const MusicFade* pFade)
{
    if (state_ != IDLE)
    {
        if (pFade)
            fadeOut(*pFade);
        else
        {
            deleteFades();
            pCurrentStream_.reset();
            state_ = IDLE;
        }
    }
    // Lists are compared by identity, not content: the same list keeps its link and just restarts
    // at track 0.
    if (!trackList_.isSet() || trackList_.operator->() != trackList.operator->())
    {
        // The old list is unlinked before the assignment, which may release the last reference to
        // it.
        if (trackList_.isSet())
            trackList_->setChannel(nullptr);
        trackList_ = trackList;
        if (trackList_.isSet())
            trackList_->setChannel(this);
    }
    // A list without tracks has nothing to start.
    if (!trackList_.isSet() || trackList_->tracks().empty())
        return false;
    const bool started = startTrack(*trackList_->tracks()[0]);
    if (started)
        trackIndex_ = 0;
    return started;
}

void MusicChannel::fadeOut(const MusicFade& fade)
{
    // There is one fading slot, so a stream still fading from an earlier call is cut here.
    if (fadingState_ != NOT_FADING)
    {
        pFadingStream_.reset();
        pFadingFade_.reset();
        fadingState_ = NOT_FADING;
    }
    // An idle channel has nothing to fade.
    if (!pCurrentStream_)
    {
        state_ = IDLE;
        return;
    }
    // A fade time of zero also takes this branch, which keeps fadeOutFactor from dividing by it.
    // The quiet stream stays until update handles FADED.
    if (fade.fadeTime() <= 1.0 / 15)
    {
        pFadingStream_ = std::move(pCurrentStream_);
        pFadingStream_->setVolume(quietVolume);
        state_ = IDLE;
        fadingState_ = FADED;
        return;
    }
    fadingStart_ = player_.currentTime();
    fadingEnd_ = fadingStart_ + fade.fadeTime();
    // The volume has to be read before the move below empties pCurrentStream_.
    fadingVolume_ = pCurrentStream_->volume();
    pFadingFade_ = std::make_unique<MusicFade>(fade);
    pFadingStream_ = std::move(pCurrentStream_);
    state_ = IDLE;
    fadingState_ = FADING_OUT;
}

// Replaces the fades, the stream and the times. On failure the stream and state_ stay as they
// were, so callers empty the current slot and set IDLE first.
bool MusicChannel::startTrack(const MusicTrack& track)
{
    deleteFades();
    SndDevice& device = player_.device();
    std::unique_ptr<SndSoundData> pData(device.openStreamSound(track.audioFile()));
    std::unique_ptr<SndSample> pStream(device.createStream(*pData));
    if (!pStream)
    {
        const std::string shown = sndShownPath(track.audioFile());
        sndWarnOnce("music " + shown, "The music file '" + shown + "' cannot be played; its track is silent");
        return false;
    }
    pCurrentStream_ = std::move(pStream);
    trackStart_ = player_.currentTime();
    trackEnd_ = trackStart_ + pCurrentStream_->duration();
    trackVolume_ = track.volume();
    state_ = PLAYING;
    // With music volume 0.5 and track volume 0.8 the stream starts at 0.4; with a fade-in it
    // starts at 0.5 * quietVolume instead, and update raises it.
    float factor = trackVolume_;
    if (track.fadeIn())
    {
        fadeInTime_ = track.fadeIn()->fadeTime();
        pFadeIn_ = std::make_unique<MusicFade>(*track.fadeIn());
        factor = quietVolume;
        state_ = FADING_IN;
    }
    if (track.fadeOut())
    {
        // Counted from the track's start, unlike trackEnd_, which is a clock time: a 2 s track
        // with a 0.5 s fade-out gives 1.5.
        fadeOutStart_ = pCurrentStream_->duration() - track.fadeOut()->fadeTime();
        pFadeOut_ = std::make_unique<MusicFade>(*track.fadeOut());
    }
    pCurrentStream_->setVolume(player_.musicVolume() * factor);
    if (isSingleLoopingTrack())
        pCurrentStream_->playLooping();
    else
        pCurrentStream_->play(1);
    return true;
}

// Finds the track after trackIndex_ without moving to it; the caller stores the index. With two
// tracks and index 1, the next index 2 wraps to 0 if the list loops, else the result is false and
// the outputs stay untouched.
bool MusicChannel::nextTrack(const MusicTrack** ppTrack, unsigned* pIndex) const
{
    if (!trackList_.isSet() || trackList_->tracks().empty())
        return false;
    unsigned index = trackIndex_ + 1;
    if (index >= trackList_->tracks().size())
    {
        if (!trackList_->loops())
            return false;
        index = 0;
    }
    *ppTrack = trackList_->tracks()[index];
    *pIndex = index;
    return true;
}

// Handles the current stream first, then the fading one. A fade begun in the first switch is
// therefore seen by the second in the same call, with zero time gone and so still at full volume.
bool MusicChannel::update()
{
    const double now = player_.currentTime();
    const double elapsed = now - trackStart_;
    const float musicVolume = player_.musicVolume();
    bool result = true;

    switch (state_)
    {
    case FADING_IN:
        if (elapsed > fadeInTime_)
        {
            setVolume(musicVolume * trackVolume_);
            state_ = PLAYING;
        }
        else
            setVolume(static_cast<float>(pFadeIn_->fadeInFactor(elapsed)) * trackVolume_ * musicVolume);
        break;
    case PLAYING:
        if (pFadeOut_)
        {
            if (elapsed > fadeOutStart_)
            {
                const MusicFade fade = *pFadeOut_;
                fadeOut(fade);
                const MusicTrack* pNext = nullptr;
                unsigned index = 0;
                // A next track without a fade-in is left to the FADED case below, which works out
                // the same index because trackIndex_ has not moved.
                if (nextTrack(&pNext, &index) && pNext->fadeIn())
                {
                    trackIndex_ = index;
                    startTrack(*pNext);
                }
            }
            else
                setVolume(musicVolume * trackVolume_);
        }
        else if (now > trackEnd_)
        {
            // A single looping track goes on playing, so it must not be made quiet.
            if (!isSingleLoopingTrack())
                setVolume(quietVolume);
            state_ = ENDED;
        }
        else
            setVolume(musicVolume * trackVolume_);
        break;
    case ENDED:
        if (isSingleLoopingTrack())
        {
            // The stream loops by itself through playLooping; just the times move on, and no new
            // stream is opened.
            trackStart_ = now;
            trackEnd_ = now + pCurrentStream_->duration();
            state_ = PLAYING;
        }
        else
        {
            // The slot is emptied and set to IDLE before the next start, so the channel is idle if
            // the list is over or the track fails to open.
            deleteFades();
            pCurrentStream_.reset();
            state_ = IDLE;
            const MusicTrack* pNext = nullptr;
            unsigned index = 0;
            if (nextTrack(&pNext, &index))
            {
                trackIndex_ = index;
                result = startTrack(*pNext);
            }
        }
        break;
    case IDLE:
        break;
    }

    switch (fadingState_)
    {
    case FADING_OUT:
        if (now > fadingEnd_)
        {
            pFadingStream_->setVolume(quietVolume);
            fadingState_ = FADED;
            return result;
        }
        // The recorded volume already holds the music volume.
        pFadingStream_->setVolume(static_cast<float>(pFadingFade_->fadeOutFactor(static_cast<float>(now - fadingStart_))) *
                                  fadingVolume_);
        break;
    case FADED:
    {
        pFadingStream_.reset();
        pFadingFade_.reset();
        fadingState_ = NOT_FADING;
        if (!trackList_.isSet() || trackList_->tracks().empty())
            return result;
        unsigned next = trackIndex_ + 1;
        if (next >= trackList_->tracks().size())
        {
            if (!trackList_->loops())
                return result;
            next = 0;
        }
        const MusicTrack& track = *trackList_->tracks()[next];
        // A next track with a fade-in was started when the fade-out began, and any track now
        // playing keeps state_ from being IDLE.
        if (!track.fadeIn() && state_ == IDLE)
        {
            trackIndex_ = next;
            return startTrack(track);
        }
        break;
    }
    case NOT_FADING:
        break;
    }
    return result;
}

// Does not call back into the list, unlike the destructor. A stream that is fading out is left to
// finish; the FADED case then finds no list and starts nothing.
void MusicChannel::detachTrackList()
{
    if (state_ != IDLE)
    {
        deleteFades();
        pCurrentStream_.reset();
        state_ = IDLE;
    }
    trackList_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const MusicChannel& channel)
{
    baseWriteDebugStart(out, "MusicChannel", &channel);
    out << " name " << channel.name_ << " state " << channel.state_ << " fading state " << channel.fadingState_
        << " track " << channel.trackIndex_ << " volume " << channel.trackVolume_ << " start " << channel.trackStart_
        << " end " << channel.trackEnd_ << " fading " << channel.fadingStart_ << " to " << channel.fadingEnd_
        << std::endl;
    baseWriteDebugEnd(out, "MusicChannel", &channel);
    return out;
}
