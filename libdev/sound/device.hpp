#pragma once
// SndDevice: the one sound output, with its 3D provider, listener and master volume. It loads or
// describes sound files and makes plain, streamed and positional samples; everything it returns
// belongs to the caller. Main thread only.

#include "sound/sound.hpp"

#include <iosfwd>
#include <memory>

namespace platform::audio
{
class Device;
class Voice;
}

class SndListener;
class SndSample;
class SndSoundData;
class SndDeviceImpl;

class SndDevice
{
public:
    // Made by openSoundDeviceWithProvider.
    explicit SndDevice(std::unique_ptr<platform::audio::Device> pOutput);
    ~SndDevice();
    SndDevice(const SndDevice&) = delete;
    SndDevice& operator=(const SndDevice&) = delete;

    SndSoundData* loadSound(const SysPathName& path);
    SndSoundData* openStreamSound(const SysPathName& path);

    SndSample* createSample(const SndSoundData& data);
    SndSample* createStream(const SndSoundData& data);
    SndSample* create3DSample(const SndSoundData& data, SndSpatialType spatialType);
    SndSample* create3DStream(const SndSoundData& data, SndSpatialType spatialType);

    SndListener& listener();

    void setMasterVolume(float volume);
    float masterVolume() const;

    // The length of a sound file in seconds (1/128 s more than the decoder reports), 0 when it
    // cannot be decoded.
    float measureDuration(const SysPathName& path);

    platform::audio::Device& output();
    // Called by a SAMPLE_3D sample that is deleted, before it releases its voice.
    void forget3DVoice(platform::audio::Voice* pVoice);
    SndDeviceImpl& impl() { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const SndDevice& device);

private:
    std::unique_ptr<SndDeviceImpl> pImpl_;
};
