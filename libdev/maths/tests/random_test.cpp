/*
 * Checks the seeded number generator and the random helpers built around it. Fixed seeds are
 * compared with exact values, while the helpers are drawn thousands of times and judged by range
 * or proportion. The recorder tests share one process-wide recorder: configure() switches it to
 * writing or replaying a file, generators made without a seed then write or consume records in
 * order of construction, and a closing configure() call ends the session.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "maths/basicrandom.hpp"
#include "maths/circle2d.hpp"
#include "maths/recorderchannel.hpp"
#include "recorder/recorder.hpp"
#include "testsupport/testfolder.hpp"

namespace
{
// The recorder is a singleton, so its configuration outlives a test. GoogleTest runs TearDown even
// when an ASSERT leaves the body early, so later tests do not inherit an open recording.
struct RecordedSeeds : testing::Test
{
    void TearDown() override { RecRecorder::instance().configure("", ""); }
};

// Builds the six bytes expected for one seed: two fixed bytes, then the seed with its lowest byte
// first. Seed 42 gives 00 0e 2a 00 00 00, and -5 ends in fb ff ff ff.
std::string seedRecord(int seed)
{
    std::string bytes = {0x00, 0x0e};
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((static_cast<unsigned>(seed) >> (8 * i)) & 0xff);
    return bytes;
}
} // namespace

TEST(MexBasicRandom, ClassicSequence)
{
    MexBasicRandom r(1);
    EXPECT_EQ(r.next(), 16838);
    EXPECT_EQ(r.next(), 5758);
    EXPECT_EQ(r.next(), 10113);
    // seed() reports the starting seed, not the running state, so three draws leave it at 1.
    EXPECT_EQ(r.seed(), 1);
    EXPECT_EQ(MexBasicRandom::range(), 32768);

    // The state wraps at 32 bits: a negative seed is the same state as its unsigned form.
    MexBasicRandom negative(-1);
    MexBasicRandom wrapped(static_cast<int>(0xffffffffu));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(negative.next(), wrapped.next());

    // Values stay in 0..32767 over many draws.
    MexBasicRandom many(12345);
    int lowest = 32767, highest = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const int v = many.next();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The seed is fixed, so the draws are repeatable and the exact extremes can be demanded.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

TEST(MexBasicRandom, AutomaticSeedsDiffer)
{
    const MexBasicRandom a;
    const MexBasicRandom b;
    EXPECT_NE(a.seed(), b.seed());
    EXPECT_EQ(MexRecorderChannel::instance().keyName(0), "SEED");
    EXPECT_EQ(MexRecorderChannel::instance().keyName(1), "UNKNOWN");
    // 14 is the 0x0e that seedRecord writes as its second byte; the two must change together.
    EXPECT_EQ(MexRecorderChannel::instance().number(), 14);
    EXPECT_EQ(MexRecorderChannel::instance().name(), "mathex");
}

TEST_F(RecordedSeeds, AnAutomaticSeedWritesOneRecord)
{
    RecRecorder::instance().configure("", "seeds.rec");
    ASSERT_EQ(RecRecorder::instance().state(), RecRecorder::RECORDING);
    const MexBasicRandom automatic;
    const MexBasicRandom explicitSeed(7); // not an outside input: not recorded
    MexBasicRandom reseeded(7);
    reseeded.seedFromClock();
    // Recording has to end before the file is read back below.
    RecRecorder::instance().configure("", "");

    // Records appear in the order the seeds were taken, and the explicit 7 adds none.
    EXPECT_EQ(testsupport::readFile("seeds.rec"), seedRecord(automatic.seed()) + seedRecord(reseeded.seed()));
}

TEST_F(RecordedSeeds, PlaybackUsesTheRecordedSeedsThenGoesLive)
{
    testsupport::writeFile("played.rec", seedRecord(-5) + seedRecord(42));
    RecRecorder::instance().configure("played.rec", "");
    ASSERT_EQ(RecRecorder::instance().state(), RecRecorder::PLAYING);
    MexBasicRandom first;
    EXPECT_EQ(first.seed(), -5);
    // An explicit seed must not consume a record, or the 42 expected below would already be gone.
    MexBasicRandom reference(-5);
    EXPECT_EQ(first.next(), reference.next());
    EXPECT_EQ(MexBasicRandom().seed(), 42);

    // The recording has run out: seeds are live again and differ.
    EXPECT_EQ(RecRecorder::instance().state(), RecRecorder::OFF);
    const MexBasicRandom live;
    const MexBasicRandom another;
    EXPECT_NE(live.seed(), another.seed());
}

TEST(MexRandomFunctions, ScalarStaysInItsRange)
{
    float lowest = 100.0f, highest = -100.0f;
    for (int i = 0; i < 100000; ++i)
    {
        const float v = mexRandomScalar(10.0f, 2.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 8.0f);
    EXPECT_LT(highest, 12.0f);
    // The largest raw draw, 32767 of 32768, maps to 1 - 2/32768 of the half-width, so the top
    // value is about 11.99988.
    EXPECT_LE(highest, 10.0f + 2.0f * (1.0f - 2.0f / 32768.0f));
}

TEST(MexRandomFunctions, CirclePoints)
{
    const MexCircle2d circle(MexPoint2d(5, -5), 2.0f);
    for (int i = 0; i < 1000; ++i)
    {
        MexPoint2d p;
        circle.randomPoint(p);
        // Squared distance is compared with the squared radius, 4, plus a little for rounding.
        EXPECT_LT(p.sqrDistance(circle.centre()), 4.0001f);
    }
}

TEST(MexRandomFunctions, WeightedSelection)
{
    ctl_vector<float> weights;
    weights.push_back(0.0f);
    weights.push_back(0.0f);
    weights.push_back(1.0f);

    // Zero weights keep only minimal buckets (targets 0..2 of 3072).
    int third = 0;
    for (int i = 0; i < 2000; ++i)
    {
        ctl_vector<int> out;
        mexWeightedRandomSelection(weights, 1, out);
        ASSERT_EQ(out.size(), 1u);
        third += out[0] == 2;
    }
    // Three targets in 3072 miss index 2, about two misses in 2000 draws, so ten are tolerated.
    EXPECT_GE(third, 1990);

    // All of them: a permutation.
    for (int i = 0; i < 50; ++i)
    {
        ctl_vector<int> out;
        mexWeightedRandomSelection(weights, 3, out);
        ASSERT_EQ(out.size(), 3u);
        // The order of the draws is random; sorting leaves 0, 1, 2 just when no index repeats.
        std::sort(out.begin(), out.end());
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[1], 1);
        EXPECT_EQ(out[2], 2);
    }

    // Proportions follow the weights.
    ctl_vector<float> unequal;
    unequal.push_back(3.0f);
    unequal.push_back(1.0f);
    int firsts = 0;
    for (int i = 0; i < 4000; ++i)
    {
        ctl_vector<int> out;
        mexWeightedRandomSelection(unequal, 1, out);
        firsts += out[0] == 0;
    }
    // 3 / (3 + 1) = 0.75. The standard error over 4000 draws is about 0.007, so 0.04 leaves ample
    // room for chance.
    EXPECT_NEAR(firsts / 4000.0, 0.75, 0.04);
}

TEST(MexRandomFunctions, WeightedSelectionOutsideItsContract)
{
    // No positive total: every index alike, and no division by zero.
    ctl_vector<float> zeros;
    for (int i = 0; i < 4; ++i)
        zeros.push_back(0.0f);
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i)
    {
        ctl_vector<int> out;
        mexWeightedRandomSelection(zeros, 1, out);
        ASSERT_EQ(out.size(), 1u);
        // These are ASSERTs because out[0] indexes counts just below.
        ASSERT_GE(out[0], 0);
        ASSERT_LT(out[0], 4);
        ++counts[out[0]];
    }
    for (int c : counts)
        EXPECT_NEAR(c / 4000.0, 0.25, 0.04);

    // More draws than weights: each index once.
    ctl_vector<int> out;
    mexWeightedRandomSelection(zeros, 9, out);
    ASSERT_EQ(out.size(), 4u);
    std::sort(out.begin(), out.end());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], i);

    // With no weights there is nothing to pick, so asking for two yields an empty result.
    ctl_vector<float> none;
    ctl_vector<int> empty;
    mexWeightedRandomSelection(none, 2, empty);
    EXPECT_TRUE(empty.empty());
}
