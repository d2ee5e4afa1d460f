/*
 * Decodes a film with FFmpeg, one picture at a time, into a surface the caller provides. open
 * finds the streams and sets up the decoders; each decodeNextFrame then reads packets until the
 * video decoder yields a picture, and scales it to the surface. Sound packets met on the way are
 * decoded into a queue of 16-bit PCM, so sound arrives only as pictures are decoded and piles up
 * until takeSound removes it. All state sits in Impl, which close returns to its empty form.
 */
#include "platform/video/kit.hpp"

#include "platform/video/impl/picture.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace platform::video
{
namespace
{
// Also used for frame rates: 30000/1001 gives about 29.97. A zero denominator gives 0.0 instead of
// a division by zero.
double seconds(AVRational r)
{
    return r.den ? static_cast<double>(r.num) / r.den : 0.0;
}

// An unknown surface type gives AV_PIX_FMT_NONE, which decodeNextFrame refuses before it reads any
// packet.
AVPixelFormat pixelFormatOf(int surfaceType)
{
    switch (surfaceType)
    {
    case 1:
        return AV_PIX_FMT_RGB555LE;
    case 2:
        return AV_PIX_FMT_RGB565LE;
    case 3:
        return AV_PIX_FMT_BGRA;
    default:
        return AV_PIX_FMT_NONE;
    }
}

int bytesPerPixel(int surfaceType)
{
    return surfaceType == 3 ? 4 : 2;
}
} // namespace

// Owns every FFmpeg object of the open film. Null pointers and stream indexes of -1 mean that
// nothing is open.
struct KitMovie::Impl
{
    AVFormatContext* pFormat = nullptr;
    AVCodecContext* pVideo = nullptr;
    AVCodecContext* pAudio = nullptr;
    SwsContext* pScale = nullptr;
    SwrContext* pResample = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    std::string error;
    // Counts pictures written to a surface; one that could not be converted is not counted.
    std::int64_t decoded = 0;
    // Set once nextVideoFrame has no more to give; from then on decodeNextFrame fails at once.
    bool ended = false;
    // Set when reading packets has failed or reached the end and the decoders have been told to
    // hand out what they still hold.
    bool draining = false;
    bool paused = false;
    std::deque<std::uint8_t> sound;
    AVPacket* pPacket = nullptr;
    // Shared by both decoders. That works because nextVideoFrame returns as soon as a picture is
    // in it, so no sound is decoded over a picture still in use.
    AVFrame* pFrame = nullptr;

    ~Impl() { close(); }

    // Can be called at any time and repeatedly, since each pointer is null afterwards. The error
    // text is left alone: open sets it before closing, and lastError must still give it.
    void close()
    {
        if (pScale)
            sws_freeContext(pScale);
        pScale = nullptr;
        if (pResample)
            swr_free(&pResample);
        if (pVideo)
            avcodec_free_context(&pVideo);
        if (pAudio)
            avcodec_free_context(&pAudio);
        if (pFormat)
            avformat_close_input(&pFormat);
        if (pPacket)
            av_packet_free(&pPacket);
        if (pFrame)
            av_frame_free(&pFrame);
        videoStream = audioStream = -1;
        decoded = 0;
        ended = draining = paused = false;
        sound.clear();
    }

    // The caller owns the returned context. Null means that no decoder exists or that it would not
    // open.
    AVCodecContext* openDecoder(int stream)
    {
        const AVCodecParameters* pParameters = pFormat->streams[stream]->codecpar;
        const AVCodec* pCodec = avcodec_find_decoder(pParameters->codec_id);
        if (!pCodec)
            return nullptr;
        AVCodecContext* pContext = avcodec_alloc_context3(pCodec);
        if (!pContext || avcodec_parameters_to_context(pContext, pParameters) < 0 ||
            avcodec_open2(pContext, pCodec, nullptr) < 0)
        {
            avcodec_free_context(&pContext);
            return nullptr;
        }
        return pContext;
    }

    // Sound as 16-bit interleaved PCM of the stream's own rate and (at most two) channels.
    void keepSound(const AVFrame* pSamples)
    {
        // Made with the first sound and kept until close, so that samples the resampler holds back
        // carry over to the next block.
        if (!pResample)
        {
            AVChannelLayout out;
            // Six channels are mixed down to stereo; mono stays mono.
            av_channel_layout_default(&out, std::min(pAudio->ch_layout.nb_channels, 2));
            if (swr_alloc_set_opts2(&pResample, &out, AV_SAMPLE_FMT_S16, pAudio->sample_rate, &pAudio->ch_layout,
                                    pAudio->sample_fmt, pAudio->sample_rate, 0, nullptr) < 0 ||
                swr_init(pResample) < 0)
            {
                swr_free(&pResample);
                return;
            }
        }
        const int channels = std::min(pAudio->ch_layout.nb_channels, 2);
        // An upper bound on what the conversion can give. For 1024 samples in stereo the block is
        // 1024 * 2 * 2 = 4096 bytes, of which only the part really converted is queued.
        const int capacity = swr_get_out_samples(pResample, pSamples->nb_samples);
        if (capacity <= 0)
            return;
        std::vector<std::uint8_t> block(static_cast<std::size_t>(capacity) * channels * 2);
        std::uint8_t* pOut = block.data();
        const int converted = swr_convert(pResample, &pOut, capacity,
                                          const_cast<const std::uint8_t**>(pSamples->extended_data),
                                          pSamples->nb_samples);
        if (converted > 0)
            sound.insert(sound.end(), block.begin(),
                         block.begin() + static_cast<std::ptrdiff_t>(converted) * channels * 2);
    }

    // One packet may hold several frames, hence the loop. A null packet starts the flush at the
    // end of the film.
    void decodeAudioPacket(const AVPacket* pAudioPacket)
    {
        if (avcodec_send_packet(pAudio, pAudioPacket) < 0)
            return;
        while (avcodec_receive_frame(pAudio, pFrame) == 0)
        {
            keepSound(pFrame);
            av_frame_unref(pFrame);
        }
    }

    // Reads packets until the video decoder gives a frame; false at the end.
    bool nextVideoFrame()
    {
        for (;;)
        {
            // The decoder is asked before anything is read, since one packet can lead to several
            // pictures. Only EAGAIN, a request for more input, lets the loop go on.
            const int got = avcodec_receive_frame(pVideo, pFrame);
            if (got == 0)
                return true;
            if (got == AVERROR_EOF)
                return false;
            if (got != AVERROR(EAGAIN))
                return false;
            // After the flush there is no more input to give, so going on could loop without end.
            if (draining)
                return false;
            if (av_read_frame(pFormat, pPacket) < 0)
            {
                draining = true;
                // A null packet makes the decoder release pictures it held back for reordering;
                // the loop goes round again to collect them.
                avcodec_send_packet(pVideo, nullptr);
                if (pAudio)
                    decodeAudioPacket(nullptr);
                continue;
            }
            // The result is not checked: a damaged packet is passed over and the next one read.
            if (pPacket->stream_index == videoStream)
                avcodec_send_packet(pVideo, pPacket);
            else if (pPacket->stream_index == audioStream && pAudio)
                decodeAudioPacket(pPacket);
            av_packet_unref(pPacket);
        }
    }
};

KitMovie::KitMovie() : pImpl_(std::make_unique<Impl>()) {}

KitMovie::~KitMovie() = default;

bool KitMovie::open(const std::string& path)
{
    Impl& k = *pImpl_;
    // Lets one object open film after film.
    k.close();
    k.error.clear();
    av_log_set_level(AV_LOG_ERROR);
    // On failure FFmpeg leaves pFormat null, so there is nothing to close.
    if (avformat_open_input(&k.pFormat, path.c_str(), nullptr, nullptr) != 0)
    {
        k.error = "cannot open " + path;
        return false;
    }
    if (avformat_find_stream_info(k.pFormat, nullptr) < 0)
    {
        k.error = "cannot read the streams of " + path;
        k.close();
        return false;
    }
    k.videoStream = av_find_best_stream(k.pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    k.audioStream = av_find_best_stream(k.pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A film must have a picture stream that can be decoded and scaled.
    if (k.videoStream < 0 || !(k.pVideo = k.openDecoder(k.videoStream)) ||
        !convertible(k.pVideo->pix_fmt, k.pVideo->width, k.pVideo->height))
    {
        k.error = "no video stream that can be decoded in " + path;
        k.close();
        return false;
    }
    // Sound is optional: if its decoder will not open, the index goes back to -1, hasAudio says
    // false and the film plays silently.
    if (k.audioStream >= 0)
        k.pAudio = k.openDecoder(k.audioStream);
    if (!k.pAudio)
        k.audioStream = -1;
    k.pPacket = av_packet_alloc();
    k.pFrame = av_frame_alloc();
    return true;
}

void KitMovie::close()
{
    pImpl_->close();
}

bool KitMovie::isOpen() const
{
    return pImpl_->pVideo != nullptr;
}

const std::string& KitMovie::lastError() const
{
    return pImpl_->error;
}

bool KitMovie::hasVideo() const
{
    return pImpl_->videoStream >= 0;
}

bool KitMovie::hasAudio() const
{
    return pImpl_->audioStream >= 0;
}

int KitMovie::width() const
{
    return pImpl_->pVideo ? pImpl_->pVideo->width : 0;
}

int KitMovie::height() const
{
    return pImpl_->pVideo ? pImpl_->pVideo->height : 0;
}

int KitMovie::videoFormat() const
{
    if (!pImpl_->pVideo)
        return 0;
    const AVPixFmtDescriptor* pDescriptor = av_pix_fmt_desc_get(pImpl_->pVideo->pix_fmt);
    // 0 for RGB pictures of at most 16 bits per pixel, such as RGB555; 1 for the rest. YUV 4:2:0
    // has only 12 bits but is not RGB, so it gives 1.
    return pDescriptor && av_get_bits_per_pixel(pDescriptor) <= 16 && (pDescriptor->flags & AV_PIX_FMT_FLAG_RGB) ? 0
                                                                                                               : 1;
}

std::int64_t KitMovie::frameCount() const
{
    const Impl& k = *pImpl_;
    if (k.videoStream < 0)
        return 0;
    const AVStream* pStream = k.pFormat->streams[k.videoStream];
    if (pStream->nb_frames > 0)
        return pStream->nb_frames;
    // Without a stored count it is estimated from the length, the stream's own before the file's:
    // 10 seconds at 15 frames a second give 150, the added 0.5 rounding to the nearest. With no
    // known rate the result is 0.
    const double duration = pStream->duration != AV_NOPTS_VALUE ? pStream->duration * seconds(pStream->time_base)
                                                                  : static_cast<double>(k.pFormat->duration) / AV_TIME_BASE;
    return static_cast<std::int64_t>(duration * framesPerSecond() + 0.5);
}

double KitMovie::framesPerSecond() const
{
    const Impl& k = *pImpl_;
    if (k.videoStream < 0)
        return 0.0;
    const AVStream* pStream = k.pFormat->streams[k.videoStream];
    // The average rate is preferred; r_frame_rate serves when the average is unknown.
    return seconds(pStream->avg_frame_rate.num ? pStream->avg_frame_rate : pStream->r_frame_rate);
}

int KitMovie::audioRate() const
{
    return pImpl_->pAudio ? pImpl_->pAudio->sample_rate : 0;
}

int KitMovie::audioChannels() const
{
    // The same limit of two as in keepSound, so that the number matches the queued samples.
    return pImpl_->pAudio ? std::min(pImpl_->pAudio->ch_layout.nb_channels, 2) : 0;
}

bool KitMovie::decodeNextFrame(void* pBits, int width, int height, int pitch, int surfaceType)
{
    Impl& k = *pImpl_;
    k.error.clear();
    const AVPixelFormat format = pixelFormatOf(surfaceType);
    // The pitch is in bytes: a width of 7 needs at least 28 for type 3 and 14 for types 1 and 2. A
    // negative pitch is refused as well.
    if (!k.pVideo || k.ended || !pBits || format == AV_PIX_FMT_NONE || width <= 0 || height <= 0 ||
        pitch < width * bytesPerPixel(surfaceType))
    {
        k.error = k.ended ? "no more frames" : "cannot decode into that surface";
        return false;
    }
    if (!k.nextVideoFrame())
    {
        k.ended = true;
        k.error = "no more frames";
        return false;
    }
    // The frame as it is: a damaged film's frames may differ from the stream in format and size,
    // or have no format the scaler reads.
    const AVFrame& frame = *k.pFrame;
    if (convertible(frame.format, frame.width, frame.height))
        k.pScale = sws_getCachedContext(k.pScale, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                        width, height, format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Tested again because pScale may still be the one made for an earlier picture. The film has
    // not ended here, so the next call goes on with the following picture.
    if (!k.pScale || !convertible(frame.format, frame.width, frame.height))
    {
        av_frame_unref(k.pFrame);
        k.error = "cannot convert the frame";
        return false;
    }
    std::uint8_t* planes[4] = {static_cast<std::uint8_t*>(pBits), nullptr, nullptr, nullptr};
    const int strides[4] = {pitch, 0, 0, 0};
    sws_scale(k.pScale, frame.data, frame.linesize, 0, frame.height, planes, strides);
    av_frame_unref(k.pFrame);
    ++k.decoded;
    return true;
}

bool KitMovie::moreFrames() const
{
    const Impl& k = *pImpl_;
    if (!k.pVideo || k.ended)
        return false;
    const std::int64_t count = frameCount();
    // A count of 0 or less means the length is unknown; the answer then stays true until a decode
    // finds the end.
    return count <= 0 || k.decoded < count;
}

std::int64_t KitMovie::position() const
{
    return pImpl_->decoded;
}

// Flips the flag for the caller to read through isPaused; decodeNextFrame does not look at it.
void KitMovie::togglePause()
{
    pImpl_->paused = !pImpl_->paused;
}

bool KitMovie::isPaused() const
{
    return pImpl_->paused;
}

std::size_t KitMovie::soundBytesReady() const
{
    return pImpl_->sound.size();
}

std::size_t KitMovie::takeSound(void* pDestination, std::size_t bytes)
{
    auto& sound = pImpl_->sound;
    // Rounded down to an even number so that no 16-bit sample is split: a request for 5 bytes
    // gives at most 4. For whole stereo pairs, ask for multiples of 4.
    const std::size_t n = std::min(bytes, sound.size()) & ~static_cast<std::size_t>(1);
    std::copy_n(sound.begin(), n, static_cast<std::uint8_t*>(pDestination));
    sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

} // namespace platform::video
