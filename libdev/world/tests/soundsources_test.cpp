// Level sound sources on a test clock: reading the files, activation boxes, timers, placement.
#include "world/tests/worldfixture.hpp"

#include "devices/time.hpp"
#include "maths/point2d.hpp"
#include "sound/device.hpp"
#include "sound/listener.hpp"
#include "sound/tests/soundfixture.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"
#include "world/soundsourcearea.hpp"
#include "world/soundsourcemanager.hpp"

#include <sndfile.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// A clock that moves only when a test sets it. It starts at 100 rather than 0, so a test can tell
// the source manager's own time, which counts from its creation, from the raw clock reading.
struct TestClock : DevTime
{
    double time() const override { return now; }
    double now = 100.0;
};

// The maximum distance of 50 is what widens the activation boxes checked below; the priority plays
// no part in these tests.
const char* const toneEntry = "entry tone\n{\n    priority 0.5\n    choice sequential\n    source point\n    {\n"
                              "        file tone.wav\n        quantity 0\n        streaming false\n"
                              "        minDistance 5\n        maxDistance 50\n    }\n}\n";

// A test writes a source file with read(), moves the listener with listenAt() and calls the source
// manager's update(), which schedules plays with the sound manager. The tests never call the sound
// manager's own update(), so scheduled sounds stay waiting and their number counts the plays.
class SoundSourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        sndtest::writeTone("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5);
        testsupport::writeFile("defs.dat", toneEntry);
        std::unique_ptr<SndDevice> pDevice = sndtest::openDevice();
        ASSERT_NE(pDevice, nullptr);
        w4dCreateSoundManager(std::move(pDevice));
        W4dSoundManager::instance().readDefinitions(SysPathName("defs.dat"));
        // Made last, once the definitions are loaded, since the boxes of the sources read later
        // depend on the entries' distances.
        pManager_ = std::make_unique<SndSourceManager>(&root_, clock_);
    }

    // Adds to whatever pManager_ already holds. A test that reads a second file and counts its
    // sources makes a new manager first.
    bool read(const std::string& text)
    {
        testsupport::writeFile("sources.dat", text);
        return readSoundSources(SysPathName("sources.dat"), *pManager_);
    }
    static void listenAt(float x, float y) { W4dSoundManager::instance().device().listener().setPosition(MexPoint3d(x, y, 0)); }
    // Sounds scheduled so far.
    static std::size_t scheduled() { return W4dSoundManager::instance().nWaiting(); }
    // Walks the list from its start without a range check, so the index must be less than
    // sources().size().
    const SndLevelSource& source(std::size_t i) const
    {
        auto it = pManager_->sources().begin();
        std::advance(it, i);
        return **it;
    }

    W4dEntity root_;
    TestClock clock_;
    // Declared after root_ and clock_ and therefore destroyed before them, as it was built on
    // both.
    std::unique_ptr<SndSourceManager> pManager_;
};

// Writes the lines in the order sound_id, play, position, shapes. The shapes may be empty or hold
// several blocks, and the play text is free so that a test can pass a bad line.
std::string sourceBlock(const std::string& play, const std::string& position, const std::string& shapes,
                   const std::string& name = "tone")
{
    return "source\n{\n    sound_id " + name + "\n    " + play + "\n    position " + position + "\n" + shapes + "}\n";
}

std::string circle(float x, float y, float r)
{
    return "    circle\n    {\n        centre " + std::to_string(x) + " " + std::to_string(y) + "\n        radius " +
           std::to_string(r) + "\n    }\n";
}
} // namespace

TEST_F(SoundSourcesTest, APauseOfTwoToTwoRepeatsEveryTwoSeconds)
{
    ASSERT_TRUE(read(sourceBlock("play random 2 to 2", "random", circle(0, 0, 10))));
    ASSERT_EQ(pManager_->sources().size(), 1u);
    std::vector<double> plays;
    // Forty steps of 0.25 s cover ten seconds. A quarter is exact in binary, so the times can be
    // compared without rounding errors.
    for (int step = 0; step <= 40; ++step)
    {
        clock_.now = 100.0 + 0.25 * step;
        const std::size_t before = scheduled();
        pManager_->update();
        // A rise in the number of waiting sounds is the only sign of a play; its time is taken
        // from the manager, not from the test clock.
        if (scheduled() > before)
            plays.push_back(pManager_->time());
    }
    ASSERT_GE(plays.size(), 4u);
    // The first play doesn't wait for a pause: it comes in the first update, at manager time 0.
    EXPECT_DOUBLE_EQ(plays[0], 0.0);
    for (std::size_t i = 1; i < plays.size(); ++i)
    {
        // Due once the clock is past the next play time: the first step after 2 s.
        EXPECT_GT(plays[i] - plays[i - 1], 2.0);
        // Gaps are multiples of 0.25, so being above 2.0 and at most 2.25 means exactly 2.25.
        EXPECT_LE(plays[i] - plays[i - 1], 2.25);
    }
}

