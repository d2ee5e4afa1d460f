/*
 * Plays sound through OpenAL and decodes it with libsndfile. One Device holds the current context,
 * so it has to be opened before voices and streams and outlive them: they keep a pointer to its
 * state. A Voice decodes a sound completely into one buffer, a Stream decodes a file piece by
 * piece on its own thread, and a PcmStream plays samples its caller pushes. Each registers in the
 * device's user set, through which a new master volume reaches it. The mixer line values are
 * process-wide, and the wave line scales the listener's gain.
 */
#include "platform/audio/audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace platform::audio
{
namespace
{
constexpr int kOutputRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// ---- decoding from memory ------------------------------------------------------------------

struct MemoryFile
{
    // Not owned: the bytes must stay in place until the sound is closed.
    const std::uint8_t* pData;
    sf_count_t size;
    // memorySeek and memoryRead keep this between 0 and size, so size - position cannot be
    // negative.
    sf_count_t position;
};

sf_count_t memoryLength(void* pUser)
{
    return static_cast<MemoryFile*>(pUser)->size;
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* pUser)
{
    auto* pFile = static_cast<MemoryFile*>(pUser);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pFile->position : pFile->size;
    // A target outside the data is moved to its nearest end and not refused: in 100 bytes, 20 past
    // the end becomes 100.
    pFile->position = std::clamp<sf_count_t>(base + offset, 0, pFile->size);
    return pFile->position;
}

sf_count_t memoryRead(void* pBuffer, sf_count_t count, void* pUser)
{
    auto* pFile = static_cast<MemoryFile*>(pUser);
    // Near the end the count is cut to what is left: at position 90 of 100, a request for 4096
    // bytes returns 10, and the next one returns 0.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, pFile->size - pFile->position);
    std::memcpy(pBuffer, pFile->pData + pFile->position, static_cast<std::size_t>(n));
    pFile->position += n;
    return n;
}

// Fills the write slot of the callback table. The sound is opened for reading, so nothing is
// stored and 0 bytes are reported.
sf_count_t memoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t memoryTell(void* pUser)
{
    return static_cast<MemoryFile*>(pUser)->position;
}

// Looks at the sub-format alone, without the container type. The ADPCM kinds count their packed
// size of 4 bits a sample, and a sub-format not listed counts as 16.
int bitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
        return 4;
    default:
        return 16;
    }
}

// Size of the "data" chunk of a RIFF WAVE image; 0 when it is not one.
std::uint32_t waveDataBytes(const std::uint8_t* pData, std::size_t size)
{
    // The 12 bytes are "RIFF", a 4 byte size and "WAVE"; the chunks start after them.
    if (size < 12 || std::memcmp(pData, "RIFF", 4) != 0 || std::memcmp(pData + 8, "WAVE", 4) != 0)
        return 0;
    std::size_t pos = 12;
    while (pos + 8 <= size)
    {
        // Chunk sizes are little-endian. The top byte is cast before its shift, since a value of
        // 128 or more shifted by 24 does not fit a signed int.
        const std::uint32_t chunk = pData[pos + 4] | pData[pos + 5] << 8 | pData[pos + 6] << 16 |
                                    static_cast<std::uint32_t>(pData[pos + 7]) << 24;
        // The size is cut to the bytes that follow the header, so a truncated file cannot report
        // more data than it has.
        if (std::memcmp(pData + pos, "data", 4) == 0)
            return static_cast<std::uint32_t>(std::min<std::size_t>(chunk, size - pos - 8));
        // RIFF pads chunks to an even length: a chunk of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        pos += 8 + static_cast<std::size_t>(chunk) + (chunk & 1);
    }
    return 0;
}

struct Decoded
{
    SoundInfo info;
    std::vector<std::int16_t> samples; // interleaved
};

