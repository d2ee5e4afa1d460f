/*
 * Reads movie files through FFmpeg, either to report a file's properties or to play its video
 * stream in real time. The Player constructor opens file, decoder and scaler; the first start()
 * launches a thread that reads packets, decodes them, waits until each frame is due, converts it
 * to a bottom-up 24-bit image and calls the sink. The caller's thread and the decoding thread meet
 * in a few fields under one mutex: the run and stop flags, the movie clock and the event queue. A
 * condition variable wakes the decoder when these flags change. Stopping is final and joins the
 * thread, which must happen before the FFmpeg objects are freed.
 */
#include "platform/video/video.hpp"

#include "platform/video/impl/picture.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::video
{
namespace
{

// Turns a time base or a frame rate into a number. A zero denominator gives 0.0, which callers
// treat as unknown.
double seconds(AVRational r)
{
    return r.den ? static_cast<double>(r.num) / r.den : 0.0;
}

// Owns the demuxer. When opening fails, FFmpeg leaves the pointer null and the destructor has
// nothing to close; when only the stream search fails, the destructor closes the file.
struct InputFile
{
    AVFormatContext* pFormat = nullptr;
    ~InputFile()
    {
        if (pFormat)
            avformat_close_input(&pFormat);
    }
    bool open(const std::string& path)
    {
        // The limit counts the terminator, so 259 bytes pass and 260 are refused.
        if (path.empty() || path.size() + 1 > maxNameLength)
            return false;
        // This level is global to FFmpeg in the process, not tied to this file.
        av_log_set_level(AV_LOG_ERROR);
        if (avformat_open_input(&pFormat, path.c_str(), nullptr, nullptr) != 0)
            return false;
        // Reads ahead into the file, since some containers do not state sizes and frame rates in
        // their headers.
        return avformat_find_stream_info(pFormat, nullptr) >= 0;
    }
};

// Prefers the stream's own length, counted in its time base: 50 units of 1/25 s are 2.0 s.
// Otherwise it takes the container's length, counted in microseconds, and 0.0 when neither is
// known.
double streamDuration(const AVFormatContext* pFormat, const AVStream* pStream)
{
    if (pStream->duration != AV_NOPTS_VALUE && pStream->duration > 0)
        return pStream->duration * seconds(pStream->time_base);
    if (pFormat->duration != AV_NOPTS_VALUE && pFormat->duration > 0)
        return static_cast<double>(pFormat->duration) / AV_TIME_BASE;
    return 0.0;
}

// Rounds a row of 3 * width bytes up to a multiple of 4: width 33 needs 99 bytes, 102 & ~3 gives
// 100.
int strideOf(int width)
{
    return (3 * width + 3) & ~3;
}

} // namespace

// The result is reset first, so a file that cannot be opened leaves the defaults. A file with
// sound alone returns false but still has hasSound set.
bool probe(const std::string& path, MovieInfo* pInfo)
{
    *pInfo = MovieInfo{};
    InputFile input;
    if (!input.open(path))
        return false;
    const AVStream* pVideo = nullptr;
    for (unsigned i = 0; i < input.pFormat->nb_streams; ++i)
    {
        const AVStream* pStream = input.pFormat->streams[i];
        const AVMediaType type = pStream->codecpar->codec_type;
        // Cover art in a sound file appears as a video stream with the attached-picture flag;
        // counting it would make a song look like a movie. The first real video stream wins.
        if (type == AVMEDIA_TYPE_VIDEO && !(pStream->disposition & AV_DISPOSITION_ATTACHED_PIC) && !pVideo)
            pVideo = pStream;
        else if (type == AVMEDIA_TYPE_AUDIO)
            pInfo->hasSound = true;
    }
    if (!pVideo)
        return false;
    pInfo->hasVideo = true;
    pInfo->width = pVideo->codecpar->width;
    pInfo->height = pVideo->codecpar->height;
    pInfo->duration = streamDuration(input.pFormat, pVideo);
    // The average rate is 0 when FFmpeg could not work it out; the base rate then stands in.
    AVRational rate = pVideo->avg_frame_rate.num ? pVideo->avg_frame_rate : pVideo->r_frame_rate;
    pInfo->fps = seconds(rate);
    return pInfo->width > 0 && pInfo->height > 0;
}

// The mutex guards the flags, the clock and the events. The remaining fields are filled by the
// constructor before the thread exists; afterwards the scaler and the image are changed by the
// decoding thread alone.
struct Player::Impl
{
    FrameSink sink;
    InputFile input;
    AVCodecContext* pCodec = nullptr;
    SwsContext* pScale = nullptr;
    int videoStream = -1;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> image;

    std::mutex mutex;
    std::condition_variable wake;
    bool running = false;
    bool stopping = false;
    bool started = false;
    // The movie clock: seconds of play = the time run so far, which pause stops.
    std::chrono::steady_clock::time_point runSince;
    // Play time gathered in earlier runs. After 2 s of play, a pause and 1 s more, this holds 2.0
    // and runSince supplies the last second.
    double playedBefore = 0.0;
    std::deque<int> events;
    std::thread thread;

    ~Impl()
    {
        if (pScale)
            sws_freeContext(pScale);
        if (pCodec)
            avcodec_free_context(&pCodec);
    }

    // Call with the mutex held, as it reads fields that start(), pause() and stop() change.
    double clockNow() const
    {
        double t = playedBefore;
        if (running)
            t += std::chrono::duration<double>(std::chrono::steady_clock::now() - runSince).count();
        return t;
    }

    // Waits until the movie clock reaches the frame's time; false when the player is stopping.
    bool waitUntil(double due)
    {
        std::unique_lock lock(mutex);
        for (;;)
        {
            if (stopping)
                return false;
            if (running)
            {
                const double wait = due - clockNow();
                if (wait <= 0)
                    return true;
                // The clock is read again at least every 50 ms. A pause notifies the wait, which
                // then goes to the untimed one below, so the time the frame still had to wait is
                // kept.
                wake.wait_for(lock, std::chrono::duration<double>(std::min(wait, 0.05)));
            }
            else
                wake.wait(lock);
        }
    }

    // Runs without the mutex, so the sink may call pause(). The sink's pointer leads into the
    // shared image, which the next frame overwrites.
    void deliver(const AVFrame* pFrame)
    {
        // Each frame as it is: a damaged film's frames may differ from the stream in format and
        // size (they are scaled to the stream's), or have none the scaler reads (they are dropped).
        if (!convertible(pFrame->format, pFrame->width, pFrame->height))
            return;
        // Keeps the present scaler while the frame's size and format stay the same, and replaces
        // it when they change. The output size stays the stream's, so the image buffer always
        // fits.
        pScale = sws_getCachedContext(pScale, pFrame->width, pFrame->height, static_cast<AVPixelFormat>(pFrame->format),
                                      width, height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
        if (!pScale)
            return;
        const int stride = strideOf(width);
        // Bottom-up: the scaler writes from the last row upwards.
        std::uint8_t* pDestination[4] = {image.data() + static_cast<std::size_t>(height - 1) * stride, nullptr,
                                         nullptr, nullptr};
        // A negative stride walks upwards: with 18 rows of 100 bytes, the picture's top row goes
        // to offset 1700 and its bottom row to 0.
        const int strides[4] = {-stride, 0, 0, 0};
        sws_scale(pScale, pFrame->data, pFrame->linesize, 0, pFrame->height, pDestination, strides);
        Frame frame;
        frame.pData = image.data();
        frame.size = image.size();
        frame.width = width;
        frame.height = height;
        frame.stride = stride;
        sink(frame);
    }

    // The body of the decoding thread. It ends when the decoder has given its last frame, or when
    // waitUntil() reports a stop.
    void decodeLoop()
    {
        AVPacket* pPacket = av_packet_alloc();
        AVFrame* pFrame = av_frame_alloc();
        const AVStream* pStream = input.pFormat->streams[videoStream];
        const double timeBase = seconds(pStream->time_base);
        // Streams may begin at a nonzero timestamp; subtracting it makes the first frame due at
        // about 0 on the movie clock.
        const double start = pStream->start_time != AV_NOPTS_VALUE ? pStream->start_time * timeBase : 0.0;
        const double frameTime = [&] {
            const double fps = seconds(pStream->avg_frame_rate.num ? pStream->avg_frame_rate : pStream->r_frame_rate);
            // Without a known rate, frames are taken to last 0.04 s, as at 25 a second.
            return fps > 0 ? 1.0 / fps : 0.04;
        }();
        // One frame before zero, so a first frame without a timestamp comes due at 0.
        double lastDue = -frameTime;
        bool draining = false;
        bool finished = false;
        while (!finished)
        {
            if (!draining)
            {
                const int read = av_read_frame(input.pFormat, pPacket);
                if (read < 0)
                {
                    // The end of the file and a read error are handled alike. The null packet
                    // tells the decoder that no more input comes, so that it gives out the frames
                    // it still holds and then reports AVERROR_EOF.
                    draining = true;
                    avcodec_send_packet(pCodec, nullptr);
                }
                else
                {
                    if (pPacket->stream_index == videoStream)
                        avcodec_send_packet(pCodec, pPacket);
                    // Packets of other streams are dropped here too; each one read must be
                    // released before the next read.
                    av_packet_unref(pPacket);
                }
            }
            // One packet can yield no frame or several. Taking them until the decoder asks for
            // more keeps it ready to accept the next packet.
            for (;;)
            {
                const int got = avcodec_receive_frame(pCodec, pFrame);
                if (got == AVERROR_EOF)
                {
                    finished = true;
                    break;
                }
                if (got < 0)
                    break;
                const std::int64_t pts = pFrame->best_effort_timestamp;
                double due = pts != AV_NOPTS_VALUE ? pts * timeBase - start : lastDue + frameTime;
                // Keeps due times from running backwards: with 0.04 s frames, a frame stamped 0.40
                // after one due at 0.48 becomes due at 0.52.
                if (due < lastDue)
                    due = lastDue + frameTime;
                lastDue = due;
                // A frame that is already late returns from the wait at once and is still shown,
                // so slow decoding delays frames but does not skip them.
                if (!waitUntil(due))
                {
                    av_frame_free(&pFrame);
                    av_packet_free(&pPacket);
                    return;
                }
                deliver(pFrame);
                av_frame_unref(pFrame);
            }
        }
        // The last frame shows for its own duration before the movie is complete.
        if (waitUntil(lastDue + frameTime))
        {
            std::lock_guard lock(mutex);
            events.push_back(eventComplete);
        }
        av_frame_free(&pFrame);
        av_packet_free(&pPacket);
    }
};

// Any early return leaves the player's pCodec null, which isOpen() reports as not open. The
// decoder is held in a local until every step has worked.
Player::Player(const std::string& path, FrameSink sink) : pImpl_(std::make_unique<Impl>())
{
    Impl& p = *pImpl_;
    p.sink = std::move(sink);
    if (!p.input.open(path))
        return;
    const AVCodec* pDecoder = nullptr;
    const int stream = av_find_best_stream(p.input.pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &pDecoder, 0);
    if (stream < 0 || !pDecoder)
        return;
    AVCodecContext* pCodec = avcodec_alloc_context3(pDecoder);
    if (!pCodec)
        return;
    if (avcodec_parameters_to_context(pCodec, p.input.pFormat->streams[stream]->codecpar) < 0 ||
        avcodec_open2(pCodec, pDecoder, nullptr) < 0 || !convertible(pCodec->pix_fmt, pCodec->width, pCodec->height))
    {
        avcodec_free_context(&pCodec);
        return;
    }
    // Made here so that a stream the scaler cannot convert fails to open; deliver() goes on to
    // reuse this scaler.
    p.pScale = sws_getContext(pCodec->width, pCodec->height, pCodec->pix_fmt, pCodec->width, pCodec->height,
                              AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!p.pScale)
    {
        avcodec_free_context(&pCodec);
        return;
    }
    p.pCodec = pCodec;
    p.videoStream = stream;
    p.width = pCodec->width;
    p.height = pCodec->height;
    p.image.assign(static_cast<std::size_t>(strideOf(p.width)) * p.height, 0);
}

Player::~Player()
{
    // The thread uses Impl, so it has to be joined before the member pointer destroys it.
    stop();
}

bool Player::isOpen() const
{
    return pImpl_->pCodec != nullptr;
}

int Player::width() const
{
    return pImpl_->width;
}

int Player::height() const
{
    return pImpl_->height;
}

void Player::start()
{
    Impl& p = *pImpl_;
    if (!isOpen())
        return;
    std::lock_guard lock(p.mutex);
    // After stop() the thread may be gone and is not created again.
    if (p.stopping)
        return;
    if (!p.started)
    {
        p.started = true;
        // The new thread may begin decoding at once, but its first wait needs the mutex held here,
        // so it sees running already set.
        p.thread = std::thread([&p] { p.decodeLoop(); });
    }
    // A start while running must leave runSince alone, or the time played since then would be lost
    // from the clock.
    if (!p.running)
    {
        p.running = true;
        p.runSince = std::chrono::steady_clock::now();
    }
    p.wake.notify_all();
}

void Player::pause(bool paused)
{
    Impl& p = *pImpl_;
    if (!paused)
    {
        start();
        return;
    }
    std::lock_guard lock(p.mutex);
    if (p.running)
    {
        // Must come before running is cleared, because clockNow() adds the current run only while
        // that flag is set.
        p.playedBefore = p.clockNow();
        p.running = false;
    }
    p.wake.notify_all();
}

bool Player::isRunning() const
{
    std::lock_guard lock(pImpl_->mutex);
    return pImpl_->running;
}

// May be called again: the thread is then no longer joinable. It must not be called from the sink,
// since the decoding thread cannot join itself.
void Player::stop()
{
    Impl& p = *pImpl_;
    {
        // The lock ends before the join, as the decoding thread needs the mutex to see the stop
        // flag.
        std::lock_guard lock(p.mutex);
        if (p.running)
            p.playedBefore = p.clockNow();
        p.running = false;
        p.stopping = true;
    }
    p.wake.notify_all();
    if (p.thread.joinable())
        p.thread.join();
}

// Events come out in the order they were queued; when there is none, the caller's variable is left
// as it was.
bool Player::takeEvent(int* pCode)
{
    std::lock_guard lock(pImpl_->mutex);
    if (pImpl_->events.empty())
        return false;
    *pCode = pImpl_->events.front();
    pImpl_->events.pop_front();
    return true;
}

} // namespace platform::video
