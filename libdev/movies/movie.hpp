#pragma once

// A movie shown in the window: its frames land in a surface buffer of the renderer, which is
// drawn every frame in the way the update mode says. The decoders behind it are the movie
// playback library (FlicDirectShowMovie) and the movie kit (FlicVadEdezo); the extension of the
// file name (after its last ".") chooses between them.

#include "containers/string.hpp"
#include "render/surfacebuffer.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenMutableTexture;
class RenScreenOverlay;
class SysPathName;

enum FlicUpdateMode : int
{
    BLIT = 0,          // the frame is copied onto the back buffer at a position
    NO_DRAW = 1,       // nothing is drawn
    WINDOW_BUFFER = 2, // the frame is enlarged into a buffer of the window's size, copied at (0, 0)
    TEXTURED_QUAD = 3, // the frame is drawn stretched over the whole window as textured quads
    AUTOMATIC = 4      // BLIT when the movie has the window's size, else TEXTURED_QUAD
};

// "4xm" files are the kit's; "avi", "mp3", "mpg", "mpe", "mpeg", "asf" and "mov" the library's
// (case ignored).
bool isVadEdezoFile(const SysPathName& path);
bool isDirectShowMovieFile(const SysPathName& path);

class FlicMovie
{
public:
    struct Info
    {
        int width = 0;
        int height = 0;
        // Kit files: 0 or 3 by the kit's video format 0 or 1; library files: 2.
        int format = 0;
        float fps = 0.0f;
        float duration = 0.0f; // seconds
        bool hasVideo = false;
        bool hasSound = false;
    };

    // False when no file of that name exists, when its extension is neither kind or when the
    // decoder's probe fails.
    static bool info(const SysPathName& path, Info* pInfo);

    // The frame surface is width by height in the pixel format, on the current device.
    FlicMovie(const SysPathName& path, int width, int height, RenSurfaceBuffer::Format pixelFormat, bool soundOn,
              FlicUpdateMode updateMode);
    virtual ~FlicMovie();
    FlicMovie(const FlicMovie&) = delete;
    FlicMovie& operator=(const FlicMovie&) = delete;

    virtual bool isPaused() const = 0;
    virtual void pause(bool paused) = 0;
    virtual std::int64_t decoderPosition() const = 0;
    virtual bool reachedEnd() const = 0;

    // Refreshes the frame and draws it; (-1, -1) centres a frame smaller than the window.
    void render(int x, int y);
    // Refreshes the frame and blits it into the texture at (x, y).
    bool blit(RenMutableTexture& target, std::uint32_t x, std::uint32_t y);

    const string& path() const { return path_; }
    const RenSurfaceBuffer& frame() const { return *pFrame_; }
    bool soundOn() const { return soundOn_; }
    // The mode in use (AUTOMATIC resolved at construction).
    FlicUpdateMode updateMode() const { return updateMode_; }

    friend std::ostream& operator<<(std::ostream& out, const FlicMovie& movie);

protected:
    // Writes the next frame, if one is due, into the locked frame surface.
    virtual void updateFrame(RenSurfaceBuffer::Lock& surfaceLock) = 0;

private:
    void refreshFrame();

    string path_;
    std::unique_ptr<RenSurfaceBuffer> pFrame_;
    bool soundOn_;
    FlicUpdateMode updateMode_;
    std::unique_ptr<RenSurfaceBuffer> pWindowBuffer_;
    std::unique_ptr<RenScreenOverlay> pOverlay_;
};

std::ostream& operator<<(std::ostream& out, const FlicMovie::Info& info);