// Opens the image through the memory callbacks and fills in pOut. Without wantSamples the frame
// count is the one the header gives and samples stays as it was; with it, the count comes from
// what was really decoded. False means that the image could not be opened or has an unusable
// channel count or rate.
bool decode(const std::uint8_t* pData, std::size_t size, Decoded* pOut, bool wantSamples)
{
    MemoryFile file{pData, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO sfInfo{};
    SNDFILE* pSound = sf_open_virtual(&io, SFM_READ, &sfInfo, &file);
    if (!pSound)
        return false;
    if (sfInfo.channels < 1 || sfInfo.channels > 8 || sfInfo.samplerate <= 0)
    {
        sf_close(pSound);
        return false;
    }
    SoundInfo& info = pOut->info;
    info.sampleRate = sfInfo.samplerate;
    info.channels = sfInfo.channels;
    info.bitsPerSample = bitsOf(sfInfo.format);
    info.dataBytes = waveDataBytes(pData, size);
    // An image without a data chunk, such as another container, counts its complete size, capped
    // to what 32 bits hold. The byte offsets of Voice are scaled against this number.
    if (info.dataBytes == 0)
        info.dataBytes = static_cast<std::uint32_t>(std::min<std::size_t>(size, 0xffffffffu));
    info.frames = sfInfo.frames > 0 ? static_cast<std::uint64_t>(sfInfo.frames) : 0;
    if (wantSamples)
    {
        pOut->samples.clear();
        // One block holds 4096 frames, and sf_readf_short counts in frames, so the sample count is
        // the result times the channels.
        std::vector<std::int16_t> block(4096 * static_cast<std::size_t>(sfInfo.channels));
        sf_count_t read = 0;
        while ((read = sf_readf_short(pSound, block.data(), 4096)) > 0)
            pOut->samples.insert(pOut->samples.end(), block.begin(),
                                 block.begin() + static_cast<std::ptrdiff_t>(read * sfInfo.channels));
        // Counted from the decoded samples, so a wrong count in the header cannot make later code
        // index past them.
        info.frames = pOut->samples.size() / static_cast<std::size_t>(sfInfo.channels);
    }
    sf_close(pSound);
    return true;
}

// A new source of the current context; 0 when the output has none left (OpenAL Soft refuses one
// past its source limit).
ALuint newSource()
{
    // Clears an error left by an earlier call, so that the check below concerns alGenSources
    // alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    return source;
}

// Anything but 1 is taken as stereo, so callers have to bring the channels down to one or two
// first.
ALenum formatOf(int channels)
{
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

// Plain voices pan by placing a mono sound on a circle around the listener, or by turning the two
// channels of a stereo sound towards one side.
void applyPan(ALuint source, int channels, int pan)
{
    // Maps 0..127 to -1..1. The default 64 gives 128 / 127 - 1, about 0.008, which is as good as
    // the middle.
    const float p = std::clamp((pan / 127.0f) * 2.0f - 1.0f, -1.0f, 1.0f);
    if (channels == 1)
    {
        // p = 1 is a quarter turn and gives the position (1, 0, 0), fully right; p = 0 gives (0,
        // 0, -1), straight ahead. The distance stays 1, so panning does not change the distance.
        const float angle = p * static_cast<float>(kPi / 2);
        alSource3f(source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
        return;
    }
    // Stereo angles count counter-clockwise in radians, so left is positive. The channels rest at
    // 30 and -30 degrees. At p = -1 they become 30 + 60 = 90 and -30 + 120 = 90, both fully left;
    // p = 1 brings both to -90.
    const float side = static_cast<float>(kPi / 6);
    float left = side;
    float right = -side;
    if (p < 0)
    {
        left = side + (-p) * static_cast<float>(kPi / 3);
        right = -side + (-p) * static_cast<float>(2 * kPi / 3);
    }
    else if (p > 0)
    {
        left = side - p * static_cast<float>(2 * kPi / 3);
        right = -side - p * static_cast<float>(kPi / 3);
    }
    const ALfloat angles[2] = {left, right};
    alSourcefv(source, AL_STEREO_ANGLES, angles);
}

// ---- mixer lines -----------------------------------------------------------------------------

struct MixerLines
{
    // Indexed by line kind, then channel. Kinds run from 1 to 4, so row 0 is a filler that
    // mixerLineExists keeps out of reach.
    std::uint32_t values[5][2] = {{0, 0}, {65535, 65535}, {65535, 65535}, {65535, 65535}, {65535, 65535}};
};

MixerLines& mixer()
{
    static MixerLines lines;
    return lines;
}

float waveLineGain()
{
    const auto& wave = mixer().values[1];
    // The mean of both channels as 0..1: 65535 on one side and 0 on the other give 0.5. The
    // listener has one gain, so the balance between the channels is lost.
    return (wave[0] + wave[1]) / (2.0f * 65535.0f);
}

} // namespace

// ---- device -------------------------------------------------------------------------------------

namespace
{
// A voice or stream whose gain follows the device's master volume.
struct GainUser
{
    virtual ~GainUser() = default;
    // Called by setMasterVolume for each registered user, so it has to work at any time between
    // registering and leaving the set.
    virtual void applyGain() const = 0;
};
} // namespace

struct Device::Impl
{
    ALCdevice* pDevice = nullptr;
    ALCcontext* pContext = nullptr;
    bool hrtf = false;
    int provider = 0;
    // The rate the output really runs at, read back after opening; it may differ from the
    // requested kOutputRate.
    int rate = kOutputRate;
    int masterVolume = 127;
    std::set<GainUser*> users; // live voices and streams
};

namespace
{
// The one open device; its context is current.
Device::Impl* gpOpenDevice = nullptr;
// The Device that owns gpOpenDevice, kept apart because current() hands out the public object and
// the gain functions need its state.
Device* gpOpenOutput = nullptr;

float masterGain()
{
    return gpOpenDevice ? gpOpenDevice->masterVolume / 127.0f : 1.0f;
}

void applyListenerGain()
{
    // The listener belongs to the current context, so without an open device there is nothing to
    // set. Device::open applies the stored mixer value later.
    if (gpOpenDevice)
        alListenerf(AL_GAIN, waveLineGain());
}
} // namespace

// Returns the file's bytes behind a 4 byte little-endian length. A file of 300 bytes gives 304,
// starting 2C 01 00 00. An empty file gives four zero bytes, while a file that cannot be read, or
// is larger than 0x7fffffff bytes, gives an empty vector.
std::vector<std::uint8_t> readFileImage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > 0x7fffffff)
        return {};
    in.seekg(0);
    std::vector<std::uint8_t> image(4 + static_cast<std::size_t>(size));
    const auto count = static_cast<std::uint32_t>(size);
    image[0] = static_cast<std::uint8_t>(count);
    image[1] = static_cast<std::uint8_t>(count >> 8);
    image[2] = static_cast<std::uint8_t>(count >> 16);
    image[3] = static_cast<std::uint8_t>(count >> 24);
    if (!in.read(reinterpret_cast<char*>(image.data() + 4), size))
        return {};
    return image;
}

// Reads the header without decoding the samples. On failure pInfo is left as it was.
bool soundInfo(const std::uint8_t* pData, std::size_t size, SoundInfo* pInfo)
{
    Decoded decoded;
    if (!decode(pData, size, &decoded, /*wantSamples*/ false))
        return false;
    *pInfo = decoded.info;
    return true;
}

