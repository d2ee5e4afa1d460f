// The sound manager on OpenAL Soft's null output: scheduling, the 16 active sounds, the ear.
#include "world/tests/worldfixture.hpp"

#include "base/tests/capturedwarnings.hpp"
#include "sound/device.hpp"
#include "sound/listener.hpp"
#include "sound/samplesource.hpp"
#include "sound/sounddata.hpp"
#include "sound/soundentry.hpp"
#include "sound/tests/soundfixture.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <sndfile.h>

#include <string>

#include <gtest/gtest.h>

using w4dtest::at;

namespace
{
// A 3D entry of priority p (fixed or by distance) playing a tone of about 2 s.
std::string entry(const char* name, const char* priority, float p)
{
    // The priority word decides how strong a sound of the entry counts: SetUp passes "priority"
    // for the strength that falls with distance and "fixed_priority" for one that does not.
    // std::to_string writes six decimals, so 0.05f becomes 0.050000.
    return std::string("entry ") + name + "\n{\n    " + priority + " " + std::to_string(p) +
           "\n    choice sequential\n    source point\n    {\n        file tone.wav\n        quantity 0\n"
           "        streaming false\n        minDistance 5\n        maxDistance 50\n    }\n}\n";
}

// Every test starts with a null-output device inside a new sound manager and five entries to play.
// A test schedules sounds with play() or play2d(), moves the world time with at(), and then reads
// the manager's counts or holding(). Scheduling alone makes a sound wait; it can become active
// only in the update() that at() runs.
class SoundManagerTest : public ::testing::Test
{
protected:
    // The tone and the definition file are written before readDefinitions() needs them. A fatal
    // assertion here keeps the test body from running, so the bodies need no checks of their own
    // for a missing device or entry.
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        // About 2 s once the device has measured it (whole milliseconds and 1/128 s more).
        sndtest::writeTone("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.9921875);
        // All five entries play the same tone and differ only in strength, so a test picks a rank
        // by name: high 0.9, tone at most 0.5, low 0.3, lower 0.1, lowest 0.05.
        testsupport::writeFile("defs.dat", entry("tone", "priority", 0.5f) + entry("low", "fixed_priority", 0.3f) +
                                               entry("lower", "fixed_priority", 0.1f) +
                                               entry("lowest", "fixed_priority", 0.05f) +
                                               entry("high", "fixed_priority", 0.9f));
        std::unique_ptr<SndDevice> pDevice = sndtest::openDevice();
        // Checked before the move below, which leaves pDevice empty and hands the device to the
        // sound manager.
        ASSERT_NE(pDevice, nullptr);
        w4dCreateSoundManager(std::move(pDevice));
        sounds().readDefinitions(SysPathName("defs.dat"));
        // The helpers below use the result of find() without a null check, so a definition file
        // that was not read must stop the test here.
        ASSERT_NE(sounds().findSound("tone"), nullptr);
    }

    static W4dSoundManager& sounds() { return W4dSoundManager::instance(); }
    static SndSoundEntry* find(const char* name) { return sounds().findSound(name); }
    // How many of the entry's sounds hold a sample.
    static int holding(const char* name) { return find(name)->sources()[0]->count(); }
    // The measured length, a little under 2 s. Expectations multiply this number instead of 2.0 so
    // that they can compare exactly with what play() returns.
    static double length() { return find("tone")->sources()[0]->data().duration(); }
    // Sets the time first, because update() judges which sounds are due by the world time. Inside
    // the tests this name hides w4dtest::at, which is why they write the placement helper with its
    // namespace.
    static void at(double t)
    {
        W4dManager::instance().setTime(t);
        sounds().update();
    }

    W4dEntity root_;
};
} // namespace

TEST_F(SoundManagerTest, ASoundIsScheduledOnlyWhenItEndsAfterTheWorldTime)
{
    W4dEntity* pEntity = new W4dEntity(&root_, w4dtest::at(0, 0, 0));
    W4dManager::instance().setTime(12.0);
    // Three passes from 10.0 end near 16, after the world time of 12, so the sound is scheduled
    // although its start has passed.
    EXPECT_NEAR(sounds().play(pEntity, find("tone"), 10.0, 3), 6.0, 0.001);
    EXPECT_DOUBLE_EQ(sounds().play(pEntity, find("tone"), 10.0, 3), 3 * length());
    EXPECT_EQ(sounds().nWaiting(), 2u);
    // The tone measures 1.992 + 0.0078125 = 1.9998125 s, so three passes from 10.0 end at about
    // 15.9994, just before 16.
    W4dManager::instance().setTime(16.0);
    // The length is returned even though nothing is scheduled, so a caller can't take a result
    // above zero as a sign that the sound will be heard.
    EXPECT_NEAR(sounds().play(pEntity, find("tone"), 10.0, 3), 6.0, 0.001);
    EXPECT_EQ(sounds().nWaiting(), 2u) << "nothing scheduled at 16";

    // Enough repetitions for the wanted length, one when a pass covers it.
    EXPECT_DOUBLE_EQ(sounds().playForDuration(pEntity, find("tone"), 16.0, 5.0), 3 * length());
    EXPECT_DOUBLE_EQ(sounds().playForDuration(pEntity, find("tone"), 16.0, 0.5), length());
}

