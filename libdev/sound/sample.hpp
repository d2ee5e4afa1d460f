#pragma once
// SndSample: one voice of the sound device: a plain sample, a stream or a positional sample.
// Positional samples of spatial type POINT use a 3D voice; the fake types play on a plain voice
// whose volume (and, for FAKE_POINT, pan) updateFakeSpatial computes from the listener.
// The sound data must outlive the sample; deleting the sample releases its voice.

#include "sound/sound.hpp"

#include "maths/point3d.hpp"

#include <iosfwd>
#include <memory>

class SndSoundData;
class SndSampleImpl;

class SndSample
{
public:
    explicit SndSample(std::unique_ptr<SndSampleImpl> pImpl);
    virtual ~SndSample();
    SndSample(const SndSample&) = delete;
    SndSample& operator=(const SndSample&) = delete;

    SndSampleKind kind() const;
    bool isPositional() const;
    const SndSoundData& data() const;

    // 0 plays endlessly; a voice already playing only takes the new count.
    void play(int loopCount);
    void playLooping();
    // Stops when playing, and rewinds in every case.
    void stop();
    bool isPlaying() const;

    void setPosition(float seconds);
    float position() const;
    float duration() const;

    // Plain samples and streams.
    void setVolume(float volume);
    float volume() const;
    void setPan(float pan);
    float pan() const;

    // Positional samples.
    SndSpatialType spatialType() const;
    void setMinDistance(float distance);
    void setMaxDistance(float distance);
    float minDistance() const;
    float maxDistance() const;
    void set3DPosition(const MexPoint3d& position);
    const MexPoint3d& position3D() const;
    void updateFakeSpatial();

    // What the voice was last given, as the output takes it (0 to 127; the pan -1 for a stream).
    int outputVolume() const;
    int outputPan() const;

    // For the device that makes the sample.
    SndSampleImpl& impl() { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const SndSample& sample);

private:
    std::unique_ptr<SndSampleImpl> pImpl_;
};