const std::vector<std::string>& providerNames()
{
    static const std::vector<std::string> names = {"DirectSound3D 7+ Software - Full HRTF",
                                                   "DirectSound3D 7+ Software - Light HRTF",
                                                   "DirectSound3D 7+ Software - Pan and Volume"};
    return names;
}

namespace
{
std::vector<bool>& refusedProviders()
{
    // Sized once from the list of names, so an index valid there is valid here too.
    static std::vector<bool> refused(providerNames().size(), false);
    return refused;
}
} // namespace

void setProviderRefused(int provider, bool refused)
{
    if (provider >= 0 && provider < static_cast<int>(refusedProviders().size()))
        refusedProviders()[static_cast<std::size_t>(provider)] = refused;
}

bool isProviderRefused(int provider)
{
    return provider >= 0 && provider < static_cast<int>(refusedProviders().size()) &&
           refusedProviders()[static_cast<std::size_t>(provider)];
}

std::unique_ptr<Device> Device::open(int provider, std::string* pReason)
{
    // Ends a refused open: stores the reason when the caller wants one, and returns null.
    auto fail = [&](const char* reason) -> std::unique_ptr<Device> {
        if (pReason)
            *pReason = reason;
        return nullptr;
    };
    if (provider < 0 || provider >= static_cast<int>(providerNames().size()))
        return fail("no such 3D provider");
    // One output at a time, because the gain functions and current() work on a single global
    // device.
    if (gpOpenDevice)
        return fail("the sound output is already open");
    if (isProviderRefused(provider))
        return fail("the provider is refused");
    auto pImpl = std::make_unique<Impl>();
    pImpl->provider = provider;
    pImpl->pDevice = alcOpenDevice(nullptr);
    if (!pImpl->pDevice)
        return fail("no sound output device");
    // Providers 0 and 1 are the two HRTF names of providerNames, and 2 is plain panning.
    const bool wantHrtf = provider < 2;
    // OpenAL reads this as pairs of name and value, ended by the single 0.
    const ALCint attributes[] = {ALC_FREQUENCY, kOutputRate, ALC_HRTF_SOFT, wantHrtf ? ALC_TRUE : ALC_FALSE, 0};
    pImpl->pContext = alcCreateContext(pImpl->pDevice, attributes);
    if (!pImpl->pContext || !alcMakeContextCurrent(pImpl->pContext))
    {
        // The context may exist and still not have become current. It is destroyed before its
        // device is closed, as OpenAL requires.
        if (pImpl->pContext)
            alcDestroyContext(pImpl->pContext);
        alcCloseDevice(pImpl->pDevice);
        return fail("the sound output cannot be started");
    }
    ALCint hrtf = ALC_FALSE;
    // The attribute above is a request that the output may turn down, so the granted state is
    // asked for.
    if (alcIsExtensionPresent(pImpl->pDevice, "ALC_SOFT_HRTF"))
        alcGetIntegerv(pImpl->pDevice, ALC_HRTF_SOFT, 1, &hrtf);
    pImpl->hrtf = hrtf == ALC_TRUE;
    ALCint rate = kOutputRate;
    alcGetIntegerv(pImpl->pDevice, ALC_FREQUENCY, 1, &rate);
    pImpl->rate = rate;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Set before applyListenerGain, which does nothing while no device is registered.
    gpOpenDevice = pImpl.get();
    applyListenerGain();
    const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    std::unique_ptr<Device> pOutput(new Device(std::move(pImpl)));
    gpOpenOutput = pOutput.get();
    return pOutput;
}

Device* Device::current()
{
    return gpOpenOutput;
}

Device::Device(std::unique_ptr<Impl> pImpl) : pImpl_(std::move(pImpl)) {}

// Voices and streams must be gone by now, because their destructors use the device's state and its
// context. The context is released as the current one before it is destroyed, and the device is
// closed last.
Device::~Device()
{
    if (gpOpenOutput == this)
        gpOpenOutput = nullptr;
    if (gpOpenDevice == pImpl_.get())
        gpOpenDevice = nullptr;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(pImpl_->pContext);
    alcCloseDevice(pImpl_->pDevice);
}

bool Device::hrtfEnabled() const
{
    return pImpl_->hrtf;
}

int Device::provider() const
{
    return pImpl_->provider;
}

int Device::outputRate() const
{
    return pImpl_->rate;
}

void Device::setMasterVolume(int volume)
{
    pImpl_->masterVolume = std::clamp(volume, 0, 127);
    // Positional voices are called too, but their gain leaves the master volume out.
    for (const GainUser* pUser : pImpl_->users)
        pUser->applyGain();
}

int Device::masterVolume() const
{
    return pImpl_->masterVolume;
}

// The sound code's frame is left-handed (x right, y up, z ahead); OpenAL looks down -z.
void Device::setListenerPosition(float x, float y, float z)
{
    alListener3f(AL_POSITION, x, y, -z);
}

void Device::setListenerOrientation(float faceX, float faceY, float faceZ, float upX, float upY, float upZ)
{
    const ALfloat orientation[6] = {faceX, faceY, -faceZ, upX, upY, -upZ};
    alListenerfv(AL_ORIENTATION, orientation);
}

void Device::update()
{
    applyListenerGain();
}

// ---- voices -------------------------------------------------------------------------------------

struct Voice::Impl : GainUser
{
    Device::Impl* pDevice = nullptr;
    bool positional = false;
    ALuint source = 0;
    ALuint buffer = 0;
    bool hasSound = false;
    SoundInfo info;
    // May be fewer than info.channels, since setSound mixes down; info keeps the count of the
    // file.
    int channels = 0; // of the buffer
    // 0 plays without end.
    int loopCount = 1;
    int queuedLoops = 0; // loop count the queue was built for
    int volume = 127;
    int pan = 64;
    bool everPlayed = false;
    // A position set while the voice stands at its start or its end: read back as set, and
    // taken up when the voice plays.
    int pendingMs = -1;

