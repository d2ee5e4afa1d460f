#pragma once

// Plays one movie file in the window: the kit's movie for a "4xm" file, the library's for the
// library's extensions. A file that FlicMovie::info refuses gives a player without movie, which
// has finished at once and draws nothing.

#include "movies/movie.hpp"

#include <memory>

class FlicMoviePlayer
{
public:
    // A width or height of 0 is the file's own.
    FlicMoviePlayer(const SysPathName& path, int width, int height, RenSurfaceBuffer::Format pixelFormat, bool soundOn,
                    FlicUpdateMode updateMode);
    ~FlicMoviePlayer();
    FlicMoviePlayer(const FlicMoviePlayer&) = delete;
    FlicMoviePlayer& operator=(const FlicMoviePlayer&) = delete;

    bool finished() const;
    void render(int x, int y);
    bool isPaused() const;
    void pause(bool paused);
    std::int64_t decoderPosition() const;
    // Refreshes the frame and blits it into the texture at (x, y).
    bool blit(RenMutableTexture& target, std::uint32_t x, std::uint32_t y);

    // The movie played, or null.
    const FlicMovie* movie() const { return pMovie_.get(); }

private:
    std::unique_ptr<FlicMovie> pMovie_;
};
