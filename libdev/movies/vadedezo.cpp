#include "movies/vadedezo.hpp"

#include "devices/time.hpp"
#include "platform/audio/audio.hpp"
#include "platform/video/kit.hpp"
#include "system/pathname.hpp"

#include <vector>

namespace
{
// The kit's surface type for a pixel format: 2 for 5-6-5, 1 for 1-5-5-5, 3 for 32 bits.
int surfaceTypeOf(RenSurfaceBuffer::Format format)
{
    switch (format)
    {
    case RenSurfaceBuffer::R5G6B5:
        return 2;
    case RenSurfaceBuffer::A1R5G5B5:
        return 1;
    case RenSurfaceBuffer::X8R8G8B8:
    case RenSurfaceBuffer::A8R8G8B8:
        return 3;
    }
    return -1;
}

float now()
{
    return static_cast<float>(DevTime::instance().time());
}

// The output that pans by volume only, when the movie opens one of its own.
constexpr int soundProvider = 2;
} // namespace

FlicVadEdezo::FlicVadEdezo(const SysPathName& path, int width, int height, RenSurfaceBuffer::Format pixelFormat,
                           bool soundOn, FlicUpdateMode updateMode)
    : FlicMovie(path, width, height, pixelFormat, soundOn, updateMode),
      pKit_(std::make_unique<platform::video::KitMovie>()), surfaceType_(surfaceTypeOf(pixelFormat))
{
    if (!pKit_->open(path.realPath().string()))
    {
        pKit_.reset();
        return;
    }
    if (soundOn && pKit_->hasAudio())
    {
        // The game's sound output when it is open, else one of the movie's own.
        platform::audio::Device* pOutput = platform::audio::Device::current();
        if (!pOutput)
        {
            pSoundOutput_ = platform::audio::Device::open(soundProvider);
            pOutput = pSoundOutput_.get();
        }
        if (pOutput)
            pSound_ = std::make_unique<platform::audio::PcmStream>(*pOutput, pKit_->audioRate(),
                                                                   pKit_->audioChannels());
        if (pSound_ && pSound_->isOpen())
            pSound_->play();
        else
        {
            // The movie plays silent.
            pSound_.reset();
            pSoundOutput_.reset();
        }
    }
    const double fps = pKit_->framesPerSecond();
    frameInterval_ = fps > 0 ? static_cast<float>(1.0 / fps) : 0.0f;
    lastTime_ = now();
}

FlicVadEdezo::~FlicVadEdezo()
{
    if (pKit_)
        pKit_->close();
    pSound_.reset();
    pSoundOutput_.reset();
}

bool FlicVadEdezo::isPaused() const
{
    return pKit_ && pKit_->isPaused();
}

void FlicVadEdezo::pause(bool paused)
{
    if (!pKit_ || paused == isPaused())
        return;
    pKit_->togglePause();
    if (pSound_)
    {
        if (paused)
            pSound_->stop();
        else
            pSound_->play();
    }
    // Paused time is not counted.
    lastTime_ = now();
}

std::int64_t FlicVadEdezo::decoderPosition() const
{
    return pKit_ ? pKit_->position() : 0;
}

bool FlicVadEdezo::reachedEnd() const
{
    return !pKit_ || ended_;
}

void FlicVadEdezo::updateFrame(RenSurfaceBuffer::Lock& surfaceLock)
{
    if (!pKit_ || ended_)
        return;
    const float time = now();
    accumulator_ += time - lastTime_;
    lastTime_ = time;
    if (accumulator_ < frameInterval_)
        return;

    // A frame that cannot be decoded leaves the surface as it was (the kit keeps the reason).
    pKit_->decodeNextFrame(surfaceLock.bits(), int(frame().width()), int(frame().height()), surfaceLock.pitch(),
                           surfaceType_);
    if (pSound_)
    {
        const std::size_t ready = pKit_->soundBytesReady();
        if (ready > 0)
        {
            std::vector<std::uint8_t> samples(ready);
            const std::size_t taken = pKit_->takeSound(samples.data(), samples.size());
            pSound_->queue(samples.data(), taken);
        }
    }
    if (!pKit_->moreFrames())
    {
        if (pSound_)
            pSound_->stop();
        ended_ = true;
    }
    accumulator_ -= frameInterval_;
}