    void applyGain() const override
    {
        // Positional voices take their own volume alone. A plain voice at 127 with the master
        // volume at 64 gets a gain of about 0.5.
        alSourcef(source, AL_GAIN, volume / 127.0f * (positional ? 1.0f : masterGain()));
    }

    // One buffer looping for endless play, the buffer queued n times for n plays.
    void buildQueue()
    {
        // The source has to be stopped before its buffers can be taken away; setting buffer 0
        // empties the complete queue.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        if (!hasSound)
            return;
        if (loopCount == 0)
        {
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(source, AL_LOOPING, AL_TRUE);
        }
        else
        {
            alSourcei(source, AL_LOOPING, AL_FALSE);
            // OpenAL lets one buffer stand in a queue several times, so a count of 3 queues it
            // three times without copying samples. Counts above 1000 play 1000 times.
            const std::vector<ALuint> copies(static_cast<std::size_t>(std::min(loopCount, 1000)), buffer);
            alSourceQueueBuffers(source, static_cast<ALsizei>(copies.size()), copies.data());
        }
        // Remembered so that setLoopCount can tell whether the queue still fits the count.
        queuedLoops = loopCount;
    }

    ALint state() const
    {
        ALint value = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &value);
        return value;
    }
};

Voice::Voice(Device& device, bool positional) : pImpl_(std::make_unique<Impl>())
{
    pImpl_->pDevice = &device.impl();
    pImpl_->positional = positional;
    pImpl_->source = newSource();
    // The voice stays closed with source 0: isOpen returns false, setSound refuses, and the
    // destructor has nothing to free.
    if (!pImpl_->source)
        return;
    alGenBuffers(1, &pImpl_->buffer);
    if (positional)
    {
        alSourcei(pImpl_->source, AL_SOURCE_RELATIVE, AL_FALSE);
        // With the inverse distance model a voice is at full gain up to 5 units, at 5 / (5 + 5) =
        // 0.5 at 10 units, and stays at 0.1 from 50 units on.
        alSourcef(pImpl_->source, AL_REFERENCE_DISTANCE, 5.0f);
        alSourcef(pImpl_->source, AL_MAX_DISTANCE, 50.0f);
        alSourcef(pImpl_->source, AL_ROLLOFF_FACTOR, 1.0f);
    }
    else
    {
        // Fixed one unit ahead of the listener and without rolloff, so a plain voice does not
        // change as the listener moves.
        alSourcei(pImpl_->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(pImpl_->source, AL_ROLLOFF_FACTOR, 0.0f);
        alSource3f(pImpl_->source, AL_POSITION, 0.0f, 0.0f, -1.0f);
    }
    pImpl_->applyGain();
    pImpl_->pDevice->users.insert(pImpl_.get());
}

Voice::~Voice()
{
    if (!pImpl_->source)
        return;
    // Taken out of the user set first, so that no later volume change calls a voice whose source
    // is gone.
    pImpl_->pDevice->users.erase(pImpl_.get());
    alSourceStop(pImpl_->source);
    // A buffer that is still attached to a source cannot be deleted, so it is detached and the
    // source goes first.
    alSourcei(pImpl_->source, AL_BUFFER, 0);
    alDeleteSources(1, &pImpl_->source);
    alDeleteBuffers(1, &pImpl_->buffer);
}

bool Voice::isOpen() const
{
    return pImpl_->source != 0;
}

// Replaces the voice's sound. The old one is dropped before the new one is decoded, so on failure
// the voice has no sound. A null image, an unreadable one and one without frames all return false.
bool Voice::setSound(const std::uint8_t* pData, std::size_t size)
{
    Impl& v = *pImpl_;
    if (!v.source)
        return false;
    // alBufferData refuses a buffer in use by a source, so the voice is stopped and detached
    // before its buffer is filled again.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.hasSound = false;
    v.pendingMs = -1;
    Decoded decoded;
    if (!pData || !decode(pData, size, &decoded, true) || decoded.info.frames == 0)
        return false;
    std::vector<std::int16_t>& samples = decoded.samples;
    int channels = decoded.info.channels;
    // Positional voices are mono; plain voices keep one or two channels.
    const int wanted = v.positional ? 1 : std::min(channels, 2);
    if (wanted != channels)
    {
        // Averages every wanted-th channel: six channels to two give channels 0, 2 and 4 on the
        // left and 1, 3 and 5 on the right; stereo to mono averages both. Averaging keeps the sum
        // within 16 bits.
        std::vector<std::int16_t> mixed(decoded.info.frames * static_cast<std::size_t>(wanted));
        for (std::size_t f = 0; f < decoded.info.frames; ++f)
            for (int out = 0; out < wanted; ++out)
            {
                int sum = 0, count = 0;
                for (int c = out; c < channels; c += wanted)
                    sum += samples[f * channels + c], ++count;
                mixed[f * wanted + out] = static_cast<std::int16_t>(sum / std::max(count, 1));
            }
        samples.swap(mixed);
        channels = wanted;
    }
    alGetError();
    alBufferData(v.buffer, formatOf(channels), samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), decoded.info.sampleRate);
    if (alGetError() != AL_NO_ERROR)
        return false;
    v.info = decoded.info;
    v.channels = channels;
    v.hasSound = true;
    // Pan works differently for one and two channels, so the stored value is applied again for the
    // new sound.
    if (!v.positional)
        applyPan(v.source, v.channels, v.pan);
    v.buildQueue();
    return true;
}

