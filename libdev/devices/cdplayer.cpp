/*
 * Turns requests to play a track, the disc, a list or random tracks into single stretches on the
 * CD device, and remembers a mode so that notify() can start the next stretch when one ends. Every
 * play method goes through playStretch(), which does nothing while the device is closed and closes
 * it when the play command fails. After that the device queries answer 0, -1 or false, and
 * notifications are ignored. Track indices count from 0 here but from 1 on the device, so 1 is
 * added or taken away wherever the two meet.
 */
#include "devices/cdplayer.hpp"

#include "devices/mixerline.hpp"

#include "maths/basicrandom.hpp"
#include "platform/audio/cd.hpp"

#include <algorithm>
#include <ostream>

namespace au = platform::audio;

// Keeps the mixer and random generator headers out of cdplayer.hpp. Since that header only
// declares this class, the player's destructor has to be defined below it, where the unique_ptr
// can delete a complete type.
class DevCDPlayerImpl
{
public:
    DevCDPlayerImpl() : mixerLine_(DevMixerLine::CD_AUDIO) {}

    DevMixerLine mixerLine_;
    DevCDPlayList playList_;
    std::int32_t rangeFirst_ = 0;
    // One past the last track of the random range. With both bounds at 0 the range is empty, so
    // randomTrack() gives -1 until playRandom() sets them.
    std::int32_t rangeEnd_ = 0;
    MexBasicRandom random_;
};

DevCDPlayer& DevCDPlayer::instance()
{
    static DevCDPlayer player;
    return player;
}

DevCDPlayer::DevCDPlayer() : pImpl_(std::make_unique<DevCDPlayerImpl>())
{
    if (au::cdOpen(&deviceId_) == au::cdErrorNone)
    {
        // playStretch() sends positions as track, minute, second and frame, so a device that
        // refuses this format is closed again.
        if (au::cdSetTimeFormatTmsf(deviceId_) != au::cdErrorNone)
            close();
        else
            opened_ = true;
    }
    // Comes after the opening because trackCount() reads opened_ and gives 0 for a closed device.
    pImpl_->playList_ = DevCDPlayList(trackCount(), DevCDPlayList::SEQUENTIAL);
}

DevCDPlayer::~DevCDPlayer()
{
    // Has to come before close(), which clears opened_ and would make stop() skip the device.
    stop();
    close();
}

void DevCDPlayer::close()
{
    // Id 0 stands for no device, so a second close() does not reach the device again.
    if (deviceId_ != 0)
        au::cdClose(deviceId_);
    deviceId_ = 0;
    opened_ = false;
}

bool DevCDPlayer::exists() const
{
    return opened_;
}

std::int32_t DevCDPlayer::trackCount() const
{
    std::uint32_t count = 0;
    if (!opened_ || au::cdTrackCount(deviceId_, &count) != au::cdErrorNone)
        return 0;
    return static_cast<std::int32_t>(count);
}

std::int32_t DevCDPlayer::currentTrackIndex() const
{
    std::uint32_t track = 0;
    if (!opened_ || au::cdCurrentTrack(deviceId_, &track) != au::cdErrorNone)
        return -1;
    return static_cast<std::int32_t>(track) - 1;
}

bool DevCDPlayer::lengthOf(std::uint32_t track, int* pMinutes, int* pSeconds) const
{
    // The minutes are in the low byte and the seconds in the next one: 0x2D03 is 3 minutes 45
    // seconds, which trackLength() turns into 225. On failure the caller's values stay untouched.
    std::uint32_t length = 0;
    if (!opened_ || au::cdTrackLength(deviceId_, track, &length) != au::cdErrorNone)
        return false;
    *pMinutes = static_cast<int>(length & 0xff);
    *pSeconds = static_cast<int>((length >> 8) & 0xff);
    return true;
}

std::int32_t DevCDPlayer::trackLength() const
{
    int minutes = 0;
    int seconds = 0;
    if (!lengthOf(static_cast<std::uint32_t>(currentTrackIndex() + 1), &minutes, &seconds))
        return 0;
    return minutes * 60 + seconds;
}

bool DevCDPlayer::isPlaying() const
{
    bool present = false;
    std::uint32_t mode = 0;
    return opened_ && au::cdMediaPresent(deviceId_, &present) == au::cdErrorNone && present &&
           au::cdMode(deviceId_, &mode) == au::cdErrorNone && mode == au::cdModePlaying;
}

bool DevCDPlayer::isReady() const
{
    std::uint32_t mode = 0;
    if (!opened_ || au::cdMode(deviceId_, &mode) != au::cdErrorNone)
        return false;
    return mode != au::cdModeNotReady && mode != au::cdModeOpen;
}

// A single track ends where the following one starts; the last track, or a run to the end of the
// disc, ends at the last track's own length. On a disc of 10, index 2 alone runs from the start of
// device track 3 to the start of track 4, while index 9 runs from the start of track 10 to its
// full minutes and seconds.
void DevCDPlayer::playStretch(std::int32_t track, bool oneTrack)
{
    if (!opened_)
        return;
    const std::int32_t count = trackCount();
    const std::int32_t last = count - 1;
    const std::uint32_t from = au::cdTmsf(track + 1, 0, 0, 0);
    std::uint32_t to = 0;
    int minutes = 0;
    int seconds = 0;
    if (oneTrack && track < last)
        to = au::cdTmsf(track + 2, 0, 0, 0);
    else if (lengthOf(static_cast<std::uint32_t>(last + 1), &minutes, &seconds))
        to = au::cdTmsf(last + 1, minutes, seconds, 0);
    if (au::cdPlay(deviceId_, from, to) != au::cdErrorNone)
        close();
}

