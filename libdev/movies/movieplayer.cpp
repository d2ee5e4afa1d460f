/*
 * Wraps the movie that fits the file and forwards each call to it, with a harmless answer when the
 * file was refused and pMovie_ is null.
 */
#include "movies/movieplayer.hpp"

#include "movies/directshowmovie.hpp"
#include "movies/vadedezo.hpp"

FlicMoviePlayer::FlicMoviePlayer(const SysPathName& path, int width, int height, RenSurfaceBuffer::Format pixelFormat,
                                 bool soundOn, FlicUpdateMode updateMode)
{
    FlicMovie::Info info;
    if (!FlicMovie::info(path, &info))
        return;
    // Each side is replaced on its own, so 0 by 100 on a 320x240 film gives a 320x100 surface.
    if (width == 0)
        width = info.width;
    if (height == 0)
        height = info.height;
    if (isVadEdezoFile(path))
        pMovie_ = std::make_unique<FlicVadEdezo>(path, width, height, pixelFormat, soundOn, updateMode);
    else
        pMovie_ = std::make_unique<FlicDirectShowMovie>(path, width, height, pixelFormat, soundOn, updateMode);
}

FlicMoviePlayer::~FlicMoviePlayer() = default;

bool FlicMoviePlayer::finished() const
{
    // A player without movie counts as finished, so a loop that waits for the end stops at once.
    return !pMovie_ || pMovie_->reachedEnd();
}

void FlicMoviePlayer::render(int x, int y)
{
    if (pMovie_)
        pMovie_->render(x, y);
}

bool FlicMoviePlayer::isPaused() const
{
    return pMovie_ && pMovie_->isPaused();
}

void FlicMoviePlayer::pause(bool paused)
{
    if (pMovie_)
        pMovie_->pause(paused);
}

std::int64_t FlicMoviePlayer::decoderPosition() const
{
    return pMovie_ ? pMovie_->decoderPosition() : 0;
}

bool FlicMoviePlayer::blit(RenMutableTexture& target, std::uint32_t x, std::uint32_t y)
{
    return pMovie_ && pMovie_->blit(target, x, y);
}