bool Voice::hasSound() const
{
    return pImpl_->hasSound;
}

const SoundInfo& Voice::info() const
{
    return pImpl_->info;
}

void Voice::setLoopCount(int count)
{
    Impl& v = *pImpl_;
    v.loopCount = std::max(count, 0);
    if (v.state() == AL_PLAYING)
    {
        // A playing voice keeps its queue; only endless play can be switched on and off.
        alSourcei(v.source, AL_LOOPING, v.loopCount == 0 ? AL_TRUE : AL_FALSE);
        return;
    }
    // The queue's length carries the number of plays, so a changed count needs a new queue.
    if (v.loopCount != v.queuedLoops)
    {
        ALfloat offset = 0;
        alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
        const bool paused = v.state() == AL_PAUSED;
        v.buildQueue();
        if (paused && v.info.sampleRate > 0)
            alSourcef(v.source, AL_SEC_OFFSET, std::fmod(offset, static_cast<float>(v.info.seconds())));
    }
}

int Voice::loopCount() const
{
    return pImpl_->loopCount;
}

// Starts or continues the voice. A voice that ran out gets its queue rebuilt first; the pending
// position comes after that, because rebuilding detaches the buffers that an offset refers to.
void Voice::resume()
{
    Impl& v = *pImpl_;
    if (!v.hasSound || v.state() == AL_PLAYING)
        return;
    if (v.state() == AL_STOPPED)
        v.buildQueue();
    if (v.pendingMs >= 0)
        alSourcef(v.source, AL_SEC_OFFSET, v.pendingMs / 1000.0f);
    v.pendingMs = -1;
    alSourcePlay(v.source);
    v.everPlayed = true;
}

void Voice::stop()
{
    // Pausing keeps the place in the queue, so resume goes on from here, and status reports
    // statusStopped and not statusDone.
    if (pImpl_->state() == AL_PLAYING)
        alSourcePause(pImpl_->source);
}

int Voice::status() const
{
    switch (pImpl_->state())
    {
    case AL_PLAYING:
        return statusPlaying;
    case AL_PAUSED:
        return statusStopped;
    // Covers a voice that has run out and one that has not played yet.
    default:
        return statusDone;
    }
}

void Voice::setMsPosition(int milliseconds)
{
    Impl& v = *pImpl_;
    if (!v.hasSound)
        return;
    if (v.state() == AL_STOPPED)
        v.buildQueue();
    // Positions outside the sound are moved to its start or end.
    const float seconds = std::clamp(milliseconds / 1000.0f, 0.0f, static_cast<float>(v.info.seconds()));
    alSourcef(v.source, AL_SEC_OFFSET, seconds);
    const ALint state = v.state();
    // While playing or paused, OpenAL reports the position itself and nothing is kept pending.
    // Otherwise it is stored in whole milliseconds; the 0.5 rounds, so a float a little under 1234
    // still becomes 1234.
    v.pendingMs = state == AL_PLAYING || state == AL_PAUSED ? -1 : static_cast<int>(seconds * 1000.0f + 0.5f);
}

int Voice::msPosition() const
{
    const Impl& v = *pImpl_;
    if (v.hasSound && v.pendingMs >= 0 && v.state() != AL_PLAYING && v.state() != AL_PAUSED)
        return v.pendingMs;
    // A voice that ran out stands at its end, one that has not played stands at 0.
    if (!v.hasSound || v.state() == AL_STOPPED)
        return v.hasSound && v.everPlayed ? lengthMs() : 0;
    ALint frame = 0;
    alGetSourcei(v.source, AL_SAMPLE_OFFSET, &frame);
    // The offset runs over the complete queue, so it is reduced to one play. In a sound of 22050
    // frames at 22050 Hz, offset 33075 is frame 11025 of the second play, or 500 ms.
    const auto frames = static_cast<ALint>(std::max<std::uint64_t>(v.info.frames, 1));
    return static_cast<int>(static_cast<double>(frame % frames) * 1000.0 / v.info.sampleRate);
}

int Voice::lengthMs() const
{
    return static_cast<int>(pImpl_->info.seconds() * 1000.0);
}

void Voice::setByteOffset(std::uint32_t offset)
{
    const Impl& v = *pImpl_;
    if (!v.hasSound || v.info.dataBytes == 0)
        return;
    // Scales by the share of the data, which also serves compressed sounds with no fixed bytes per
    // frame. With 44100 bytes for 22050 frames at 22050 Hz, offset 22050 is frame 11025, or 500
    // ms.
    const double frame = static_cast<double>(offset) * static_cast<double>(v.info.frames) / v.info.dataBytes;
    setMsPosition(static_cast<int>(frame * 1000.0 / v.info.sampleRate));
}

std::uint32_t Voice::byteOffset() const
{
    const Impl& v = *pImpl_;
    if (!v.hasSound || v.info.frames == 0)
        return 0;
    const double frame = msPosition() * v.info.sampleRate / 1000.0;
    return static_cast<std::uint32_t>(frame * v.info.dataBytes / static_cast<double>(v.info.frames));
}

void Voice::setVolume(int volume)
{
    pImpl_->volume = std::clamp(volume, 0, 127);
    pImpl_->applyGain();
}

int Voice::volume() const
{
    return pImpl_->volume;
}

void Voice::setPan(int pan)
{
    pImpl_->pan = std::clamp(pan, 0, 127);
    // Without a sound the channel count is not known yet, so the value is stored and setSound
    // applies it.
    if (!pImpl_->positional && pImpl_->hasSound)
        applyPan(pImpl_->source, pImpl_->channels, pImpl_->pan);
}

int Voice::pan() const
{
    return pImpl_->pan;
}

