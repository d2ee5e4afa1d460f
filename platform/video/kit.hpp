#pragma once
// The movie kit, in place of the outside kit that plays "4xm" movies: a decoder that the caller drives
// one frame at a time, writing each frame straight into the caller's surface, with the movie's sound
// handed out as 16-bit PCM as the frames go by. Backed by FFmpeg, which reads "4xm" and every other
// format it knows.
//
// Surface types: 1 15-bit (x1r5g5b5), 2 16-bit (r5g6b5), 3 32-bit (bytes blue, green, red, alpha 255).
// Video format: 0 when the movie is stored with 16 bits a pixel or fewer, 1 otherwise.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::video
{

class KitMovie
{
public:
    KitMovie();
    ~KitMovie();
    KitMovie(const KitMovie&) = delete;
    KitMovie& operator=(const KitMovie&) = delete;

    // Opens the file; false with lastError() set when it cannot be played.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    const std::string& lastError() const;

    bool hasVideo() const;
    bool hasAudio() const;
    int width() const;
    int height() const;
    int videoFormat() const;
    std::int64_t frameCount() const;
    double framesPerSecond() const;

    // Sound: sample rate, channels (1 or 2) and 16 bits.
    int audioRate() const;
    int audioChannels() const;

    // Decodes the next frame into the caller's surface; false at the end or on a failure.
    bool decodeNextFrame(void* pBits, int width, int height, int pitch, int surfaceType);
    bool moreFrames() const;
    // Frames decoded so far.
    std::int64_t position() const;

    void togglePause();
    bool isPaused() const;

    // Bytes of decoded sound waiting, and taking them (up to the given number).
    std::size_t soundBytesReady() const;
    std::size_t takeSound(void* pDestination, std::size_t bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl_;
};

} // namespace platform::video