TEST_F(SoundSourcesTest, ABadPauseIsIgnoredAndItsSourceDropped)
{
    // The first block has no shape, so its own brace closes it and reading goes on to the second
    // one. That is why the result is true although one source is lost.
    EXPECT_TRUE(read(sourceBlock("play random 0.04 to 1", "nearest", "") +
                     sourceBlock("PLAY LOOP", "NEAREST", circle(0, 0, 10))));
    ASSERT_EQ(pManager_->sources().size(), 1u) << "capitals work; the bad pause drops its source at its brace";
    EXPECT_EQ(source(0).soundName(), "tone");

    // Without its play line a source reads its shape's lines as its own: the shape's brace ends
    // the source, and the source's own brace is then a stray top-level line.
    pManager_ = std::make_unique<SndSourceManager>(&root_, clock_);
    // The same bad pause, now with a circle: the leftover closing brace stops the reading, so the
    // result is false.
    EXPECT_FALSE(read(sourceBlock("play random 0.04 to 1", "nearest", circle(0, 0, 10))));
    EXPECT_EQ(pManager_->sources().size(), 0u);
}

TEST_F(SoundSourcesTest, ReadingStopsAtTheFirstBrokenRuleKeepingWhatCameBefore)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::size_t sources;
    };
    const std::string good = sourceBlock("play loop", "nearest", circle(0, 0, 10));
    // Where the good block stands decides the count: placed before the broken part it is kept,
    // placed after "play twice" it is never reached.
    for (const Case& c :
         {Case{"a line that is not a source", good + "sound\n", 1},
          Case{"a source without its brace", good + "source\nsound_id tone\n", 1},
          Case{"an unknown play word", sourceBlock("play twice", "nearest", circle(0, 0, 1)) + good, 0},
          Case{"a shape without its brace", "source\n{\nsound_id tone\nplay loop\nposition nearest\ncircle\n}\n", 0}})
    {
        // A new manager for each case, or the sources of earlier cases would add to the count.
        pManager_ = std::make_unique<SndSourceManager>(&root_, clock_);
        EXPECT_FALSE(read(c.text)) << c.what;
        EXPECT_EQ(pManager_->sources().size(), c.sources) << c.what;
    }
    EXPECT_FALSE(readSoundSources(SysPathName("missing.dat"), *pManager_));

    pManager_ = std::make_unique<SndSourceManager>(&root_, clock_);
    // Running out of lines inside a block is not a broken rule, so the result is true, but the
    // half-read source is not added: the one counted is the good block.
    EXPECT_TRUE(read(good + "source\n{\n    sound_id tone\n    play loop\n    position nearest\n    circle\n    {\n"))
        << "a file that ends inside a block";
    EXPECT_EQ(pManager_->sources().size(), 1u);
}

TEST_F(SoundSourcesTest, BoxesActivateTheirSourcesBorderIncluded)
{
    // Extent 50 from the entry's largest maximum distance.
    ASSERT_TRUE(read(sourceBlock("play loop", "nearest", circle(100, 0, 10)) +
                     sourceBlock("play loop", "nearest", circle(0, 0, -1), "nothing")));
    // Centre 100 less radius 10 less extent 50 gives 40.
    EXPECT_FLOAT_EQ(source(0).area().activationBox().xMin(), 40.0f);
    // The box doesn't contain even the circle's own centre, so this source can't be activated. Its
    // sound "nothing" has no entry, yet the source is read and listed.
    EXPECT_FALSE(source(1).area().activationBox().contains(MexPoint2d(0, 0))) << "a negative radius";
    // Just outside the box at 40, and then exactly on its edge, to show that the border counts as
    // inside.
    listenAt(39.9f, 0);
    pManager_->update();
    EXPECT_EQ(scheduled(), 0u);
    listenAt(40.0f, 0);
    pManager_->update();
    EXPECT_EQ(scheduled(), 1u) << "on the border";
    // Looping: one play of 500,000 passes, then never again.
    pManager_->update();
    EXPECT_EQ(scheduled(), 1u);
    // Placed nearest: on the rim toward the listener.
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().x(), 90.0f);
}

