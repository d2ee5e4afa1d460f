// The sound kind of animation data: how many passes it asks of the world's sound manager.
#include "world/tests/worldfixture.hpp"

#include "sound/device.hpp"
#include "sound/tests/soundfixture.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/animationdata.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <sndfile.h>

#include <gtest/gtest.h>

namespace
{
// Queues sounds through animation data and counts what waits in the world's sound manager. Set-up
// writes a tone and a definition naming it, creates the manager around a test device and then
// reads the definition, so these steps must keep their order. The last test runs without this
// fixture and covers the case of no manager.
class SoundAnimationDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        sndtest::writeTone("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
        testsupport::writeFile("defs.dat", "entry tone\n{\n    fixed_priority 0.5\n    choice sequential\n"
                                           "    source point\n    {\n        file tone.wav\n        quantity 0\n"
                                           "        streaming false\n        minDistance 5\n        maxDistance 50\n"
                                           "    }\n}\n");
        std::unique_ptr<SndDevice> pDevice = sndtest::openDevice();
        ASSERT_NE(pDevice, nullptr);
        w4dCreateSoundManager(std::move(pDevice));
        sounds().readDefinitions(SysPathName("defs.dat"));
        // Stops here if the definition was not taken in, since the counts in the test depend on
        // it.
        ASSERT_NE(sounds().findSound("tone"), nullptr);
        // The clock stands at 0 while the sounds are applied with 10.0, so they are still waiting
        // when counted.
        W4dManager::instance().setTime(0.0);
    }

    static W4dSoundManager& sounds() { return W4dSoundManager::instance(); }
    W4dEntity root_;
};
} // namespace

TEST_F(SoundAnimationDataTest, RepetitionsTimesTheLoopCountOrTheTimeOrPlain)
{
    W4dEntity* pEntity = new W4dEntity(&root_, w4dtest::at(0, 0, 0));
    // Each kind queues one sound: loop count, time or plain passes.
    W4dSoundAnimationData loops(string("tone"), 2u);
    loops.apply(pEntity, 10.0, 3, 7);
    EXPECT_EQ(sounds().nWaiting(), 1u);
    W4dSoundAnimationData timed(string("tone"), 2.5);
    EXPECT_DOUBLE_EQ(timed.duration(), 2.5);
    // With a loop count there is no set time, so the duration reads 0.
    EXPECT_DOUBLE_EQ(loops.duration(), 0.0);
    timed.apply(pEntity, 10.0, 2, 8);
    EXPECT_EQ(sounds().nWaiting(), 2u);
    W4dSoundAnimationData plain{string("tone")};
    plain.apply(pEntity, 10.0, 4, 9);
    EXPECT_EQ(sounds().nWaiting(), 3u);

    // Removing by animation id takes exactly that one.
    sounds().remove(pEntity, 8);
    EXPECT_EQ(sounds().nWaiting(), 2u);

    // An unknown sound queues nothing.
    W4dSoundAnimationData unknown{string("nothing")};
    // The count stays at 2 because the name has no entry in the definitions.
    unknown.apply(pEntity, 10.0, 1, 10);
    EXPECT_EQ(sounds().nWaiting(), 2u);
}

TEST(SoundAnimationDataNoManagerTest, WithoutASoundManagerNothingIsPlayed)
{
    W4dEntity root;
    W4dEntity* pEntity = new W4dEntity(&root, w4dtest::at(0, 0, 0));
    W4dSoundAnimationData data(string("tone"), 2u);
    data.apply(pEntity, 0.0, 1, 1);
    // Applying the data must not create a manager as a side effect either.
    EXPECT_FALSE(W4dSoundManager::exists());
}
