/*
 * Checks how a colour leaves the float form: packed into 32 bits with a process-wide alpha factor,
 * and streamed in binary. Since the factor is shared state, the tests that change it hold a guard
 * that restores it.
 */
#include "render/colour.hpp"

#include "persistence/istream.hpp"
#include "persistence/ostream.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace
{
// Works from the destructor, so the factor returns to 1 on any way out of a test.
struct FactorGuard
{
    ~FactorGuard() { renSetAlphaFactor(1.0f); }
};
} // namespace

// The factor scales alpha alone: white at 0.5 keeps its colour bytes at 0xFF. In the third case
// 0.2 * 255 = 51 gives 0x33 and 0.8 * 255 = 204 gives 0xCC.
TEST(RenColourPackingTest, ChannelsClampAndRoundToNearestEven)
{
    FactorGuard guard;
    struct Case
    {
        RenColour colour;
        float factor;
        std::uint32_t packed;
    };
    const Case cases[] = {
        {RenColour(1.5f, -0.2f, 0.5f, 2.0f), 1.0f, 0xFFFF0080u},
        {RenColour(1, 1, 1, 1), 0.5f, 0x80FFFFFFu}, // 127.5 goes to the even 128
        {RenColour(0.2f, 0.5f, 0.8f, 1.0f), 1.0f, 0xFF3380CCu},
        {RenColour(0, 0, 0, 0), 1.0f, 0x00000000u},
    };
    for (const Case& c : cases)
    {
        renSetAlphaFactor(c.factor);
        EXPECT_EQ(c.colour.asD3DColour(), c.packed) << c.colour;
    }
    renSetAlphaFactor(1.0f);
    EXPECT_EQ(RenColour(1, 0, 0, 0.25f).asD3DColourWithAlpha(1.0f), 0xFFFF0000u);
    const RenColour back = RenColour::fromD3DColour(0x80FF0033u);
    EXPECT_TRUE(back.isNearlyEqual(RenColour(1.0f, 0.0f, 0.2f, 128.0f / 255.0f))) << back;
}

// No tolerance is applied: 1.0000001f is the next float above 1 and already counts as a change.
TEST(RenColourPackingTest, AlphaFactorFlagFollowsAnyChange)
{
    FactorGuard guard;
    EXPECT_FALSE(renAlphaFactorChanged());
    renSetAlphaFactor(1.0000001f);
    EXPECT_TRUE(renAlphaFactorChanged());
    renSetAlphaFactor(1.0f);
    EXPECT_FALSE(renAlphaFactorChanged());
    EXPECT_EQ(renAlphaFactor(), 1.0f);
}

TEST(RenColourPackingTest, PersistenceRoundTripsInPlaceAndThroughAPointer)
{
    const RenColour colour(0.25f, 0.5f, 0.75f, 0.125f);
    std::ostringstream bytes;
    {
        PerOstream out(bytes);
        out << colour;
        const RenColour* pColour = &colour;
        out << pColour;
    }
    const std::string data = bytes.str();
    // The four floats appear raw, little-endian, in the order r, g, b, a.
    float floats[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    // Searched for, not compared with the whole, because the stream holds the pointer's copy as
    // well.
    EXPECT_NE(data.find(std::string(reinterpret_cast<const char*>(floats), 16)), std::string::npos);

    std::istringstream source(data);
    PerIstream in(source);
    RenColour read;
    in >> read;
    RenColour* pRead = nullptr;
    in >> pRead;
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(std::memcmp(&read, &colour, sizeof colour), 0) << read;
    EXPECT_EQ(std::memcmp(pRead, &colour, sizeof colour), 0) << *pRead;
    // The reader allocated this object, and the caller has to delete it.
    delete pRead;
}
