#pragma once
// The state of one SndSample; made by the sound device.

#include "sound/sound.hpp"

#include "maths/point3d.hpp"
#include "platform/audio/audio.hpp"

#include <cstdint>
#include <memory>

class SndDevice;
class SndSoundData;

class SndSampleImpl
{
public:
    SndSampleKind kind_ = SAMPLE;
    std::unique_ptr<platform::audio::Voice> pVoice_; // SAMPLE and SAMPLE_3D
    std::unique_ptr<platform::audio::Stream> pStream_;
    const SndSoundData* pData_ = nullptr;
    SndDevice* pDevice_ = nullptr;
    float length_ = 0;
    float volume_ = 1.0f;
    float pan_ = 0;
    bool positional_ = false;
    MexPoint3d position_;
    float minDistance_ = 5.0f;
    float maxDistance_ = 50.0f;
    SndSpatialType spatialType_ = POINT;
    // SAMPLE_3D only, from the file's header.
    std::uint32_t frameSize_ = 0;
    std::uint32_t bytesPerSecond_ = 0;
    std::uint32_t dataLength_ = 0;
};