TEST_F(SoundSourcesTest, TwoCirclesPlayAtTheNearerAndTheirBoxStartsFromTheFirst)
{
    ASSERT_TRUE(read(sourceBlock("play loop", "nearest", circle(100, 100, 5) + circle(130, 100, 5))));
    const MexAlignedBox2d& box = source(0).area().activationBox();
    // The first circle gives 100 - 5 - 50 = 45, and the second sets the far side, 130 + 5 + 50 =
    // 185. Had the box grown from a point at the origin, its minimum would be 0.
    EXPECT_FLOAT_EQ(box.xMin(), 45.0f);
    EXPECT_FLOAT_EQ(box.yMin(), 45.0f) << "the box does not reach the origin";
    EXPECT_FLOAT_EQ(box.xMax(), 185.0f);
    listenAt(0, 0);
    pManager_->update();
    EXPECT_EQ(scheduled(), 0u);

    // The second circle's centre is 10 away and the first's is 40, so the sound sits on the
    // second's rim toward the listener, 130 + 5 = 135.
    listenAt(140, 100);
    pManager_->update();
    EXPECT_EQ(scheduled(), 1u);
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().x(), 135.0f);
    // Inside a disc the sound sits at the listener.
    listenAt(101, 99);
    // The loop was scheduled once already, but each update still moves the source's entity after
    // the listener.
    pManager_->update();
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().x(), 101.0f);
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().y(), 99.0f);
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().z(), 0.0f);
}

TEST_F(SoundSourcesTest, ANearestLineSourceFollowsTheListenerAlongTheSegment)
{
    ASSERT_TRUE(read(sourceBlock("play loop", "nearest", "    line\n    {\n        0 0 to 10 0\n    }\n")));
    // The nearest point on the segment from (0, 0) to (10, 0) is straight below the listener, at
    // (4, 0).
    listenAt(4, 7);
    pManager_->update();
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().x(), 4.0f);
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().y(), 0.0f);
    // Past the segment's start, so the position is held at the end point (0, 0) and doesn't go on
    // to -20.
    listenAt(-20, 1);
    pManager_->update();
    EXPECT_FLOAT_EQ(source(0).entity().localTransform().position().x(), 0.0f);
}

TEST_F(SoundSourcesTest, ThePausedClockStopsEverything)
{
    ASSERT_TRUE(read(sourceBlock("play loop", "nearest", circle(0, 0, 10))));
    // The listener stays where it is throughout, so only the clock separates the two updates:
    // paused, nothing is scheduled; resumed, the source plays.
    pManager_->clock().pause();
    pManager_->update();
    EXPECT_EQ(scheduled(), 0u);
    pManager_->clock().resume();
    pManager_->update();
    EXPECT_EQ(scheduled(), 1u);
}

TEST(SndSourceFiles, TheDemoLevelsSourcesAreRead)
{
    sndtest::InDemoRoot root;
    std::unique_ptr<SndDevice> pDevice = sndtest::openDevice();
    ASSERT_NE(pDevice, nullptr);
    w4dCreateSoundManager(std::move(pDevice));
    W4dSoundManager::instance().readDefinitions(SysPathName("sounds/high_quality_sfx/snddef_22k.dat"));
    // Declared before the source manager that is built on it, so it is destroyed after it.
    W4dEntity world;
    SndSourceManager manager(&world);
    ASSERT_TRUE(readSoundSources(SysPathName("sounds/levels/greenvale.dat"), manager));
    ASSERT_EQ(manager.sources().size(), 2u);
    // The hum's extent is its positional source's largest maximum distance; the alarm has none.
    EXPECT_FLOAT_EQ(manager.sources().front()->area().activationBox().xMin(), 10.0f - 4.0f - 30.0f);
    // With no maximum distance there is nothing to add around the shape, and the box ends at the
    // shape's own edge.
    EXPECT_FLOAT_EQ(manager.sources().back()->area().activationBox().yMax(), 40.0f);
}