TEST_F(SoundManagerTest, AtMostSixteenSoundsHoldSamples)
{
    for (int i = 0; i < 15; ++i)
        sounds().play2d(find("low"), 0.0);
    // All fifteen are admitted in this one step, which leaves exactly one free place for the next.
    at(0.1);
    EXPECT_EQ(sounds().nActive(), 15u);

    // Two due: the first fills the sixteenth place; the second, stronger, displaces the weakest.
    W4dEntity* pEntity = new W4dEntity(&root_, w4dtest::at(0, 0, 0));
    // The order of these two calls matters: "lower" must come first to take the free place, so
    // that "high" meets a full set and has to push out the weakest, 0.1 against the 0.3 of the
    // others.
    sounds().play(pEntity, find("lower"), 0.1, 2);
    sounds().play(pEntity, find("high"), 0.1, 2);
    at(0.2);
    EXPECT_EQ(sounds().nActive(), 16u);
    EXPECT_EQ(holding("high"), 1);
    EXPECT_EQ(holding("lower"), 0) << "displaced";
    EXPECT_EQ(sounds().nWaiting(), 1u) << "a sound of two passes waits again";

    // Sixteen active at the start of a step: nothing is admitted, however strong.
    sounds().play(pEntity, find("high"), 0.2, 2);
    // The new "high" sound is due, and stronger than the fifteen "low" ones, yet the count stays
    // at 1 because the step began with no free place.
    at(0.3);
    EXPECT_EQ(holding("high"), 1);
    EXPECT_EQ(sounds().nActive(), 16u);
}

TEST_F(SoundManagerTest, AWeakerSecondSoundDoesNotDisplace)
{
    for (int i = 0; i < 15; ++i)
        sounds().play2d(find("low"), 0.0);
    at(0.1);
    W4dEntity* pEntity = new W4dEntity(&root_, w4dtest::at(0, 0, 0));
    // The reverse of the displacing case: 0.1 takes the sixteenth place, then 0.05 finds nothing
    // weaker than itself and goes on waiting.
    sounds().play(pEntity, find("lower"), 0.1, 2);
    sounds().play(pEntity, find("lowest"), 0.1, 2);
    at(0.2);
    EXPECT_EQ(holding("lower"), 1);
    EXPECT_EQ(holding("lowest"), 0);
    EXPECT_EQ(sounds().nWaiting(), 1u);
}

TEST_F(SoundManagerTest, TheEarRisesWithTheCameraDistance)
{
    W4dSoundManager& manager = sounds();
    manager.minEarHeight(10.0f);
    manager.maxEarHeight(50.0f);
    manager.nearEarDistance(10.0f);
    manager.farEarDistance(75.0f);
    manager.useEarModel(true);
    // The camera stands well away from the ear target (3, 4, 1), so a listener placed by the
    // target can't be mistaken for one placed by the camera.
    W4dEntity camera(&root_, w4dtest::at(0, -40, 40));
    const SndListener& listener = manager.device().listener();
    struct Case
    {
        float distance;
        float height;
    };
    // The height runs linearly between the two distances: 42.5 is halfway from 10 to 75, which
    // gives 10 + 0.5 * 40 = 30. The last two cases lie outside the range and are held at 10 and
    // 50.
    for (const Case& c : {Case{10.0f, 10.0f}, Case{42.5f, 30.0f}, Case{75.0f, 50.0f}, Case{5.0f, 10.0f},
                          Case{200.0f, 50.0f}})
    {
        manager.earTarget(MexPoint3d(3, 4, 1), c.distance);
        manager.updateListener(camera);
        // The height is added to the target's own z of 1, so the halfway case puts the ear at 31.
        EXPECT_FLOAT_EQ(listener.position().z(), 1.0f + c.height) << "camera distance " << c.distance;
        EXPECT_FLOAT_EQ(listener.position().x(), 3.0f);
    }
    manager.useEarModel(false);
    manager.updateListener(camera);
    // Without the ear model the listener takes the camera's own position, and the earlier target
    // no longer counts.
    EXPECT_FLOAT_EQ(listener.position().y(), -40.0f);
    EXPECT_FLOAT_EQ(listener.pose().up.z(), 1.0f);
}

