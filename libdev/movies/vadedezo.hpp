#pragma once

// A movie of the movie kit ("4xm" files): decoded by the caller, one frame at a time straight
// into the frame surface, paced by the device clock (at most one frame per refresh, so a slow
// game slows the movie instead of dropping frames). Its sound, decoded along with each frame,
// plays through the game's sound output when that is open (which must then outlive the movie),
// else through an output of the movie's own. A file the kit cannot open gives a movie
// without decoder, which has reached its end at once.

#include "movies/movie.hpp"

#include <memory>

namespace platform::audio
{
class Device;
class PcmStream;
}
namespace platform::video
{
class KitMovie;
}

class FlicVadEdezo : public FlicMovie
{
public:
    FlicVadEdezo(const SysPathName& path, int width, int height, RenSurfaceBuffer::Format pixelFormat, bool soundOn,
                 FlicUpdateMode updateMode);
    ~FlicVadEdezo() override;

    bool isPaused() const override;
    void pause(bool paused) override;
    std::int64_t decoderPosition() const override;
    bool reachedEnd() const override;

    bool hasDecoder() const { return pKit_ != nullptr; }
    bool hasSound() const { return pSound_ != nullptr; }

protected:
    void updateFrame(RenSurfaceBuffer::Lock& surfaceLock) override;

private:
    std::unique_ptr<platform::video::KitMovie> pKit_;
    int surfaceType_;
    bool ended_ = false;
    float accumulator_ = 0.0f;
    float frameInterval_ = 0.0f;
    float lastTime_ = 0.0f;
    std::unique_ptr<platform::audio::Device> pSoundOutput_;
    std::unique_ptr<platform::audio::PcmStream> pSound_;
};
