/*
 * Checks the audio layer from end to end with generated tones: sound descriptions, device opening,
 * voices, file streams and pushed PCM. Most tests open a device in this process and compare status
 * or position after real sleeps, so their margins depend on wall-clock time. The AudioWave tests
 * instead start this program again, with an environment variable that picks a scenario for
 * AudioChild.Plays, and measure the wave file that the child leaves behind.
 */
#include "platform/audio/audio.hpp"
#include "platform/audio/tests/audiofixture.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace au = platform::audio;
using namespace platform::audio::test;

namespace
{
// readFileImage puts a four-byte length before the contents, and this strips it. The path must
// name a readable file, because a missing one gives an empty image with no prefix to skip.
std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    std::vector<std::uint8_t> image = au::readFileImage(path);
    return {image.begin() + 4, image.end()};
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Binds the fixture's function to the child test and the variable that test reads; the two names
// must match those in AudioChild.Plays.
std::string renderToWave(const std::string& scenario)
{
    return platform::audio::test::renderToWave("AudioChild.Plays", "VL2_AUDIO_CHILD", scenario);
}
} // namespace

TEST(Audio, SoundFilesAreDescribed)
{
    const auto pcm = fileBytes(writeTone("pcm.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0));
    au::SoundInfo info;
    ASSERT_TRUE(au::soundInfo(pcm.data(), pcm.size(), &info));
    EXPECT_EQ(info.sampleRate, 22050);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.frames, 22050u);
    // 22050 mono frames of 2 bytes each make 44100 bytes.
    EXPECT_EQ(info.dataBytes, 44100u);
    EXPECT_DOUBLE_EQ(info.seconds(), 1.0);

    const auto adpcm = fileBytes(writeTone("adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1.0));
    ASSERT_TRUE(au::soundInfo(adpcm.data(), adpcm.size(), &info));
    EXPECT_EQ(info.bitsPerSample, 4);
    // ADPCM is coded in whole blocks and MP3 in whole frames, so padding can lengthen the sound;
    // hence a tolerance here and a wider one for MP3.
    EXPECT_NEAR(info.seconds(), 1.0, 0.05);

    const auto mp3 = fileBytes(writeTone("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1.0));
    ASSERT_TRUE(au::soundInfo(mp3.data(), mp3.size(), &info));
    EXPECT_NEAR(info.seconds(), 1.0, 0.1);

    const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
    EXPECT_FALSE(au::soundInfo(junk, sizeof junk, &info));
    EXPECT_TRUE(au::readFileImage("missing.wav").empty());
    const auto image = au::readFileImage((testsupport::workDir() / "pcm.wav").string());
    ASSERT_GE(image.size(), 4u);
    // The prefix is little-endian and counts the bytes after itself, so it equals the image size
    // less 4.
    EXPECT_EQ(image[0] | image[1] << 8 | image[2] << 16 | image[3] << 24, static_cast<int>(image.size() - 4));
}

TEST(Audio, DevicesOpenByProviderAndMixerLinesAreOurOwn)
{
    EXPECT_EQ(au::providerNames().size(), 3u);
    EXPECT_EQ(au::Device::open(3), nullptr);
    for (int provider = 0; provider < 3; ++provider)
    {
        std::string reason;
        // Declared inside the loop so that each device is released before the next provider is
        // opened; only one may be open at a time.
        auto pDevice = au::Device::open(provider, &reason);
        ASSERT_NE(pDevice, nullptr) << reason;
        EXPECT_GT(pDevice->outputRate(), 0);
        EXPECT_EQ(pDevice->provider(), provider);
        EXPECT_EQ(au::Device::open(provider), nullptr) << "one output at a time";
    }
    // A refused provider fails to open until it is allowed again; the others are untouched.
    au::setProviderRefused(1, true);
    std::string reason;
    EXPECT_EQ(au::Device::open(1, &reason), nullptr);
    EXPECT_EQ(reason, "the provider is refused");
    // The opened device is a temporary that ends with this statement, which leaves the output free
    // for the next open.
    EXPECT_NE(au::Device::open(2), nullptr);
    // The refusal outlasts any device, so it has to be lifted before provider 1 can open again.
    au::setProviderRefused(1, false);
    EXPECT_NE(au::Device::open(1), nullptr);
    EXPECT_FALSE(au::cdDeviceExists());
    EXPECT_EQ(au::mixerLineVolume(1, 0), 65535u);
    // Volumes are capped at 65535, so 70000 reads back as 65535.
    au::setMixerLineVolume(2, 1, 70000);
    EXPECT_EQ(au::mixerLineVolume(2, 1), 65535u);
    au::setMixerLineVolume(2, 1, 1000);
    EXPECT_EQ(au::mixerLineVolume(2, 1), 1000u);
    EXPECT_FALSE(au::mixerLineExists(5));
}

TEST(Audio, VoicesPlayStopLoopAndKeepTheirPosition)
{
    auto pDevice = au::Device::open(2);
    ASSERT_NE(pDevice, nullptr);
    const auto tone = fileBytes(writeTone("second.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0));
    // Voices are declared after the device and so are destroyed before it, as they hold a
    // reference to it.
    au::Voice voice(*pDevice, false);
    EXPECT_EQ(voice.status(), au::statusDone);
    ASSERT_TRUE(voice.setSound(tone.data(), tone.size()));
    EXPECT_EQ(voice.lengthMs(), 1000);
    voice.setMsPosition(300);
    EXPECT_EQ(voice.msPosition(), 300) << "a position set before the voice plays";
    voice.resume();
    // Playback may already have advanced, so only a lower bound is checked, with 5 ms of slack.
    EXPECT_GE(voice.msPosition(), 295) << "is where it starts";
    voice.stop();
    voice.setMsPosition(0);
    // A loop count of 0 repeats without end, so the one-second tone cannot run out before the
    // status is read.
    voice.setLoopCount(0);
    voice.resume();
    EXPECT_EQ(voice.status(), au::statusPlaying);
    voice.stop();
    EXPECT_EQ(voice.status(), au::statusStopped);
    voice.setMsPosition(500);
    EXPECT_NEAR(voice.msPosition(), 500, 2);
    // 500 ms is 11025 frames, or 22050 bytes at 2 bytes a frame. In the other direction, byte
    // 11025 lies about 5512 frames in, which is 250 ms.
    EXPECT_NEAR(voice.byteOffset(), 22050u, 50u);
    voice.setByteOffset(11025);
    EXPECT_NEAR(voice.msPosition(), 250, 2);

    const auto blip = fileBytes(writeTone("blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.05));
    au::Voice once(*pDevice, false);
    ASSERT_TRUE(once.setSound(blip.data(), blip.size()));
    once.setLoopCount(2);
    once.resume();
    au::Voice endless(*pDevice, true);
    ASSERT_TRUE(endless.setSound(blip.data(), blip.size()));
    endless.setLoopCount(0);
    endless.resume();
    // Two plays of the 50 ms blip need about 100 ms, so after 400 ms the counted voice has
    // finished while the endless one still plays.
    sleepMs(400);
    EXPECT_EQ(once.status(), au::statusDone);
    EXPECT_EQ(endless.status(), au::statusPlaying);

    au::Voice broken(*pDevice, false);
    const std::uint8_t junk[16] = {};
    EXPECT_FALSE(broken.setSound(junk, sizeof junk));
    // Resuming a voice whose sound was rejected must leave it done rather than playing.
    broken.resume();
    EXPECT_EQ(broken.status(), au::statusDone);
}

TEST(Audio, StreamsPlayFromTheFileAndSeek)
{
    auto pDevice = au::Device::open(2);
    ASSERT_NE(pDevice, nullptr);
    au::Stream missing(*pDevice, "missing.mp3");
    EXPECT_FALSE(missing.isOpen());

    au::Stream music(*pDevice, writeTone("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0, 22050, 2));
    ASSERT_TRUE(music.isOpen());
    EXPECT_EQ(music.status(), au::statusDone);
    // A stream starts out done, and clearing pause is what starts it.
    music.pause(false);
    sleepMs(150);
    EXPECT_EQ(music.status(), au::statusPlaying);
    EXPECT_GT(music.msPosition(), 0);
    music.pause(true);
    EXPECT_EQ(music.status(), au::statusStopped);
    music.setMsPosition(1500);
    EXPECT_NEAR(music.msPosition(), 1500, 2);

    au::Stream twice(*pDevice, writeTone("short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2));
    twice.setLoopCount(2);
    twice.pause(false);
    // Two plays of 200 ms take 400 ms: 250 ms falls inside the second play, and 700 ms in total is
    // past its end.
    sleepMs(250);
    EXPECT_EQ(twice.status(), au::statusPlaying) << "second play under way";
    sleepMs(450);
    EXPECT_EQ(twice.status(), au::statusDone);
}

TEST(Audio, PushedPcmPlaysAsItIsHandedOver)
{
    auto pDevice = au::Device::open(2);
    ASSERT_NE(pDevice, nullptr);
    au::PcmStream stream(*pDevice, 22050, 1);
    ASSERT_TRUE(stream.isOpen());
    std::vector<short> tenth(2205, 1000);
    stream.queue(tenth.data(), tenth.size() * 2);
    // Three bytes hold one whole 2-byte mono frame, so 2 bytes are added to the 4410 of the first
    // block.
    stream.queue(tenth.data(), 3); // a part frame is cut off
    EXPECT_EQ(stream.queuedBytes(), 4410u + 2u);
    stream.play();
    EXPECT_TRUE(stream.isPlaying());
    sleepMs(300);
    EXPECT_EQ(stream.queuedBytes(), 0u) << "played out";
    // No second play() is made: queueing alone must restart a stream that ran dry.
    stream.queue(tenth.data(), tenth.size() * 2);
    EXPECT_GT(stream.queuedBytes(), 0u);
    sleepMs(250);
    EXPECT_EQ(stream.queuedBytes(), 0u) << "a stream that ran dry starts again";
    stream.stop();
    EXPECT_FALSE(stream.isPlaying());
    // Three channels are refused.
    au::PcmStream bad(*pDevice, 22050, 3);
    EXPECT_FALSE(bad.isOpen());
}

// Child side of the wave-output tests: plays one scenario, then closes the device.
TEST(AudioChild, Plays)
{
    const char* scenario = std::getenv("VL2_AUDIO_CHILD");
    // In an ordinary run the variable is unset and the test skips; only the child process started
    // by renderToWave plays anything.
    if (!scenario)
        GTEST_SKIP() << "started by the wave-output tests";
    auto pDevice = au::Device::open(2);
    ASSERT_NE(pDevice, nullptr);
    const auto tone = fileBytes(writeTone("child.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.4));
    const std::string name = scenario;
    // Only the distance scenarios make a positional voice; the others stay plain so that the pan
    // decides the balance.
    au::Voice voice(*pDevice, name.starts_with("distance"));
    ASSERT_TRUE(voice.setSound(tone.data(), tone.size()));
    if (name == "left")
        voice.setPan(0);
    if (name == "centre")
        voice.setPan(64);
    if (name.starts_with("distance"))
    {
        pDevice->setListenerPosition(0, 0, 0);
        voice.setDistances(50.0f, 5.0f);
        // distance_near places the voice 5 units from the listener and any other distance name 25,
        // both within the 50 given to setDistances.
        voice.setPosition(0, 0, name == "distance_near" ? 5.0f : 25.0f);
    }
    voice.resume();
    // Outlasts the 400 ms tone, so it is written in full before the voice and device are
    // destroyed.
    sleepMs(500);
}

TEST(AudioWave, ToneIsWrittenAndPannedToTheLeft)
{
    const Levels centre = levelsOf(renderToWave("centre"));
    EXPECT_GT(centre.left, 0.05);
    // The ratio allows 10 percent between the channels, while the left scenario below requires the
    // right one to stay under a fifth of the left.
    EXPECT_NEAR(centre.left / centre.right, 1.0, 0.1);
    EXPECT_NEAR(centre.crossingsPerSecond, 2000, 150) << "a 1 kHz tone crosses zero 2000 times a second";

    const Levels left = levelsOf(renderToWave("left"));
    EXPECT_GT(left.left, 0.05);
    EXPECT_LT(left.right, left.left * 0.2);
}

TEST(AudioWave, APositionalVoiceFallsOffWithDistance)
{
    const Levels near = levelsOf(renderToWave("distance_near"));
    const Levels far = levelsOf(renderToWave("distance_far"));
    EXPECT_GT(near.left + near.right, 0.05);
    // Both channels are summed so that the comparison concerns loudness, not balance.
    EXPECT_GT(near.left + near.right, 2.0 * (far.left + far.right));
}