TEST_F(SoundManagerTest, DistanceGivesTheBasePriorityWithinTheMinimumAndNothingBeyondTheMaximum)
{
    // The entry's distances are 5 and 50: 3 lies inside the minimum and keeps the full 0.5, 60
    // lies beyond the maximum and gets 0.
    W4dEntity* pNear = new W4dEntity(&root_, w4dtest::at(3, 0, 0));
    W4dEntity* pFar = new W4dEntity(&root_, w4dtest::at(60, 0, 0));
    for (int i = 0; i < 15; ++i)
        sounds().play2d(find("low"), 0.0);
    at(0.1);
    // The far one (priority 0) takes the last place; the near one (0.5, within the minimum
    // distance of the listener at the origin) displaces it rather than a sound of 0.35.
    sounds().play(pFar, find("tone"), 0.1, 2);
    sounds().play(pNear, find("tone"), 0.1, 2);
    at(0.2);
    // All fifteen "low" sounds keep their samples, so the place that changed hands was the far
    // tone's.
    EXPECT_EQ(holding("low"), 15);
    EXPECT_EQ(holding("tone"), 1);
    EXPECT_EQ(sounds().nWaiting(), 1u);
}

TEST_F(SoundManagerTest, ASoundOutlivesItsEntityWhereItWas)
{
    W4dEntity* pEntity = new W4dEntity(&root_, w4dtest::at(5, 0, 0));
    sounds().play(pEntity, find("tone"), 1.0, 1);
    at(1.0);
    ASSERT_EQ(holding("tone"), 1);
    at(1.5);
    // Deleted between two steps, so the next update() has to manage the sound without its entity.
    delete pEntity;
    at(1.6);
    EXPECT_EQ(holding("tone"), 1) << "still playing its pass";
    // Stopped at 1.5, it plays out its pass from where the sample is.
    at(1.5 + length() + 0.01);
    // The pass began at 1.0 and would end near 3.0; the step at about 3.51 leaves a whole length
    // after 1.5.
    EXPECT_EQ(holding("tone"), 0);
    EXPECT_EQ(sounds().nActive(), 0u);
}

TEST_F(SoundManagerTest, FinishingAnAnimationStopsItsSounds)
{
    W4dEntity* pEntity = new W4dEntity(&root_, w4dtest::at(0, 0, 0));
    W4dManager::instance().setTime(0.0);
    // A thousand passes last about 2000 s, so neither sound can end by itself during the test. The
    // last argument ties each to an animation, 7 or 8.
    sounds().play(pEntity, find("tone"), 0.0, 1000, 7);
    sounds().play(pEntity, find("tone"), 0.0, 1000, 8);
    at(0.1);
    EXPECT_EQ(holding("tone"), 2);
    pEntity->entityPlanForEdit().finishAnimation(7);
    at(0.2);
    at(length() + 0.2);
    // Checked more than a full pass after the start, so a pass that was already playing when
    // animation 7 finished is over too.
    EXPECT_EQ(holding("tone"), 1) << "the other animation's sound plays on";
}

TEST_F(SoundManagerTest, UnloadingADefinitionFileDeletesItsSounds)
{
    W4dEntity* pEntity = new W4dEntity(&root_, w4dtest::at(0, 0, 0));
    sounds().play(pEntity, find("tone"), 0.0, 100);
    // Due only at 100, so it is still waiting when the file is unloaded, while the tone is already
    // active. Both states must be cleared.
    sounds().play2d(find("low"), 100.0);
    at(0.1);
    // The file was read as "defs.dat"; the other spelling shows that capitals don't matter when
    // the file is matched.
    sounds().unloadDefinitions(SysPathName("DEFS.dat"));
    EXPECT_EQ(sounds().nActive() + sounds().nWaiting(), 0u);
    EXPECT_EQ(sounds().findSound("tone"), nullptr);
}

TEST_F(SoundManagerTest, ASoundThatNoFileDefinesIsReportedOnceAndPlaysNothing)
{
    CapturedWarnings warnings;
    EXPECT_EQ(find("Trumpet"), nullptr);
    EXPECT_EQ(find("trumpet"), nullptr);
    EXPECT_EQ(find(""), nullptr);
    // play2d() accepts the null that find() gave and returns a length of 0.
    EXPECT_DOUBLE_EQ(sounds().play2d(find("trumpet"), 0.0), 0.0);
    EXPECT_EQ(sounds().nWaiting(), 0u);
    EXPECT_NE(find("tone"), nullptr);
    EXPECT_EQ(warnings.count(), 1u) << "one name, whatever its case; an empty name is no request";
    // The first request was spelled "Trumpet", but the message has the name in small letters.
    EXPECT_EQ(warnings.text(),
              "The sound 'trumpet' is asked for but no loaded sound definition file defines it; it plays nothing\n");
}
