/*
 * Produces and measures the sound files the tests work on. writeTone synthesises a sine tone and
 * lets libsndfile encode it, renderToWave has a child process play a scenario into a wave file,
 * and levelsOf reduces such a file to loudness and pitch. All files go to the test working folder,
 * named by the caller or after the scenario, so reusing a name there reuses the file.
 */
#include "platform/audio/tests/audiofixture.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::audio::test
{
std::string writeTone(const std::string& name, int format, double seconds, int rate, int channels, double frequency)
{
    constexpr double kPi = 3.14159265358979323846;
    const std::string path = (testsupport::workDir() / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* pFile = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(pFile, nullptr) << sf_strerror(nullptr);
    // Rounded to whole frames: 0.2 seconds at 22050 Hz gives 4410.
    const auto frames = static_cast<sf_count_t>(std::lround(seconds * rate));
    std::vector<short> samples(static_cast<std::size_t>(frames * channels));
    for (sf_count_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] =
                static_cast<short>(12000 * std::sin(2 * kPi * frequency * f / rate));
    // The count is in frames, not samples; each frame holds one interleaved sample per channel.
    sf_writef_short(pFile, samples.data(), frames);
    sf_close(pFile);
    return path;
}

Levels levelsOf(const std::string& waveFile)
{
    SF_INFO info{};
    SNDFILE* pFile = sf_open(waveFile.c_str(), SFM_READ, &info);
    EXPECT_NE(pFile, nullptr) << waveFile;
    Levels levels;
    // EXPECT_NE does not end the function, so an unreadable file yields all-zero levels here.
    if (!pFile)
        return levels;
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(pFile, samples.data(), info.frames);
    sf_close(pFile);
    int crossings = 0;
    float previous = 0;
    sf_count_t loud = 0;
    for (sf_count_t f = 0; f < info.frames; ++f)
    {
        const float l = samples[static_cast<std::size_t>(f * info.channels)];
        const float r = info.channels > 1 ? samples[static_cast<std::size_t>(f * info.channels + 1)] : l;
        levels.left += l * l;
        levels.right += r * r;
        const float m = l + r;
        // Near-silent frames are left out of the pitch count, and previous keeps the last audible
        // value, so a swing through quiet samples counts as one crossing.
        if (std::fabs(m) > 0.005f)
        {
            ++loud;
            if ((m > 0) != (previous > 0))
                ++crossings;
            previous = m;
        }
    }
    // At least 1, so an empty file does not divide by zero. Silence counts towards these means,
    // unlike the crossing rate.
    const double frames = static_cast<double>(std::max<sf_count_t>(info.frames, 1));
    levels.left = std::sqrt(levels.left / frames);
    levels.right = std::sqrt(levels.right / frames);
    // Dividing by the audible frames keeps silence from lowering the pitch: 800 crossings in 8820
    // audible frames at 22050 Hz give 2000 a second.
    levels.crossingsPerSecond =
        loud ? static_cast<int>(crossings * static_cast<double>(info.samplerate) / static_cast<double>(loud)) : 0;
    return levels;
}

std::string renderToWave(const std::string& test, const std::string& childVariable, const std::string& scenario)
{
    const auto dir = testsupport::workDir();
    const std::string wave = (dir / (scenario + ".out.wav")).string();
    const std::string conf = (dir / (scenario + ".conf")).string();
    testsupport::writeFile(conf, "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 22050\n"
                                 "hrtf = false\n[wave]\nfile = " + wave + "\n");
    // /proc/self/exe is the running test program itself, so the child contains the same tests; the
    // filter limits it to one.
    const int exitCode = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=" + test},
                                                 {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf,
                                                  childVariable + "=" + scenario});
    EXPECT_EQ(exitCode, 0) << scenario;
    return wave;
}
} // namespace platform::audio::test