void DevCDPlayer::playAll()
{
    playStretch(0, false);
}

void DevCDPlayer::playFrom(std::int32_t track)
{
    playStretch(track, false);
}

void DevCDPlayer::playTrack(std::int32_t track, bool repeat)
{
    // notify() replays this index when the mode is ONE_TRACK_REPEATING.
    currentTrack_ = track;
    playStretch(track, true);
    playMode_ = repeat ? ONE_TRACK_REPEATING : ONE_TRACK;
}

void DevCDPlayer::playPlayList(const DevCDPlayList& list, bool loop)
{
    // When looping, notify() passes the player's own list back in, and that needs no copy.
    if (&list != &pImpl_->playList_)
        pImpl_->playList_ = list;
    DevCDPlayList& playList = pImpl_->playList_;
    // Puts the position on the first selection, the one started here, so that next() in notify()
    // yields the second.
    playList.rewind();
    if (!playList.empty())
    {
        currentTrack_ = playList.first();
        playStretch(currentTrack_, true);
    }
    playMode_ = loop ? PLAY_LIST_LOOPING : PLAY_LIST_ONCE;
}

// A track of the random range other than the current one (the only one when the range holds one);
// -1 when the range lies beyond the disc.
std::int32_t DevCDPlayer::randomTrack()
{
    const std::int32_t count = trackCount();
    const std::int32_t first = pImpl_->rangeFirst_;
    if (first >= count)
        return -1;
    const std::int32_t end = std::min(count, pImpl_->rangeEnd_);
    if (first >= end)
        return -1;
    // With a single track the loop below could never draw a different one and would not end if
    // that track were the current one.
    if (end - first == 1)
        return first;
    std::int32_t track = currentTrack_;
    // Scales the draw to the size of the range. For tracks 2 to 5, end - first is 4, and a draw of
    // 16384 gives 2 + 4 * 0.5 = 4.
    while (track == currentTrack_)
        track = first + static_cast<std::int32_t>(static_cast<float>(end - first) *
                                                  static_cast<float>(pImpl_->random_.next()) / 32768.0f);
    return track;
}

void DevCDPlayer::playRandom(std::int32_t first, std::int32_t last, std::int32_t track)
{
    pImpl_->rangeFirst_ = first;
    // The caller's last track is inclusive, the stored end is not.
    pImpl_->rangeEnd_ = last + 1;
    const std::int32_t chosen = track == -1 ? randomTrack() : track;
    if (chosen >= 0)
    {
        currentTrack_ = chosen;
        playStretch(chosen, true);
    }
    playMode_ = RANDOM_TRACKS;
}

void DevCDPlayer::stop()
{
    if (opened_)
        au::cdStop(deviceId_);
}

void DevCDPlayer::notify(int code, std::uint32_t)
{
    if (!opened_ || code != notifySuccessful)
        return;
    DevCDPlayList& playList = pImpl_->playList_;
    switch (playMode_)
    {
    case PLAY_LIST_ONCE:
        if (!playList.atEnd())
        {
            currentTrack_ = playList.next();
            playStretch(currentTrack_, true);
        }
        break;
    case PLAY_LIST_LOOPING:
        // At the end, playPlayList() rewinds the list and starts its first selection again.
        if (playList.atEnd())
            playPlayList(playList, true);
        else
        {
            currentTrack_ = playList.next();
            playStretch(currentTrack_, true);
        }
        break;
    case ONE_TRACK_REPEATING:
        playTrack(currentTrack_, true);
        break;
    case RANDOM_TRACKS:
    {
        const std::int32_t track = randomTrack();
        if (track >= 0)
        {
            currentTrack_ = track;
            playStretch(track, true);
        }
        break;
    }
    // After ONE_TRACK nothing follows, so the player just falls silent.
    default:
        break;
    }
}

bool DevCDPlayer::hasVolumeControl() const
{
    return pImpl_->mixerLine_.kind() != DevMixerLine::NONE;
}

std::int32_t DevCDPlayer::volumePercent() const
{
    // The fraction is cut off, not rounded: 0.756 gives 75.
    return static_cast<std::int32_t>(pImpl_->mixerLine_.volume() * 100);
}

void DevCDPlayer::setVolumePercent(std::uint32_t percent)
{
    // Capped before scaling, so 250 sets the same full volume, 1.0, as 100.
    pImpl_->mixerLine_.setVolume(static_cast<float>(std::min<std::uint32_t>(percent, 100)) / 100.0f);
}

std::ostream& operator<<(std::ostream& out, const DevCDPlayer& player)
{
    return out << "Number of tracks " << player.trackCount() << std::endl
               << "Current Track " << player.currentTrackIndex() << std::endl
               << "Track time " << player.trackLength() << std::endl
               << "Track running time " << 0 << std::endl
               << "Track remaining time " << 0 << std::endl;
}
