/*
 * Turns sound files into sound data, and sound data into samples that play through one platform
 * output. A file's image is used from its fifth byte on, both to measure its length and to feed a
 * voice. Loaded data keeps that image, while a stream opens its file again by path. The create
 * functions fill a SndSampleImpl and hand it to a new SndSample, which points back to the device
 * and to the caller's sound data. Voices of SAMPLE_3D samples are also listed here until their
 * sample is deleted, so those samples must go before the device does.
 */
#include "sound/device.hpp"

#include "sound/impl/sampleimpl.hpp"
#include "sound/listener.hpp"
#include "sound/sample.hpp"
#include "sound/sounddata.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "platform/audio/audio.hpp"
#include "system/pathname.hpp"

#include <algorithm>
#include <ostream>

class SndDeviceImpl
{
public:
    // Declared before the listener, which keeps a reference to it.
    std::unique_ptr<platform::audio::Device> pOutput_;
    std::unique_ptr<SndListener> pListener_;
    // Kept as the caller gave it, since the step sent to the output is truncated and could not be
    // turned back into the same number.
    float masterVolume_ = 1.0f;
    // The live SAMPLE_3D voices, so that a master volume change reaches them.
    ctl_vector<platform::audio::Voice*> voices3d_;
};

namespace
{
// Scales 0 to 1 onto the output's 0 to 127 and drops the fraction: 0.5 gives 63.5 and so 63.
// Nothing is clamped, so the caller keeps the volume in range.
int toOutputVolume(float volume)
{
    return static_cast<int>(volume * 127);
}

// The file's image as the sound code keeps it; empty when the file cannot be read.
std::vector<std::uint8_t> fileImage(const SysPathName& path)
{
    const std::filesystem::path file = sndDataFile(path);
    if (file.empty())
        return {};
    return platform::audio::readFileImage(file.string());
}

// Length in seconds, or 0 when the image is too short, cannot be decoded or has no usable sample
// rate. The size test comes first because the subtraction after it is unsigned and would wrap
// round.
float durationOf(const std::vector<std::uint8_t>& image)
{
    platform::audio::SoundInfo info;
    if (image.size() <= 4 || !platform::audio::soundInfo(image.data() + 4, image.size() - 4, &info) ||
        info.sampleRate <= 0)
        return 0;
    // Multiplying before dividing keeps the part below a second: 66150 frames at 44100 Hz give
    // 1500 ms, which the next line turns into 1.5078125 s.
    const auto milliseconds = static_cast<std::int64_t>(info.frames * 1000 / static_cast<std::uint64_t>(info.sampleRate));
    return static_cast<float>(milliseconds) * 0.001f + 0.0078125f;
}

// Gives a voice the data of formats 0 to 2; UNKNOWN leaves it without data.
void giveSound(platform::audio::Voice& voice, const SndSoundData& data)
{
    if (data.format() == UNKNOWN || !data.image())
        return;
    // Skips the same four leading bytes as durationOf.
    voice.setSound(data.image() + 4, data.imageSize() - 4);
}
} // namespace

SndDevice::SndDevice(std::unique_ptr<platform::audio::Device> pOutput) : pImpl_(std::make_unique<SndDeviceImpl>())
{
    pImpl_->pOutput_ = std::move(pOutput);
    // The listener keeps a reference to the output, so the output has to be in place first.
    pImpl_->pListener_ = std::make_unique<SndListener>(*pImpl_->pOutput_);
    // Full volume, to agree with the initial masterVolume_ of 1.
    pImpl_->pOutput_->setMasterVolume(127);
    pImpl_->voices3d_.setPendingReserve(32);
}

SndDevice::~SndDevice()
{
    // The listener goes first because it refers to the output.
    pImpl_->pListener_.reset();
    pImpl_->pOutput_.reset();
}

platform::audio::Device& SndDevice::output()
{
    return *pImpl_->pOutput_;
}

// Reads the whole file to find its length and then drops the image.
float SndDevice::measureDuration(const SysPathName& path)
{
    return durationOf(fileImage(path));
}

// Does not return null for an unreadable file: the result then has an empty image and a duration
// of 0.
SndSoundData* SndDevice::loadSound(const SysPathName& path)
{
    const SndSoundFormat format = sndDetectFormat(path);
    std::vector<std::uint8_t> image = fileImage(path);
    // Has to be measured before the image is moved into the sound data below.
    const float duration = durationOf(image);
    return new SndLoadedSoundData(path, format, duration, std::move(image));
}

SndSoundData* SndDevice::openStreamSound(const SysPathName& path)
{
    return new SndStreamedSoundData(path, sndDetectFormat(path), measureDuration(path));
}

// No voice left in the output: the create functions give none.
SndSample* SndDevice::createSample(const SndSoundData& data)
{
    // The false asks for a plain voice; create3DSample passes true for a 3D one.
    auto pVoice = std::make_unique<platform::audio::Voice>(*pImpl_->pOutput_, false);
    if (!pVoice->isOpen())
        return nullptr;
    auto pImpl = std::make_unique<SndSampleImpl>();
    pImpl->kind_ = SAMPLE;
    pImpl->pDevice_ = this;
    pImpl->pData_ = &data;
    pImpl->length_ = data.duration();
    pImpl->pVoice_ = std::move(pVoice);
    // Data without a usable image still yields a sample, just one whose voice has nothing to play.
    giveSound(*pImpl->pVoice_, data);
    return new SndSample(std::move(pImpl));
}

