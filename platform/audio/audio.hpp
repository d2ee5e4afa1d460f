#pragma once
// Sound output, in place of the game's sound library: an output device with a listener, plain voices and
// positional voices playing sounds held in memory, and streams that play straight from a file.
//
// Promises, in the words of the sound code:
// - Output is 22,050 Hz, 16-bit stereo, mixed by OpenAL Soft. Three 3D providers exist, by name (see
//   providerNames): the two HRTF ones switch OpenAL Soft's HRTF on, the third one pans by volume only.
// - Files are decoded by libsndfile: WAV (PCM and IMA ADPCM) and MP3.
// - Volumes are 0 to 127 and pans 0 (left) to 127 (right), as the sound code hands them over; 64 is the
//   centre. The master volume scales every voice of the device.
// - Loop counts: 0 plays endlessly, n plays n times.
// - Positions are milliseconds for plain voices and streams, byte offsets into the sound's data for
//   positional voices (as the data lies in the file, so WAV offsets keep their meaning).
// - Positional coordinates are in the sound code's left-handed frame (x right, y up, z ahead); the layer
//   turns them into OpenAL's right-handed one. Distances: full volume up to the minimum distance, then an
//   inverse fall-off, clamped at the maximum distance.
// - Streams are fed by a thread of the layer, so music never starves when frames are slow.
// - The status of a voice uses the library's numbers: 2 done, 4 playing, 8 stopped.
// - Mixer lines (wave output, CD audio, line in, synthesizer) are volumes of our own output, never the
//   system's; the wave line scales the whole output. There is no CD drive (platform/audio/cd.hpp).
// Main thread only, but for the stream feeder, which the layer owns.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio
{

enum Status : int
{
    statusDone = 2,
    statusPlaying = 4,
    statusStopped = 8
};

struct SoundInfo
{
    int sampleRate = 0;
    int bitsPerSample = 0; // as stored in the file (4 for IMA ADPCM)
    int channels = 0;
    std::uint32_t dataBytes = 0; // size of the file's sound data
    std::uint64_t frames = 0;    // decoded sample frames
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

// Reads a whole file as the sound code keeps it: a 4-byte little-endian byte count, then the bytes.
// Empty when the file cannot be read.
std::vector<std::uint8_t> readFileImage(const std::string& path);

// Describes a sound held in memory (the bytes of a file, without the count); false when it cannot be decoded.
bool soundInfo(const std::uint8_t* pData, std::size_t size, SoundInfo* pInfo);

// The three 3D provider names, in enumeration order.
const std::vector<std::string>& providerNames();

// A switch for testing the callers' fallbacks: while a provider is refused, opening it fails as an
// output that cannot be started would. Nothing is refused at start.
void setProviderRefused(int provider, bool refused);
bool isProviderRefused(int provider);

class Voice;
class Stream;

class Device
{
public:
    // Opens the output with the provider of that index; null with a reason when it cannot. One output
    // is open at a time.
    static std::unique_ptr<Device> open(int provider, std::string* pReason = nullptr);
    // The open output, for other players of sound (a film's) to play through; null when none is open.
    static Device* current();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool hrtfEnabled() const;
    int outputRate() const;
    // The index of the provider it was opened with.
    int provider() const;

    void setMasterVolume(int volume);
    int masterVolume() const;

    void setListenerPosition(float x, float y, float z);
    void setListenerOrientation(float faceX, float faceY, float faceZ, float upX, float upY, float upZ);

    // Keeps the device's voices current (finished one-shot queues, master gain); cheap, call once a frame.
    void update();

    struct Impl;
    Impl& impl() { return *pImpl_; }

private:
    explicit Device(std::unique_ptr<Impl> pImpl);
    std::unique_ptr<Impl> pImpl_;
};

// A voice playing a sound held in memory: plain (volume and pan) or positional (position and distances).
// The output mixes a limited number of voices, streams and PCM streams together; one made when none is
// left is not open and does nothing.
class Voice
{
public:
    Voice(Device& device, bool positional);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // False when the output had no voice left for it.
    bool isOpen() const;

    // Gives the voice the bytes of a sound file; false (and no data) when they cannot be decoded.
    bool setSound(const std::uint8_t* pData, std::size_t size);
    bool hasSound() const;
    const SoundInfo& info() const;

    void setLoopCount(int count);
    int loopCount() const;
    void resume(); // plays from where it stands
    void stop();   // stops where it stands
    int status() const;

    void setMsPosition(int milliseconds);
    int msPosition() const;
    int lengthMs() const;
    void setByteOffset(std::uint32_t offset);
    std::uint32_t byteOffset() const;

    void setVolume(int volume);
    int volume() const;
    void setPan(int pan);
    int pan() const;

    void setPosition(float x, float y, float z);
    void setDistances(float maximum, float minimum);

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl_;
};

// A voice that decodes its file while it plays.
class Stream
{
public:
    Stream(Device& device, const std::string& path);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // False when the file cannot be decoded or the output had no voice left for it.
    bool isOpen() const;
    const SoundInfo& info() const;

    void setLoopCount(int count);
    void pause(bool paused);
    int status() const;

    void setMsPosition(int milliseconds);
    int msPosition() const;

    void setVolume(int volume);
    int volume() const;
    void setPan(int pan);

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl_;
};

// A voice that plays 16-bit PCM as its owner hands it over (a movie's sound, frame by frame).
class PcmStream
{
public:
    PcmStream(Device& device, int sampleRate, int channels);
    ~PcmStream();
    PcmStream(const PcmStream&) = delete;
    PcmStream& operator=(const PcmStream&) = delete;

    // False when the format is not 1 or 2 channels at a positive rate or the output had no voice left.
    bool isOpen() const;
    // Appends interleaved 16-bit samples; a playing stream that ran dry starts again.
    void queue(const void* pSamples, std::size_t bytes);
    void play();
    void stop();
    bool isPlaying() const;
    // Bytes handed over and not yet played.
    std::size_t queuedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl_;
};

// Mixer lines of our own output. Kinds: 1 wave output, 2 CD audio, 3 line in, 4 synthesizer.
// Channel values are 0 to 65535; every line starts at 65535 per channel, two channels.
bool mixerLineExists(int kind);
int mixerLineChannels(int kind);
std::uint32_t mixerLineVolume(int kind, int channel);
void setMixerLineVolume(int kind, int channel, std::uint32_t value);

// True only while a test has inserted a scripted disc (platform/audio/cd.hpp).
bool cdDeviceExists();

} // namespace platform::audio
