/*
 * Plays a movie through the playback library and copies its frames into the frame surface. The
 * library object is made in the constructor and may be null, so the methods check it before use.
 * Each updateFrame copies a frame only if a new one has arrived, then lets the library check its
 * status. The copy clears the update flag, which makes the next call wait for another frame.
 */
#include "movies/directshowmovie.hpp"

#include "moviedll/directshowinterface.hpp"
#include "moviedll/directshowmovielock.hpp"
#include "system/pathname.hpp"

#include <algorithm>
#include <cstring>
#include <string>

FlicDirectShowMovie::FlicDirectShowMovie(const SysPathName& path, int width, int height,
                                         RenSurfaceBuffer::Format pixelFormat, bool soundOn, FlicUpdateMode updateMode)
    : FlicMovie(path, width, height, pixelFormat, soundOn, updateMode),
      pMovie_(FlicDirectShowInterface::createDirectShowMovie(
          path.realPath().string().c_str(), pixelFormat != 0 ? MOVIE_PIXEL_FORMAT_BGRA : MOVIE_PIXEL_FORMAT_RGB565))
{
}

FlicDirectShowMovie::~FlicDirectShowMovie()
{
    // The library made the object, so it goes back to the library instead of being deleted here.
    FlicDirectShowInterface::deleteDirectShowMovie(pMovie_);
}

bool FlicDirectShowMovie::isPaused() const
{
    return pMovie_ && pMovie_->isPaused();
}

void FlicDirectShowMovie::pause(bool paused)
{
    // Only a change of state reaches the library; repeated calls with the same value do nothing.
    if (pMovie_ && paused != isPaused())
        pMovie_->pause(paused);
}

std::int64_t FlicDirectShowMovie::decoderPosition() const
{
    return 0;
}

bool FlicDirectShowMovie::reachedEnd() const
{
    // Without a decoder no end would ever be reported, so a caller waiting for it would wait
    // forever.
    return !pMovie_ || pMovie_->reachedEndOfMovie();
}

void FlicDirectShowMovie::updateFrame(RenSurfaceBuffer::Lock& surfaceLock)
{
    if (!pMovie_ || pMovie_->reachedEndOfMovie())
        return;
    if (pMovie_->hadAnUpdate())
        flicCopyLibraryFrame(pMovie_, surfaceLock.bits(), surfaceLock.pitch(), frame().width(), frame().height(),
                             frame().is16Bit() ? 2 : 4);
    // Runs on each update before the end, whether or not a frame was new.
    pMovie_->checkMovieStatus();
}

void flicCopyLibraryFrame(FlicIDirectShowMovieImpl* pMovie, void* pBits, std::int32_t pitch, std::uint32_t width,
                          std::uint32_t height, std::uint32_t bytesPerPixel)
{
    const std::uint32_t movieBytesPerPixel = pMovie->format() != MOVIE_PIXEL_FORMAT_RGB565 ? 4 : 2;
    // Taken before the buffer is read and held until the function returns, so the update flag is
    // cleared under the same lock as the copy.
    FlicDirectShowMovieLock lock(pMovie);
    const auto* pFrom = static_cast<const std::uint8_t*>(lock.pBuffer());
    if (pFrom && movieBytesPerPixel == bytesPerPixel)
    {
        // The library's rows follow each other without padding, while the surface's rows are pitch
        // bytes apart; the two pointers therefore advance by different steps.
        const std::size_t fromPitch = std::size_t(pMovie->width()) * movieBytesPerPixel;
        // The smaller size counts in both directions. A 640 by 480 movie on an 800 by 600 surface
        // with 4 bytes per pixel copies 2560 bytes in each of 480 rows and leaves the rest
        // untouched.
        const std::size_t rowBytes = std::size_t(std::min(width, pMovie->width())) * bytesPerPixel;
        const std::uint32_t rows = std::min(height, pMovie->height());
        auto* pTo = static_cast<std::uint8_t*>(pBits);
        for (std::uint32_t row = 0; row < rows; ++row, pFrom += fromPitch, pTo += pitch)
            std::memcpy(pTo, pFrom, rowBytes);
    }
    // Cleared even when nothing was copied, so a frame of the wrong pixel size is not tried again.
    pMovie->resetUpdateFlag();
}
