#pragma once
// A movie playing into a frame buffer in memory, in the pixel format its creator asked for. The
// decoding thread converts each frame into the buffer under the movie's lock and raises the update
// flag; the game copies the buffer while it holds a FlicDirectShowMovieLock.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::video
{
class Player;
struct Frame;
} // namespace platform::video

// 1: 32 bits a pixel, bytes blue, green, red, alpha (always 255). Anything else: 16 bits, red 5 bits,
// green 6, blue 5, red in the top bits, little-endian.
enum MoviePixelFormat
{
    MOVIE_PIXEL_FORMAT_RGB565 = 0,
    MOVIE_PIXEL_FORMAT_BGRA = 1
};

class FlicDirectShowInterface;
class FlicDirectShowMovieLock;

class FlicIDirectShowMovieImpl
{
public:
    struct Info
    {
        bool hasVideo = false;
        bool hasSound = false;
        float duration = 0.0f; // seconds
        float fps = 0.0f;
        int width = 0;
        int height = 0;
    };

    // Probes a file without playing it; returns whether it has a video stream.
    static bool getMovieInfo(const char* fileName, Info* info);

    // Takes one event of the movie without waiting; the completion event marks the end.
    void checkMovieStatus();
    bool reachedEndOfMovie() const;
    bool hadAnUpdate() const;
    void resetUpdateFlag();

    void pause(bool paused);
    bool isPaused() const;

    unsigned width() const;
    unsigned height() const;
    float duration() const;
    float fps() const;
    bool hasSound() const;
    MoviePixelFormat format() const;

    ~FlicIDirectShowMovieImpl();

private:
    friend class FlicDirectShowInterface;
    friend class FlicDirectShowMovieLock;

    FlicIDirectShowMovieImpl(const char* fileName, MoviePixelFormat format, const Info& info);
    FlicIDirectShowMovieImpl(const FlicIDirectShowMovieImpl&) = delete;
    FlicIDirectShowMovieImpl& operator=(const FlicIDirectShowMovieImpl&) = delete;

    bool isConnected() const;
    void renderSample(const platform::video::Frame& frame);

    std::unique_ptr<platform::video::Player> pPlayer_;
    MoviePixelFormat format_ = MOVIE_PIXEL_FORMAT_BGRA;
    mutable std::mutex lock_;
    std::atomic<bool> reachedEnd_{false};
    std::atomic<bool> hadAnUpdate_{false};
    std::vector<unsigned char> buffer_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned stride_ = 0;
    float duration_ = 0.0f;
    float fps_ = 0.0f;
    bool hasSound_ = false;
};
