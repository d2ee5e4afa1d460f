// Publishing the simulation time runs the world's sound step before the world time moves on.
#include "simulation/simtime.hpp"

#include "sound/device.hpp"
#include "sound/tests/soundfixture.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <sndfile.h>

#include <gtest/gtest.h>

namespace
{
class ManualTime : public DevTime
{
public:
    double time() const override { return now; }
    double now = 0.0;
};
} // namespace

TEST(SimTimeSoundTest, PublishingUpdatesTheSoundManagerBeforeTheWorldTime)
{
    SysMetaFile::setUseMetaFile(false);
    sndtest::writeTone("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0);
    testsupport::writeFile("defs.dat", "entry tone\n{\n    fixed_priority 0.5\n    choice sequential\n"
                                       "    source point\n    {\n        file tone.wav\n        quantity 0\n"
                                       "        streaming false\n        minDistance 5\n        maxDistance 50\n"
                                       "    }\n}\n");
    std::unique_ptr<SndDevice> pDevice = sndtest::openDevice();
    ASSERT_NE(pDevice, nullptr);
    w4dCreateSoundManager(std::move(pDevice));
    W4dSoundManager& sounds = W4dSoundManager::instance();
    sounds.readDefinitions(SysPathName("defs.dat"));
    ASSERT_NE(sounds.findSound("tone"), nullptr);

    ManualTime clock;
    SimTime simTime(clock);
    simTime.time(0.0);
    sounds.play2d(sounds.findSound("tone"), 1.0);
    ASSERT_EQ(sounds.nWaiting(), 1u);

    // The sound step sees world time 0, when the sound at 1 is not due; then the time is 1.5.
    simTime.time(1.5);
    EXPECT_DOUBLE_EQ(W4dManager::instance().time(), 1.5);
    EXPECT_EQ(sounds.nActive(), 0u);
    EXPECT_EQ(sounds.nWaiting(), 1u);

    // The next publish starts it.
    simTime.time(1.6);
    EXPECT_EQ(sounds.nActive(), 1u);
    EXPECT_EQ(sounds.nWaiting(), 0u);
}
