#include "sound/tests/soundfixture.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace sndtest
{
std::string writeTone(const std::string& name, int format, double seconds, int rate, double frequency)
{
    const std::string path = (testsupport::workDir() / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* pFile = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(pFile, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<sf_count_t>(std::lround(seconds * rate));
    std::vector<short> samples(static_cast<std::size_t>(frames));
    for (sf_count_t f = 0; f < frames; ++f)
        samples[static_cast<std::size_t>(f)] = static_cast<short>(12000 * std::sin(2 * M_PI * frequency * f / rate));
    sf_writef_short(pFile, samples.data(), frames);
    sf_close(pFile);
    return path;
}

std::unique_ptr<SndDevice> openDevice(int quality)
{
    return std::unique_ptr<SndDevice>(openSoundDevice(nullptr, quality));
}

InDemoRoot::InDemoRoot() : previous_(std::filesystem::current_path())
{
    SysMetaFile::setUseMetaFile(false);
    std::filesystem::current_path(testsupport::demoDir());
}

InDemoRoot::~InDemoRoot()
{
    std::filesystem::current_path(previous_);
}

Levels levelsOf(const std::string& waveFile)
{
    SF_INFO info{};
    SNDFILE* pFile = sf_open(waveFile.c_str(), SFM_READ, &info);
    EXPECT_NE(pFile, nullptr) << waveFile;
    Levels levels;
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
        if (std::fabs(m) > 0.005f)
        {
            ++loud;
            if ((m > 0) != (previous > 0))
                ++crossings;
            previous = m;
        }
    }
    const double frames = static_cast<double>(std::max<sf_count_t>(info.frames, 1));
    levels.left = std::sqrt(levels.left / frames);
    levels.right = std::sqrt(levels.right / frames);
    levels.crossingsPerSecond =
        loud ? static_cast<int>(crossings * static_cast<double>(info.samplerate) / static_cast<double>(loud)) : 0;
    return levels;
}

std::string renderToWave(const std::string& test, const std::string& scenario)
{
    const auto dir = testsupport::workDir();
    const std::string wave = (dir / (scenario + ".out.wav")).string();
    const std::string conf = (dir / (scenario + ".conf")).string();
    testsupport::writeFile(conf, "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 22050\n"
                                 "hrtf = false\n[wave]\nfile = " + wave + "\n");
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {const_cast<char*>("sound_child"), filter.data(), nullptr};
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
    {
        const std::string_view entry(*p);
        if (!entry.starts_with("ALSOFT_DRIVERS=") && !entry.starts_with("ALSOFT_CONF="))
            env.emplace_back(*p);
    }
    env.push_back("ALSOFT_DRIVERS=wave");
    env.push_back("ALSOFT_CONF=" + conf);
    env.push_back("VL2_SOUND_CHILD=" + scenario);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scenario;
    return wave;
}

const char* childScenario()
{
    return std::getenv("VL2_SOUND_CHILD");
}
} // namespace sndtest
