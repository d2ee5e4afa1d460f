#pragma once

// A movie of the movie playback library: it decodes on a thread of its own into its frame
// buffer, which is copied into the frame surface whenever a new frame has arrived. A file the
// library cannot play gives a movie without decoder, which has reached its end at once.

#include "movies/movie.hpp"

class FlicIDirectShowMovieImpl;

class FlicDirectShowMovie : public FlicMovie
{
public:
    // The library's buffer holds 16-bit 5-6-5 pixels for pixel format 0, 32-bit ones otherwise.
    FlicDirectShowMovie(const SysPathName& path, int width, int height, RenSurfaceBuffer::Format pixelFormat,
                        bool soundOn, FlicUpdateMode updateMode);
    ~FlicDirectShowMovie() override;

    bool isPaused() const override;
    void pause(bool paused) override;
    std::int64_t decoderPosition() const override;
    bool reachedEnd() const override;

    bool hasDecoder() const { return pMovie_ != nullptr; }

protected:
    void updateFrame(RenSurfaceBuffer::Lock& surfaceLock) override;

private:
    FlicIDirectShowMovieImpl* pMovie_;
};

// Copies the library movie's frame into rows `pitch` bytes apart of a surface of that size and
// pixel size: the rows and columns both hold, nothing when the pixel sizes differ. Clears the
// movie's update flag. Called with the frame known to be new.
void flicCopyLibraryFrame(FlicIDirectShowMovieImpl* pMovie, void* pBits, std::int32_t pitch, std::uint32_t width,
                          std::uint32_t height, std::uint32_t bytesPerPixel);