void Voice::setPosition(float x, float y, float z)
{
    if (pImpl_->positional)
        alSource3f(pImpl_->source, AL_POSITION, x, y, -z);
}

void Voice::setDistances(float maximum, float minimum)
{
    if (!pImpl_->positional)
        return;
    // The reference distance is kept above 0, and the maximum is not allowed below the minimum,
    // because the clamped distance model needs them in that order.
    alSourcef(pImpl_->source, AL_REFERENCE_DISTANCE, std::max(minimum, 0.0001f));
    alSourcef(pImpl_->source, AL_MAX_DISTANCE, std::max(maximum, minimum));
}

// ---- streams ------------------------------------------------------------------------------------

namespace
{
// Four buffers of 4096 frames are 16384 frames, about 0.74 seconds at 22050 Hz, which the feeder
// has to stay ahead of.
constexpr int kStreamBuffers = 4;
constexpr sf_count_t kStreamBufferFrames = 4096;
} // namespace

struct Stream::Impl : GainUser
{
    Device::Impl* pDevice = nullptr;
    std::string path;
    SNDFILE* pSound = nullptr;
    SF_INFO sfInfo{};
    SoundInfo info;
    ALuint source = 0;
    ALuint buffers[kStreamBuffers] = {};
    // In playing order, matching the source's own queue. The frame ranges let msPosition turn a
    // queue offset into a place in the file, even after a loop.
    std::deque<std::pair<ALuint, std::pair<sf_count_t, sf_count_t>>> queued; // buffer, (first frame, frames)
    // Buffers that are not in the queue; with those in queued they make up the array above.
    std::vector<ALuint> free;
    sf_count_t readFrame = 0; // next frame to decode
    int loopCount = 1;
    int loopsLeft = 1; // plays still to start after the current one reaches its end; ignored when endless
    // Set when the last play has been decoded; the queue may still be sounding then.
    bool endOfData = false;
    bool paused = true;
    bool started = false;
    int volume = 127;
    int pan = 64;

    // Guards the decoder, the queue and the play state, which the feeder thread and the calling
    // thread share.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread feeder;

    void applyGain() const override { alSourcef(source, AL_GAIN, volume / 127.0f * masterGain()); }

    // Decodes into one buffer and queues it; false when nothing is left to play.
    bool fill(ALuint buffer)
    {
        std::vector<std::int16_t> block(static_cast<std::size_t>(kStreamBufferFrames) * info.channels);
        sf_count_t got = 0;
        sf_count_t first = readFrame;
        while (got == 0)
        {
            if (endOfData)
                return false;
            got = sf_readf_short(pSound, block.data(), kStreamBufferFrames);
            if (got > 0)
                break;
            // End of the file: start another play or end.
            if (loopCount != 0 && loopsLeft <= 1)
            {
                // loopsLeft includes the current play: with a loop count of 2 the first end of
                // file lowers it to 1 and rewinds, and the second ends here.
                endOfData = true;
                return false;
            }
            if (loopCount != 0)
                --loopsLeft;
            if (sf_seek(pSound, 0, SEEK_SET) < 0)
            {
                endOfData = true;
                return false;
            }
            readFrame = first = 0;
        }
        // The last block of a file is usually short, so the size comes from the frames read and
        // not from the block.
        alBufferData(buffer, formatOf(info.channels), block.data(),
                     static_cast<ALsizei>(got * info.channels * static_cast<sf_count_t>(sizeof(std::int16_t))),
                     info.sampleRate);
        alSourceQueueBuffers(source, 1, &buffer);
        queued.emplace_back(buffer, std::make_pair(first, got));
        readFrame = first + got;
        return true;
    }

    void refill()
    {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        // OpenAL gives back the oldest buffers first, so the front of queued is the matching
        // entry.
        while (processed-- > 0 && !queued.empty())
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            queued.pop_front();
            free.push_back(buffer);
        }
        // fill takes the buffer at the back, which leaves the free list only when it was really
        // queued. At the end of the data it stays free for a later restart.
        while (!free.empty() && fill(free.back()))
            free.pop_back();
    }

    // Throws away what is queued and decodes again from the given frame, with the full loop count.
    // It changes the shared state, so the caller holds the mutex, except in the constructor, where
    // no feeder runs yet. The source is left stopped; starting it is the caller's task.
    void restartQueue(sf_count_t frame)
    {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        queued.clear();
        // Detaching has released the buffers from the queue, so the complete set is free again.
        free.assign(buffers, buffers + kStreamBuffers);
        endOfData = false;
        loopsLeft = loopCount;
        sf_seek(pSound, frame, SEEK_SET);
        readFrame = frame;
        while (!free.empty() && fill(free.back()))
            free.pop_back();
    }

    void feed()
    {
        std::unique_lock lock(mutex);
        while (!stopping)
        {
            // The wait gives up the mutex, which lets the other calls in. It ends after 20 ms at
            // the latest, or sooner when pause or the destructor notifies.
            wake.wait_for(lock, std::chrono::milliseconds(20));
            if (stopping || paused || !started)
                continue;
            refill();
            ALint state = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // A source that ran dry while data remains is restarted.
            if (state != AL_PLAYING && !queued.empty())
                alSourcePlay(source);
        }
    }
};

