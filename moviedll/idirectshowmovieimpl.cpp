/*
 * Plays a movie into a memory buffer of a chosen pixel format. The constructor opens the player
 * and sizes the buffer; the player hands decoded frames to renderSample, which converts them under
 * lock_ and raises hadAnUpdate_. The user polls checkMovieStatus to learn of the end, and calls
 * resetUpdateFlag after taking a frame, since nothing here lowers that flag by itself.
 */
#include "moviedll/idirectshowmovieimpl.hpp"

#include "platform/video/video.hpp"

#include <cstring>

bool FlicIDirectShowMovieImpl::getMovieInfo(const char* fileName, Info* info)
{
    *info = Info{};
    // info has been reset by now, so a refused file leaves defaults behind and not an earlier
    // movie's values.
    if (!fileName)
        return false;
    platform::video::MovieInfo probed;
    if (!platform::video::probe(fileName, &probed))
        return false;
    info->hasVideo = probed.hasVideo;
    info->hasSound = probed.hasSound;
    info->duration = static_cast<float>(probed.duration);
    info->fps = static_cast<float>(probed.fps);
    info->width = probed.width;
    info->height = probed.height;
    // A file with sound alone returns false, though its fields are filled in.
    return info->hasVideo;
}

FlicIDirectShowMovieImpl::FlicIDirectShowMovieImpl(const char* fileName, MoviePixelFormat format, const Info& info)
    : format_(format), duration_(info.duration), fps_(info.fps), hasSound_(info.hasSound)
{
    pPlayer_ = std::make_unique<platform::video::Player>(
        fileName, [this](const platform::video::Frame& frame) { renderSample(frame); });
    if (!pPlayer_->isOpen())
        return;
    // The renderer's input is connected: the frame buffer takes the video's size.
    width_ = static_cast<unsigned>(pPlayer_->width());
    height_ = static_cast<unsigned>(pPlayer_->height());
    // Rows of 3 bytes a pixel are rounded up to a multiple of 4: a width of 33 gives 99 + 3 = 102,
    // cut to 100.
    stride_ = (3 * width_ + 3) & ~3u;
    buffer_.assign(static_cast<std::size_t>(width_) * height_ * (format_ == MOVIE_PIXEL_FORMAT_BGRA ? 4 : 2), 0);
}

FlicIDirectShowMovieImpl::~FlicIDirectShowMovieImpl()
{
    // Members are destroyed in reverse order of declaration, so buffer_ and lock_ go before
    // pPlayer_. The player is stopped here while the members its callback uses still exist.
    if (pPlayer_)
        pPlayer_->stop();
}

bool FlicIDirectShowMovieImpl::isConnected() const
{
    return pPlayer_ && pPlayer_->isOpen() && width_ > 0 && height_ > 0;
}

// Decoding thread: a bottom-up 24-bit image becomes the top-down frame buffer.
void FlicIDirectShowMovieImpl::renderSample(const platform::video::Frame& frame)
{
    std::lock_guard guard(lock_);
    // A frame of another size is dropped, because the loops below index source and buffer by the
    // sizes fixed at opening.
    if (static_cast<unsigned>(frame.width) != width_ || static_cast<unsigned>(frame.height) != height_ ||
        static_cast<unsigned>(frame.stride) != stride_ || frame.size < static_cast<std::size_t>(stride_) * height_)
        return;
    const bool bgra = format_ == MOVIE_PIXEL_FORMAT_BGRA;
    for (unsigned r = 0; r < height_; ++r)
    {
        const unsigned char* pSource = frame.pData + static_cast<std::size_t>(r) * stride_;
        // Source row 0 is the bottom line: with a height of 240 it goes to row 239.
        const std::size_t destinationRow = height_ - 1 - r;
        if (bgra)
        {
            unsigned char* pDestination = buffer_.data() + destinationRow * width_ * 4;
            for (unsigned x = 0; x < width_; ++x)
            {
                pDestination[4 * x] = pSource[3 * x];
                pDestination[4 * x + 1] = pSource[3 * x + 1];
                pDestination[4 * x + 2] = pSource[3 * x + 2];
                pDestination[4 * x + 3] = 255;
            }
        }
        else
        {
            unsigned char* pDestination = buffer_.data() + destinationRow * width_ * 2;
            for (unsigned x = 0; x < width_; ++x)
            {
                const unsigned blue = pSource[3 * x], green = pSource[3 * x + 1], red = pSource[3 * x + 2];
                // Keeps the top 5, 6 and 5 bits: pure red gives 31 << 11 = 0xF800, stored as the
                // bytes 00 and F8.
                const unsigned value = (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3);
                pDestination[2 * x] = static_cast<unsigned char>(value);
                pDestination[2 * x + 1] = static_cast<unsigned char>(value >> 8);
            }
        }
    }
    hadAnUpdate_ = true;
}

void FlicIDirectShowMovieImpl::checkMovieStatus()
{
    if (reachedEnd_)
        return;
    int code = 0;
    // One event is taken per call, so a completion queued behind other events needs further calls.
    if (pPlayer_->takeEvent(&code) && code == platform::video::eventComplete)
        reachedEnd_ = true;
}

bool FlicIDirectShowMovieImpl::reachedEndOfMovie() const
{
    return reachedEnd_;
}

bool FlicIDirectShowMovieImpl::hadAnUpdate() const
{
    return hadAnUpdate_;
}

void FlicIDirectShowMovieImpl::resetUpdateFlag()
{
    hadAnUpdate_ = false;
}

void FlicIDirectShowMovieImpl::pause(bool paused)
{
    pPlayer_->pause(paused);
}

bool FlicIDirectShowMovieImpl::isPaused() const
{
    return !pPlayer_->isRunning();
}

unsigned FlicIDirectShowMovieImpl::width() const
{
    return width_;
}

unsigned FlicIDirectShowMovieImpl::height() const
{
    return height_;
}

float FlicIDirectShowMovieImpl::duration() const
{
    return duration_;
}

float FlicIDirectShowMovieImpl::fps() const
{
    return fps_;
}

bool FlicIDirectShowMovieImpl::hasSound() const
{
    return hasSound_;
}

MoviePixelFormat FlicIDirectShowMovieImpl::format() const
{
    return format_;
}
