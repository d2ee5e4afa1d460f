#pragma once
// MusicPlayer: the named music channels, their common clock and the music volume, which
// multiplies every volume the channels set. Main thread only.

#include "containers/list.hpp"
#include "containers/string.hpp"

#include <iosfwd>
#include <string_view>

class DevTime;
class MusicChannel;
class SndDevice;

class MusicPlayer
{
public:
    // The clock is the device clock unless a caller gives its own.
    explicit MusicPlayer(SndDevice& device);
    MusicPlayer(SndDevice& device, const DevTime& clock);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Reads the clock and updates every channel that is busy; false when one failed to start a track.
    bool update();

    // Null when a channel of that name exists.
    MusicChannel* addChannel(const string& name);
    MusicChannel* channel(std::string_view name) const;
    void removeAllChannels();
    void keepOnlyChannel(std::string_view name);

    float musicVolume() const { return musicVolume_; }
    void setMusicVolume(float volume) { musicVolume_ = volume; }

    double currentTime() const { return currentTime_; }
    SndDevice& device() const { return device_; }

    friend std::ostream& operator<<(std::ostream& out, const MusicPlayer& player);

private:
    double currentTime_;
    SndDevice& device_;
    ctl_list<MusicChannel*> channels_;
    float musicVolume_ = 1.0f;
    const DevTime& clock_;
};