Stream::Stream(Device& device, const std::string& path) : pImpl_(std::make_unique<Impl>())
{
    Impl& s = *pImpl_;
    s.pDevice = &device.impl();
    s.path = path;
    s.pSound = sf_open(path.c_str(), SFM_READ, &s.sfInfo);
    // Files with more than two channels are refused here, since a stream does not mix down as a
    // voice does. pSound stays null then, which the other methods take as closed.
    if (!s.pSound || s.sfInfo.channels < 1 || s.sfInfo.channels > 2 || s.sfInfo.samplerate <= 0)
    {
        if (s.pSound)
            sf_close(s.pSound);
        s.pSound = nullptr;
        return;
    }
    s.info.sampleRate = s.sfInfo.samplerate;
    s.info.channels = s.sfInfo.channels;
    s.info.bitsPerSample = bitsOf(s.sfInfo.format);
    s.info.frames = s.sfInfo.frames > 0 ? static_cast<std::uint64_t>(s.sfInfo.frames) : 0;
    s.source = newSource();
    if (!s.source)
    {
        sf_close(s.pSound);
        s.pSound = nullptr;
        return;
    }
    alGenBuffers(kStreamBuffers, s.buffers);
    alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(s.source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(s.source, AL_POSITION, 0.0f, 0.0f, -1.0f);
    applyPan(s.source, s.info.channels, s.pan);
    s.applyGain();
    s.pDevice->users.insert(pImpl_.get());
    // The state lives on the heap and the destructor joins the thread, so this pointer stays valid
    // while feed runs.
    Impl* pStream = pImpl_.get();
    // The queue is filled before the thread starts, so the first pause(false) has sound ready.
    s.restartQueue(0);
    s.feeder = std::thread([pStream] { pStream->feed(); });
}

Stream::~Stream()
{
    Impl& s = *pImpl_;
    if (!s.pSound)
        return;
    {
        // Set under the mutex, so that the feeder cannot miss it between testing the flag and
        // starting to wait.
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    // The feeder has to end before the source, the buffers and the file it uses are released.
    s.feeder.join();
    s.pDevice->users.erase(pImpl_.get());
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
    alDeleteBuffers(kStreamBuffers, s.buffers);
    sf_close(s.pSound);
}

bool Stream::isOpen() const
{
    return pImpl_->pSound != nullptr;
}

const SoundInfo& Stream::info() const
{
    return pImpl_->info;
}

void Stream::setLoopCount(int count)
{
    Impl& s = *pImpl_;
    if (!s.pSound)
        return;
    std::lock_guard lock(s.mutex);
    s.loopCount = std::max(count, 0);
    s.loopsLeft = s.loopCount;
    // More plays are wanted, so decoding may go on even if the last play had already been read to
    // its end.
    if (s.loopCount == 0 || s.loopsLeft > 1)
        s.endOfData = false;
}

void Stream::pause(bool paused)
{
    Impl& s = *pImpl_;
    if (!s.pSound)
        return;
    std::lock_guard lock(s.mutex);
    if (paused)
    {
        alSourcePause(s.source);
        s.paused = true;
        return;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    // A stream that has played out starts again from the beginning; a paused one goes on where it
    // stood.
    if (state == AL_STOPPED && s.queued.empty() && s.endOfData)
        s.restartQueue(0);
    s.paused = false;
    s.started = true;
    alSourcePlay(s.source);
    s.wake.notify_all();
}

int Stream::status() const
{
    const Impl& s = *pImpl_;
    if (!s.pSound)
        return statusDone;
    std::lock_guard lock(s.mutex);
    // A stream that was not started yet counts as done, a paused one as stopped.
    if (s.paused)
        return s.started ? statusStopped : statusDone;
    ALint state = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    // A source that stopped while data remains has just run dry and the feeder will restart it, so
    // that still counts as playing. It is done when each queued buffer has been played.
    if (state != AL_PLAYING && s.endOfData)
    {
        ALint queuedCount = 0, processed = 0;
        alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queuedCount);
        alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
        if (queuedCount == processed)
            return statusDone;
    }
    return statusPlaying;
}

void Stream::setMsPosition(int milliseconds)
{
    Impl& s = *pImpl_;
    if (!s.pSound)
        return;
    std::lock_guard lock(s.mutex);
    const auto frames = static_cast<sf_count_t>(s.info.frames);
    // Widened to 64 bits before the multiplication: 100000 ms at 22050 Hz makes 2205000000, too
    // large for a 32-bit int.
    const sf_count_t frame =
        std::clamp<sf_count_t>(static_cast<sf_count_t>(milliseconds) * s.info.sampleRate / 1000, 0, frames);
    ALint state = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    // Stops the source, which is why its state was read before.
    s.restartQueue(frame);
    if (state == AL_PLAYING)
        alSourcePlay(s.source);
}

int Stream::msPosition() const
{
    const Impl& s = *pImpl_;
    if (!s.pSound)
        return 0;
    std::lock_guard lock(s.mutex);
    ALint offset = 0, processed = 0;
    alGetSourcei(s.source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    sf_count_t frame = 0;
    if (!s.queued.empty())
    {
        // Offsets count from the first queued buffer, processed ones included.
        sf_count_t remaining = offset;
        // Walks the ranges until the offset falls into one. With (8192, 4096) and (12288, 4096)
        // queued, offset 5000 leaves 904 in the second, so frame 13192, or 598 ms at 22050 Hz.
        for (const auto& [buffer, span] : s.queued)
        {
            if (remaining < span.second)
            {
                frame = span.first + remaining;
                break;
            }
            remaining -= span.second;
            frame = span.first + span.second;
        }
    }
    else
        frame = s.readFrame;
    return static_cast<int>(frame * 1000 / s.info.sampleRate);
}

void Stream::setVolume(int volume)
{
    std::lock_guard lock(pImpl_->mutex);
    pImpl_->volume = std::clamp(volume, 0, 127);
    if (pImpl_->pSound)
        pImpl_->applyGain();
}

int Stream::volume() const
{
    return pImpl_->volume;
}

void Stream::setPan(int pan)
{
    std::lock_guard lock(pImpl_->mutex);
    pImpl_->pan = std::clamp(pan, 0, 127);
    if (pImpl_->pSound)
        applyPan(pImpl_->source, pImpl_->info.channels, pImpl_->pan);
}

// ---- pushed PCM ----------------------------------------------------------------------------------

struct PcmStream::Impl : GainUser
{
    Device::Impl* pDevice = nullptr;
    ALuint source = 0;
    int rate = 0;
    int channels = 0;
    // What the caller asked for; the source itself may have run dry meanwhile.
    bool playing = false;
    std::deque<std::pair<ALuint, std::size_t>> queued; // buffer, bytes
    std::vector<ALuint> spare;

    void applyGain() const override { alSourcef(source, AL_GAIN, masterGain()); }

    // Moves played buffers to the spare list. Their bytes leave queued with them, so queuedBytes
    // counts what is left.
    void recycle()
    {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queued.empty())
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            queued.pop_front();
            spare.push_back(buffer);
        }
    }
};

PcmStream::PcmStream(Device& device, int sampleRate, int channels) : pImpl_(std::make_unique<Impl>())
{
    Impl& s = *pImpl_;
    s.pDevice = &device.impl();
    // The source stays 0 on this path, so the stream counts as closed and its methods do nothing.
    if (sampleRate <= 0 || channels < 1 || channels > 2)
        return;
    s.source = newSource();
    if (!s.source)
        return;
    s.rate = sampleRate;
    s.channels = channels;
    alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(s.source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(s.source, AL_POSITION, 0.0f, 0.0f, -1.0f);
    s.applyGain();
    s.pDevice->users.insert(pImpl_.get());
}

PcmStream::~PcmStream()
{
    Impl& s = *pImpl_;
    if (!s.source)
        return;
    s.pDevice->users.erase(pImpl_.get());
    alSourceStop(s.source);
    // Detached first, because buffers still in the source's queue cannot be deleted.
    alSourcei(s.source, AL_BUFFER, 0);
    for (const auto& [buffer, bytes] : s.queued)
        alDeleteBuffers(1, &buffer);
    for (ALuint buffer : s.spare)
        alDeleteBuffers(1, &buffer);
    alDeleteSources(1, &s.source);
}

bool PcmStream::isOpen() const
{
    return pImpl_->source != 0;
}

void PcmStream::queue(const void* pSamples, std::size_t bytes)
{
    Impl& s = *pImpl_;
    // Samples are 16 bits, so a frame takes 2 bytes a channel.
    const std::size_t frameBytes = static_cast<std::size_t>(s.channels) * 2;
    if (!s.source || !pSamples || bytes < frameBytes)
        return;
    // Drops an incomplete last frame: 1003 bytes of stereo become 1000.
    bytes -= bytes % frameBytes;
    // Recycling first reuses played buffers, and takes them out of the queue so that a restart
    // below begins with the new samples.
    s.recycle();
    ALuint buffer = 0;
    if (!s.spare.empty())
    {
        buffer = s.spare.back();
        s.spare.pop_back();
    }
    else
        alGenBuffers(1, &buffer);
    alBufferData(buffer, formatOf(s.channels), pSamples, static_cast<ALsizei>(bytes), s.rate);
    alSourceQueueBuffers(s.source, 1, &buffer);
    s.queued.emplace_back(buffer, bytes);
    // A source stops when its queue runs dry, so samples that arrive late have to start it again.
    // Before play() they are just collected.
    if (s.playing)
    {
        ALint state = AL_INITIAL;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(s.source);
    }
}

void PcmStream::play()
{
    if (!pImpl_->source)
        return;
    pImpl_->playing = true;
    // With nothing queued the flag is enough: the next call of queue starts the source.
    if (!pImpl_->queued.empty())
        alSourcePlay(pImpl_->source);
}

void PcmStream::stop()
{
    if (!pImpl_->source)
        return;
    pImpl_->playing = false;
    // Paused, not stopped, so the queue and the place in it are kept.
    alSourcePause(pImpl_->source);
}

bool PcmStream::isPlaying() const
{
    return pImpl_->playing;
}

std::size_t PcmStream::queuedBytes() const
{
    Impl& s = *pImpl_;
    if (!s.source)
        return 0;
    s.recycle();
    std::size_t total = 0;
    for (const auto& [buffer, bytes] : s.queued)
        total += bytes;
    ALint offset = 0;
    alGetSourcei(s.source, AL_BYTE_OFFSET, &offset);
    // After recycling, the offset lies within the buffers still counted: 8000 bytes queued and
    // 3000 played leave 5000. The min keeps the unsigned result from wrapping below 0.
    return total - std::min(total, static_cast<std::size_t>(std::max(offset, 0)));
}

// ---- mixer lines ---------------------------------------------------------------------------------

bool mixerLineExists(int kind)
{
    return kind >= 1 && kind <= 4;
}

int mixerLineChannels(int kind)
{
    return mixerLineExists(kind) ? 2 : 0;
}

std::uint32_t mixerLineVolume(int kind, int channel)
{
    if (!mixerLineExists(kind) || channel < 0 || channel > 1)
        return 0;
    return mixer().values[kind][channel];
}

void setMixerLineVolume(int kind, int channel, std::uint32_t value)
{
    if (!mixerLineExists(kind) || channel < 0 || channel > 1)
        return;
    // Capped at 65535, the full level that waveLineGain divides by.
    mixer().values[kind][channel] = std::min<std::uint32_t>(value, 65535);
    // Kind 1 is the line that waveLineGain reads; the values of the others are just stored.
    if (kind == 1)
        applyListenerGain();
}

} // namespace platform::audio
