#pragma once
// Helpers of the sound tests: tones written with libsndfile, a device on OpenAL Soft's null
// output, the demo game root as the working folder, and runs of a scenario in a child process
// whose output is OpenAL Soft's wave writer.

#include "sound/device.hpp"

#include "platform/audio/tests/audiofixture.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace sndtest
{
using platform::audio::test::writeTone;

std::unique_ptr<SndDevice> openDevice(int quality = 2);

// Works in the demo game root while it lives, with the packed archive off.
class InDemoRoot
{
public:
    InDemoRoot();
    ~InDemoRoot();

private:
    std::filesystem::path previous_;
};

using platform::audio::test::Levels;
using platform::audio::test::levelsOf;

// Runs the test "<suite>.<name>" in a child process with VL2_SOUND_CHILD=scenario and OpenAL
// Soft writing its output to a wave file, whose path it returns.
std::string renderToWave(const std::string& test, const std::string& scenario);
// The scenario of a child run; null in the parent.
const char* childScenario();
} // namespace sndtest
