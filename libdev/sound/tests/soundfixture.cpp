/*
 * Opens the sound device for the tests, moves the process into the demo root for an object's
 * lifetime, and passes a scenario to a child run through one environment variable.
 */
#include "sound/tests/soundfixture.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <cstdlib>

namespace sndtest
{
std::unique_ptr<SndDevice> openDevice(int quality)
{
    return std::unique_ptr<SndDevice>(openSoundDevice(nullptr, quality));
}

// The old folder is saved before the body changes it.
InDemoRoot::InDemoRoot() : previous_(std::filesystem::current_path())
{
    SysMetaFile::setUseMetaFile(false);
    std::filesystem::current_path(testsupport::demoDir());
}

InDemoRoot::~InDemoRoot()
{
    std::filesystem::current_path(previous_);
}

std::string renderToWave(const std::string& test, const std::string& scenario)
{
    return platform::audio::test::renderToWave(test, "VL2_SOUND_CHILD", scenario);
}

const char* childScenario()
{
    return std::getenv("VL2_SOUND_CHILD");
}
} // namespace sndtest