// Works from the path in the data, not from an image, and gives null when the file is not found or
// the stream does not open.
SndSample* SndDevice::createStream(const SndSoundData& data)
{
    const std::filesystem::path file = sndDataFile(data.path());
    if (file.empty())
        return nullptr;
    auto pStream = std::make_unique<platform::audio::Stream>(*pImpl_->pOutput_, file.string());
    if (!pStream->isOpen())
        return nullptr;
    auto pImpl = std::make_unique<SndSampleImpl>();
    pImpl->kind_ = STREAM;
    pImpl->pDevice_ = this;
    pImpl->pData_ = &data;
    pImpl->length_ = data.duration();
    pImpl->pStream_ = std::move(pStream);
    return new SndSample(std::move(pImpl));
}

SndSample* SndDevice::create3DSample(const SndSoundData& data, SndSpatialType spatialType)
{
    // The other types keep kind SAMPLE and a plain voice; the positional flag is what lets
    // updateFakeSpatial steer them.
    if (spatialType != POINT)
    {
        SndSample* pSample = createSample(data);
        if (!pSample)
            return nullptr;
        pSample->impl().positional_ = true;
        pSample->impl().spatialType_ = spatialType;
        return pSample;
    }
    auto pVoice = std::make_unique<platform::audio::Voice>(*pImpl_->pOutput_, true);
    if (!pVoice->isOpen())
        return nullptr;
    auto pImpl = std::make_unique<SndSampleImpl>();
    pImpl->kind_ = SAMPLE_3D;
    pImpl->pDevice_ = this;
    pImpl->pData_ = &data;
    pImpl->length_ = data.duration();
    pImpl->positional_ = true;
    pImpl->spatialType_ = POINT;
    pImpl->pVoice_ = std::move(pVoice);
    // Stays valid when pImpl is moved below, because the voice itself is on the heap and does not
    // move.
    platform::audio::Voice& voice = *pImpl->pVoice_;
    if (data.image())
        voice.setSound(data.image() + 4, data.imageSize() - 4);
    const platform::audio::SoundInfo& info = voice.info();
    // Bytes per frame: 16 bits and 2 channels give 4, so 44100 Hz makes 176400 bytes per second.
    // With 4 bits the integer division gives 0, which the case below handles.
    pImpl->frameSize_ = static_cast<std::uint32_t>(info.bitsPerSample / 8 * info.channels);
    pImpl->bytesPerSecond_ = pImpl->frameSize_ * static_cast<std::uint32_t>(info.sampleRate);
    pImpl->dataLength_ = info.dataBytes;
    // Compressed data (IMA ADPCM has 4 bits per sample) has no whole-byte frame: offsets are
    // then taken at the data's average rate, to the byte.
    if (pImpl->frameSize_ == 0 && info.seconds() > 0)
    {
        pImpl->frameSize_ = 1;
        pImpl->bytesPerSecond_ = static_cast<std::uint32_t>(info.dataBytes / info.seconds());
    }
    // A borrowed pointer: the sample owns the voice and its destructor takes it off this list.
    pImpl_->voices3d_.push_back(&voice);
    // setMasterVolume reaches the voices that exist when it is called, so a new one has to pick up
    // the current volume here.
    voice.setVolume(toOutputVolume(pImpl_->masterVolume_));
    const SndVector origin = sndConvertAxes(0, 0, 0);
    voice.setPosition(origin.x, origin.y, origin.z);
    // Maximum first, then minimum; the same values as the defaults in SndSampleImpl.
    voice.setDistances(50.0f, 5.0f);
    return new SndSample(std::move(pImpl));
}

SndSample* SndDevice::create3DStream(const SndSoundData& data, SndSpatialType spatialType)
{
    SndSample* pSample = createStream(data);
    if (!pSample)
        return nullptr;
    // Streams have no 3D voice: a point stream plays as a fake point.
    pSample->impl().positional_ = true;
    pSample->impl().spatialType_ = spatialType == POINT ? FAKE_POINT : spatialType;
    return pSample;
}

// Compares the pointer without using the voice; one that is not in the list is ignored.
void SndDevice::forget3DVoice(platform::audio::Voice* pVoice)
{
    auto& voices = pImpl_->voices3d_;
    const auto it = std::find(voices.begin(), voices.end(), pVoice);
    if (it != voices.end())
        voices.erase(it);
}

SndListener& SndDevice::listener()
{
    return *pImpl_->pListener_;
}

// Sets the output's own volume and then each listed 3D voice, with the same truncated step.
void SndDevice::setMasterVolume(float volume)
{
    pImpl_->pOutput_->setMasterVolume(toOutputVolume(volume));
    for (platform::audio::Voice* pVoice : pImpl_->voices3d_)
        pVoice->setVolume(toOutputVolume(volume));
    pImpl_->masterVolume_ = volume;
}

float SndDevice::masterVolume() const
{
    return pImpl_->masterVolume_;
}

std::ostream& operator<<(std::ostream& out, const SndDevice& device)
{
    baseWriteDebugStart(out, "SndDevice", &device);
    out << " pImpl_ ";
    baseWriteAddress(out, device.pImpl_.get());
    out << " master volume " << device.pImpl_->masterVolume_ << " 3D voices " << device.pImpl_->voices3d_.size()
        << " hrtf " << device.pImpl_->pOutput_->hrtfEnabled() << std::endl;
    out << *device.pImpl_->pListener_;
    baseWriteDebugEnd(out, "SndDevice", &device);
    return out;
}
