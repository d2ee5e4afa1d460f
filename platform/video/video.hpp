#pragma once
// Movie decoding, in place of the system's filter graphs: probe a movie file, and play its video
// stream on a decoding thread that hands every frame, when it is due, to a sink.
//
// Promises, in the words of the movie library:
// - Decoding is FFmpeg's (libavformat, libavcodec, libswscale): every container and codec it reads.
// - probe() reports whether the file has a video and a sound stream, and the video stream's size,
//   length in seconds and frame rate.
// - A Player starts running. Each frame reaches the sink as a bottom-up 24-bit image (bytes blue, green,
//   red; rows `stride` bytes apart, stride = (3 * width + 3) rounded down to a multiple of 4; the first row is
//   the bottom of the picture), on the decoding thread, at its presentation time on a clock that pause
//   stops. Only the video stream is played.
// - After the last frame the player queues the completion event (code 1); takeEvent() hands out queued
//   events without waiting.
// - Names are UTF-8 paths; a name of 260 bytes or more is refused, as the system's name limit says.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::video
{

struct MovieInfo
{
    bool hasVideo = false;
    bool hasSound = false;
    double duration = 0.0; // seconds, of the video stream
    double fps = 0.0;      // of the video stream
    int width = 0;
    int height = 0;
};

constexpr int eventComplete = 1;
constexpr std::size_t maxNameLength = 260; // including the terminator

bool probe(const std::string& path, MovieInfo* pInfo);

struct Frame
{
    const std::uint8_t* pData = nullptr; // bottom row first
    std::size_t size = 0;                // bytes of the image
    int width = 0;
    int height = 0;
    int stride = 0;
};

class Player
{
public:
    using FrameSink = std::function<void(const Frame&)>;

    // Opens the file's video stream; isOpen() tells whether that worked. Call start() to run.
    Player(const std::string& path, FrameSink sink);
    ~Player(); // stops the decoding thread
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool isOpen() const;
    int width() const;
    int height() const;

    void start();
    void pause(bool paused);
    bool isRunning() const;
    void stop(); // ends the decoding thread; the player can no longer run

    // Takes one queued event without waiting; false when none is queued.
    bool takeEvent(int* pCode);

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl_;
};

} // namespace platform::video
