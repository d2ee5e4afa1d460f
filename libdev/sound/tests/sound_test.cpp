/*
 * Tests the sound system with generated tones. A typical test opens a device, writes a WAV file,
 * loads it and compares the voice's position, volume or pan with expected values, the last two on
 * the output's scale of 0 to 127. The tests of the sound itself start SoundWaveChild.Plays through
 * renderToWave with a scenario name and measure the levels of the wave that comes back. Where a
 * test keeps data and samples, they are declared after the device and so destroyed before it.
 */
#include "sound/device.hpp"
#include "sound/listener.hpp"
#include "sound/sample.hpp"
#include "sound/sounddata.hpp"
#include "sound/tests/soundfixture.hpp"

#include "platform/audio/audio.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace sndtest;

namespace
{
// Playback runs in real time beside the test, so waiting is what lets a sound go on or end.
void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::unique_ptr<SndSoundData> load(SndDevice& device, const std::string& path)
{
    return std::unique_ptr<SndSoundData>(device.loadSound(SysPathName(path)));
}
} // namespace

TEST(SoundFormat, IsDetectedFromTheExtensionAndTheFirstBytes)
{
    writeTone("pcm.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1);
    writeTone("CAPS.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1);
    writeTone("adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 0.1);
    // Float samples have format tag 3, which is neither the 1 of PCM nor the 17 of IMA ADPCM.
    writeTone("float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.1);
    writeTone("pcm.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.1);
    const std::string mp3 = testsupport::readFile(testsupport::demoDir() / "sounds/music/menu.mp3");
    ASSERT_FALSE(mp3.empty());
    testsupport::writeFile("plain.mp3", mp3);
    // An empty ID3 tag in front of a good MP3: its second byte, 'D' (0x44), lacks bit 5, so the
    // frame test fails although frames follow.
    const char id3[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    testsupport::writeFile("tagged.mp3", std::string(id3, sizeof id3) + mp3);
    // Four bytes, where the WAV check reads 24.
    testsupport::writeFile("short.wav", "RIFF");

    // The upper-case file is asked for in lower case, so both the extension test and the file
    // search must ignore case. The last two names are refused for their ".." and leading slash
    // before a file is opened.
    const struct
    {
        const char* path;
        SndSoundFormat format;
    } cases[] = {
        {"pcm.wav", WAV_PCM},         {"caps.wav", WAV_PCM},       {"adpcm.wav", WAV_ADPCM},
        {"float.wav", UNKNOWN},       {"pcm.aiff", UNKNOWN},       {"plain.mp3", MP3},
        {"tagged.mp3", UNKNOWN},      {"short.wav", UNKNOWN},      {"missing.wav", UNKNOWN},
        {"../work/pcm.wav", UNKNOWN}, {"/etc/passwd.wav", UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sndDetectFormat(SysPathName(c.path)), c.format) << c.path;
}

TEST(SoundFormat, WorldAxesReachTheOutputAsMinusYZX)
{
    // Holds for the left-handed default; the convention is fixed at the first conversion in the
    // process.
    const SndVector v = sndConvertAxes(1, 2, 3);
    EXPECT_EQ(v.x, -2);
    EXPECT_EQ(v.y, 3);
    EXPECT_EQ(v.z, 1);
}

TEST(SoundDevice, OpensByQualityOnly)
{
    EXPECT_EQ(openDevice(3), nullptr);
    EXPECT_EQ(openDevice(-1), nullptr);
    for (int quality = 0; quality < 3; ++quality)
    {
        auto pDevice = openDevice(quality);
        ASSERT_NE(pDevice, nullptr) << quality;
        EXPECT_EQ(pDevice->masterVolume(), 1.0f);
        EXPECT_EQ(pDevice->output().masterVolume(), 127);
    }
}

TEST(SoundDevice, MeasuresFilesAndKeepsUnreadableOnesSilent)
{
    auto pDevice = openDevice();
    ASSERT_NE(pDevice, nullptr);
    writeTone("second.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
    auto pData = load(*pDevice, "SECOND.wav");
    EXPECT_EQ(pData->format(), WAV_PCM);
    EXPECT_FLOAT_EQ(pData->duration(), 1.0078125f) << "the decoder's milliseconds and 1/128 s";
    ASSERT_NE(pData->image(), nullptr);
    const std::uint8_t* pImage = pData->image();
    // The first four bytes hold the count of the file's bytes, lowest byte first, so the whole
    // image is four bytes longer.
    EXPECT_EQ(pImage[0] | pImage[1] << 8 | pImage[2] << 16 | pImage[3] << 24, static_cast<int>(pData->imageSize() - 4));

    std::unique_ptr<SndSoundData> pStreamed(pDevice->openStreamSound(SysPathName("second.wav")));
    EXPECT_FALSE(pStreamed->isLoaded());
    EXPECT_EQ(pStreamed->image(), nullptr);
    EXPECT_FLOAT_EQ(pStreamed->duration(), 1.0078125f);

    // One name has no file, the other is refused for its ".."; both must act the same. A plain
    // sample can still be made for such data and stays silent, while a stream is null.
    for (const char* unreadable : {"missing.wav", "../work/second.wav"})
    {
        auto pMissing = load(*pDevice, unreadable);
        EXPECT_EQ(pMissing->duration(), 0.0f) << unreadable;
        EXPECT_EQ(pMissing->image(), nullptr);
        std::unique_ptr<SndSample> pSample(pDevice->createSample(*pMissing));
        ASSERT_NE(pSample, nullptr);
        pSample->play(1);
        EXPECT_FALSE(pSample->isPlaying()) << unreadable;
        std::unique_ptr<SndSoundData> pNoStream(pDevice->openStreamSound(SysPathName(unreadable)));
        EXPECT_EQ(pDevice->createStream(*pNoStream), nullptr) << unreadable;
    }

    // An MP3 behind an ID3 tag is UNKNOWN: its voice is given no data and plays nothing.
    testsupport::writeFile("tagged.mp3", std::string("ID3\3\0\0\0\0\0\0", 10) +
                                             testsupport::readFile(testsupport::demoDir() / "sounds/music/menu.mp3"));
    auto pTagged = load(*pDevice, "tagged.mp3");
    EXPECT_EQ(pTagged->format(), UNKNOWN);
    std::unique_ptr<SndSample> pTaggedSample(pDevice->createSample(*pTagged));
    pTaggedSample->play(1);
    EXPECT_FALSE(pTaggedSample->isPlaying());
}

TEST(SoundDevice, EverySampleHasAVoiceOfTheOutputAndNoneIsMadeWhenNoneIsLeft)
{
    // OpenAL Soft mixes 64 sources here (256 by default).
    testsupport::writeFile("voices.conf", "[general]\nsources = 64\n");
    // Must be in the environment before OpenAL Soft initialises, as that is when it reads its
    // configuration.
    setenv("ALSOFT_CONF", (testsupport::workDir() / "voices.conf").c_str(), 1);
    auto pDevice = openDevice();
    ASSERT_NE(pDevice, nullptr);
    writeTone("click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5);
    auto pData = load(*pDevice, "click.wav");
    std::unique_ptr<SndSoundData> pStreamed(pDevice->openStreamSound(SysPathName("click.wav")));

    std::vector<std::unique_ptr<SndSample>> samples;
    // 400 tries are far more than the 64 voices; taking plain and point samples in turn shows that
    // both kinds draw on one supply.
    for (int i = 0; i < 400; ++i)
    {
        SndSample* pSample = i % 2 ? pDevice->createSample(*pData) : pDevice->create3DSample(*pData, POINT);
        if (pSample)
            samples.emplace_back(pSample);
    }
    EXPECT_EQ(samples.size(), 64u);
    for (const auto& pSample : samples)
    {
        pSample->play(1);
        EXPECT_TRUE(pSample->isPlaying());
    }
    // With the supply used up, each way of making a sample gives null, fake points included.
    EXPECT_EQ(pDevice->createSample(*pData), nullptr);
    for (const SndSpatialType type : {POINT, FAKE_POINT, FAKE_AMBIENT_POINT})
        EXPECT_EQ(pDevice->create3DSample(*pData, type), nullptr) << type;
    EXPECT_EQ(pDevice->createStream(*pStreamed), nullptr);
    EXPECT_EQ(pDevice->create3DStream(*pStreamed, FAKE_POINT), nullptr);

    // A deleted sample gives its voice back.
    samples.pop_back();
    std::unique_ptr<SndSample> pAgain(pDevice->createStream(*pStreamed));
    ASSERT_NE(pAgain, nullptr);
    pAgain->play(1);
    EXPECT_TRUE(pAgain->isPlaying());
    EXPECT_EQ(pDevice->createSample(*pData), nullptr);
}

TEST(SoundSample, PlaysLoopsStopsAndRewinds)
{
    auto pDevice = openDevice();
    ASSERT_NE(pDevice, nullptr);
    writeTone("second.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
    auto pData = load(*pDevice, "second.wav");
    std::unique_ptr<SndSample> pSample(pDevice->createSample(*pData));
    ASSERT_NE(pSample, nullptr);
    EXPECT_EQ(pSample->kind(), SAMPLE);
    EXPECT_FLOAT_EQ(pSample->duration(), 1.0078125f);
    pSample->setPosition(0.5f);
    EXPECT_NEAR(pSample->position(), 0.5f, 0.002f);
    pSample->play(1);
    EXPECT_TRUE(pSample->isPlaying());
    pSample->playLooping();
    EXPECT_TRUE(pSample->isPlaying()) << "an already playing voice only takes the loop count";
    pSample->stop();
    EXPECT_FALSE(pSample->isPlaying());
    EXPECT_NEAR(pSample->position(), 0.0f, 0.002f) << "stop rewinds";

    pSample->setVolume(0.5f);
    pSample->setPan(-1.0f);
    // 0.5 * 127 = 63.5 is cut to 63, while pan -1 to 1 maps to 0 to 127.
    EXPECT_EQ(pSample->outputVolume(), 63);
    EXPECT_EQ(pSample->outputPan(), 0);
    pSample->setPan(1.0f);
    EXPECT_EQ(pSample->outputPan(), 127);

    // A short sound played twice is done after its two plays.
    writeTone("blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.05);
    auto pBlip = load(*pDevice, "blip.wav");
    std::unique_ptr<SndSample> pTwice(pDevice->createSample(*pBlip));
    pTwice->play(2);
    // Two plays of 0.05 s take 0.1 s; 300 ms leaves room for delays in the output.
    sleepMs(300);
    EXPECT_FALSE(pTwice->isPlaying());

    std::unique_ptr<SndSoundData> pMusic(pDevice->openStreamSound(SysPathName("second.wav")));
    std::unique_ptr<SndSample> pStream(pDevice->createStream(*pMusic));
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(pStream->kind(), STREAM);
    pStream->play(1);
    sleepMs(100);
    EXPECT_TRUE(pStream->isPlaying());
    pStream->stop();
    EXPECT_FALSE(pStream->isPlaying());
    EXPECT_NEAR(pStream->position(), 0.0f, 0.002f);
}

TEST(SoundSample, PointSamplesSeekByWholeFramesAndFollowTheMasterVolume)
{
    auto pDevice = openDevice();
    ASSERT_NE(pDevice, nullptr);
    writeTone("second.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
    auto pData = load(*pDevice, "second.wav");
    std::unique_ptr<SndSample> pPoint(pDevice->create3DSample(*pData, POINT));
    ASSERT_NE(pPoint, nullptr);
    EXPECT_EQ(pPoint->kind(), SAMPLE_3D);
    EXPECT_EQ(pPoint->minDistance(), 5.0f);
    EXPECT_EQ(pPoint->maxDistance(), 50.0f);
    pPoint->setPosition(0.25f);
    EXPECT_NEAR(pPoint->position(), 0.25f, 0.002f);
    // Five seconds in a sound of one: the position is held at frame 22049 of 22050.
    pPoint->setPosition(5.0f);
    EXPECT_NEAR(pPoint->position(), 1.0f - 1.0f / 22050, 0.002f) << "beyond the end: the last whole frame";

    // IMA ADPCM has no whole-byte frame; positions still map to the data, without dividing by 0.
    writeTone("adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1.0);
    auto pAdpcm = load(*pDevice, "adpcm.wav");
    std::unique_ptr<SndSample> pAdpcmPoint(pDevice->create3DSample(*pAdpcm, POINT));
    pAdpcmPoint->setPosition(0.5f);
    EXPECT_NEAR(pAdpcmPoint->position(), 0.5f, 0.02f);

    std::unique_ptr<SndSample> pPlain(pDevice->createSample(*pData));
    // Its own 0.5 gives 63; with the master's 0.5 on top it would show 31.
    pPlain->setVolume(0.5f);
    pDevice->setMasterVolume(0.5f);
    EXPECT_EQ(pPoint->outputVolume(), 63) << "3D voices take the master volume";
    EXPECT_EQ(pAdpcmPoint->outputVolume(), 63);
    EXPECT_EQ(pPlain->outputVolume(), 63) << "plain voices keep their own volume";
    EXPECT_EQ(pDevice->output().masterVolume(), 63);
    // A voice made after the change must start with the current master volume.
    std::unique_ptr<SndSample> pLater(pDevice->create3DSample(*pData, POINT));
    EXPECT_EQ(pLater->outputVolume(), 63);
    // Deleted before the next change, so the device must no longer reach this sample when it
    // passes the volume on.
    pAdpcmPoint.reset();
    pDevice->setMasterVolume(1.0f);
    EXPECT_EQ(pPoint->outputVolume(), 127);
}

TEST(SoundSample, FakePointsTakeVolumeAndPanFromTheListener)
{
    auto pDevice = openDevice();
    ASSERT_NE(pDevice, nullptr);
    writeTone("second.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2);
    auto pData = load(*pDevice, "second.wav");
    std::unique_ptr<SndSample> pFake(pDevice->create3DSample(*pData, FAKE_POINT));
    std::unique_ptr<SndSample> pAmbient(pDevice->create3DSample(*pData, FAKE_AMBIENT_POINT));
    ASSERT_EQ(pFake->kind(), SAMPLE);
    ASSERT_TRUE(pFake->isPositional());
    SndListener& listener = pDevice->listener();
    listener.setPosition(MexPoint3d(10, 0, 0));

    // The expected volume is the rest of the band times minimum / distance, over the band, times
    // 127. For {10, -20, 0}: distance 20, band 45, (45 - 15) * 5/20 = 7.5, and 7.5 / 45 * 127 is
    // cut to 21. In the narrow row, half way through a band of 0.2 gives 63; the factor 10/10.1
    // would make it 62.
    const struct
    {
        MexPoint3d position;
        float minimum, maximum;
        int volume, pan;
    } cases[] = {
        {{15, 0, 0}, 5, 50, 127, 64},  // at the minimum distance, straight ahead
        {{10, 50, 0}, 5, 50, 0, 127},  // at the maximum, to the right
        {{10, -20, 0}, 5, 50, static_cast<int>(((45.0f - 15.0f) * (5.0f / 20.0f)) / 45.0f * 127), 0},
        {{10, 0, 10.1f}, 10, 10.2f, 63, 64}, // band of 0.25 or less; straight above: centred
        {{10, 0, -30}, 5, 50, static_cast<int>(((45.0f - 25.0f) * (5.0f / 30.0f)) / 45.0f * 127), 64},
    };
    for (const auto& c : cases)
    {
        pFake->setMinDistance(c.minimum);
        pFake->setMaxDistance(c.maximum);
        pFake->set3DPosition(c.position);
        pFake->updateFakeSpatial();
        EXPECT_EQ(pFake->outputVolume(), c.volume) << c.position.y() << " " << c.position.z();
        EXPECT_EQ(pFake->outputPan(), c.pan) << c.position.y() << " " << c.position.z();
        EXPECT_EQ(pFake->volume(), 1.0f) << "the stored volume stays";
    }

    // A listener on its back hears left and right the other way round.
    pFake->setMinDistance(5);
    pFake->setMaxDistance(50);
    pFake->set3DPosition(MexPoint3d(10, 10, 0));
    pFake->updateFakeSpatial();
    EXPECT_EQ(pFake->outputPan(), 127);
    // The front stays along x and the up vector is turned over, so the same point on +y changes
    // from the right (127) to the left (0).
    listener.setOrientation(SndListenerPose{MexVec3(1, 0, 0), MexVec3(0, 0, -1)});
    pFake->updateFakeSpatial();
    EXPECT_EQ(pFake->outputPan(), 0);

    // An ambient point takes the volume only.
    pAmbient->set3DPosition(MexPoint3d(10, 10, 0));
    pAmbient->updateFakeSpatial();
    // Distance 10 in the default band of 5 to 50: 40 * 0.5 / 45 * 127 is cut to 56. The pan stays
    // at 64 although the point lies to the side.
    EXPECT_EQ(pAmbient->outputVolume(), static_cast<int>(((45.0f - 5.0f) * (5.0f / 10.0f)) / 45.0f * 127));
    EXPECT_EQ(pAmbient->outputPan(), 64);
}

// Child side of the wave-output tests: plays one scenario through the sound device.
TEST(SoundWaveChild, Plays)
{
    const char* scenario = childScenario();
    if (!scenario)
        GTEST_SKIP() << "run by the wave-output tests";
    const std::string name = scenario;
    auto pDevice = openDevice();
    ASSERT_NE(pDevice, nullptr);
    writeTone("child.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.4);
    auto pData = load(*pDevice, "child.wav");
    std::unique_ptr<SndSample> pSample;
    // Both distance scenarios keep the point straight ahead; 5 is the minimum distance and 25 half
    // the maximum of 50.
    if (name.starts_with("distance"))
    {
        pDevice->listener().setPosition(MexPoint3d(0, 0, 0));
        pSample.reset(pDevice->create3DSample(*pData, POINT));
        pSample->setMinDistance(5);
        pSample->setMaxDistance(50);
        pSample->set3DPosition(MexPoint3d(name == "distance_near" ? 5.0f : 25.0f, 0, 0));
    }
    else
    {
        pSample.reset(pDevice->createSample(*pData));
        pSample->setPan(name == "left" ? -1.0f : 0.0f);
    }
    pSample->play(1);
    // The tone lasts 0.4 s; leaving earlier would close the device before all of it is written.
    sleepMs(500);
}

TEST(SoundWave, AToneIsWrittenAndPannedToTheLeft)
{
    const Levels centre = levelsOf(renderToWave("SoundWaveChild.Plays", "centre"));
    // The level is tested first, since a ratio of two silent channels would prove nothing.
    EXPECT_GT(centre.left, 0.05);
    EXPECT_NEAR(centre.left / centre.right, 1.0, 0.1);
    EXPECT_NEAR(centre.crossingsPerSecond, 2000, 150) << "a 1 kHz tone crosses zero 2000 times a second";

    const Levels left = levelsOf(renderToWave("SoundWaveChild.Plays", "left"));
    EXPECT_GT(left.left, 0.05);
    // Measured against the left level of the same run, so the limit does not depend on the
    // absolute loudness.
    EXPECT_LT(left.right, left.left * 0.2) << "left " << left.left << " right " << left.right;
}

TEST(SoundWave, APointAtItsMinimumDistanceIsLouderThanAtHalfItsMaximum)
{
    const Levels near = levelsOf(renderToWave("SoundWaveChild.Plays", "distance_near"));
    const Levels far = levelsOf(renderToWave("SoundWaveChild.Plays", "distance_far"));
    EXPECT_GT(near.left + near.right, 0.05);
    // Left and right are summed so that a shift between the channels does not count as a change in
    // loudness.
    EXPECT_GT(near.left + near.right, 2.0 * (far.left + far.right))
        << "near " << near.left + near.right << " far " << far.left + far.right;
}
