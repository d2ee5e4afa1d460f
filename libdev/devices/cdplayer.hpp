#pragma once
// DevCDPlayer: plays audio tracks of the CD: one track, a range, a play list or random tracks,
// moving on when the device reports that a stretch has finished (notify). No CD drive exists on
// these machines, so the player reports none (exists is false) and ignores notifications.
// Track indices count from 0.

#include "devices/cdplaylist.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class DevCDPlayerImpl;

class DevCDPlayer
{
public:
    enum PlayMode : std::int32_t
    {
        PLAY_LIST_ONCE = 0,
        PLAY_LIST_LOOPING = 1,
        ONE_TRACK = 3,
        ONE_TRACK_REPEATING = 4,
        IDLE = 5,
        RANDOM_TRACKS = 7
    };

    // The notification code of a stretch played to its end.
    static constexpr int notifySuccessful = 2;

    static DevCDPlayer& instance();
    ~DevCDPlayer();
    DevCDPlayer(const DevCDPlayer&) = delete;
    DevCDPlayer& operator=(const DevCDPlayer&) = delete;

    bool exists() const;
    std::int32_t trackCount() const;
    std::int32_t currentTrackIndex() const;
    // Seconds of the current track.
    std::int32_t trackLength() const;
    std::int32_t runningTime() const { return 0; }
    std::int32_t remainingTime() const { return 0; }
    bool isPlaying() const;
    bool isReady() const;
    PlayMode playMode() const { return playMode_; }

    void playAll();
    void playFrom(std::int32_t track);
    void playTrack(std::int32_t track, bool repeat);
    void playPlayList(const DevCDPlayList& list, bool loop);
    // From first to last inclusive; track -1 starts with a random one of the range.
    void playRandom(std::int32_t first, std::int32_t last, std::int32_t track);
    void stop();
    void notify(int code, std::uint32_t deviceId);

    bool hasVolumeControl() const;
    std::int32_t volumePercent() const;
    void setVolumePercent(std::uint32_t percent);

    friend std::ostream& operator<<(std::ostream& out, const DevCDPlayer& player);

private:
    DevCDPlayer();

    // Plays one track, or from it to the end of the disc; closes the device when that fails.
    void playStretch(std::int32_t track, bool oneTrack);
    std::int32_t randomTrack();
    bool lengthOf(std::uint32_t track, int* pMinutes, int* pSeconds) const;
    void close();

    std::uint32_t deviceId_ = 0;
    PlayMode playMode_ = IDLE;
    std::unique_ptr<DevCDPlayerImpl> pImpl_;
    std::int32_t currentTrack_ = 0;
    bool opened_ = false;
};
