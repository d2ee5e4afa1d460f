/*
 * Pins the byte layout of logic messages by writing fields, comparing bytes and lengths, and
 * reading them back. A writer starts with a 5-byte envelope, whose second byte is the type, and
 * appends fields; a reader starts after the envelope and has to read them in the same order. Both
 * report failure through ok(), and a failed reader gives zeros or empty text, so a caller may read
 * all fields first and check once at the end.
 */
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "base/usererror.hpp"
#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
std::vector<std::uint8_t> bytesOf(const VLLogMessageWriter& out)
{
    return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

// The class list of the demo game data.
class DemoClasses : public testing::Test
{
protected:
    void SetUp() override { logictest::useDemoData(); }
};
} // namespace

TEST(MessageCodec, FieldsAreWrittenLittleEndianWhereTheLayoutPutsThem)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::CAST_AT_LOCATION);
    out.u16(0x1234);
    // A coordinate takes 16 bits in hundredths: 1.5 gives 150, 700.0 would be 70000 and is clamped
    // to 65535, and z is offset by 32768 so that it can be negative, -2.0 giving 32768 - 200 =
    // 32568.
    out.point(MexPoint3d(1.5f, 700.0f, -2.0f)); // y beyond the range is clamped
    out.i16(-2);
    out.u32(0xA0B0C0D0);
    out.f32(1.0f);
    out.text("orc");
    ASSERT_TRUE(out.ok());
    const std::vector<std::uint8_t> expected{0,    25,   0,    0,    0,            // envelope
                                             0x34, 0x12,                         // u16
                                             150,  0,    0xFF, 0xFF, 0x38, 0x7F, // 150, 65535, 32568
                                             0xFE, 0xFF,                         // -2
                                             0xD0, 0xC0, 0xB0, 0xA0,             // u32
                                             0,    0,    0x80, 0x3F,             // 1.0f
                                             'o',  'r',  'c',  0};
    EXPECT_EQ(bytesOf(out), expected);

    VLLogMessageReader in(out.data(), out.length());
    EXPECT_EQ(in.u16(), 0x1234);
    const MexPoint3d point = in.point();
    EXPECT_FLOAT_EQ(point.x(), 1.5f);
    EXPECT_FLOAT_EQ(point.y(), 655.35f);
    EXPECT_FLOAT_EQ(point.z(), -2.0f);
    EXPECT_EQ(in.i16(), -2);
    EXPECT_EQ(in.u32(), 0xA0B0C0D0u);
    EXPECT_FLOAT_EQ(in.f32(), 1.0f);
    EXPECT_EQ(in.text(), "orc");
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(MessageCodec, ATransformTravelsAsThirtyTwoBytesAndComesBackWithItsZAxisRebuilt)
{
    const MexTransform3d sent(MexEulerAngles(0.5f, 0.0f, 0.0f), MexPoint3d(12.34f, 56.78f, 3.0f));
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::OBJECT_DROPPED);
    out.u16(9);
    out.transform(sent);
    out.u16(77);
    // 5 of envelope, 2 for the first number, 32 for the transform and 2 for the last number. The
    // transform is three 16-bit coordinates, two zero bytes and six floats for two axes, which
    // leaves the third axis for the reader to rebuild.
    ASSERT_EQ(out.length(), 41u);
    EXPECT_EQ(out.data()[13], 0);
    EXPECT_EQ(out.data()[14], 0) << "the two bytes after the position are zero";

    VLLogMessageReader in(out.data(), out.length());
    EXPECT_EQ(in.u16(), 9);
    const MexTransform3d received = in.transform();
    EXPECT_EQ(in.u16(), 77);
    ASSERT_TRUE(in.ok());
    // Positions are exact to about a hundredth because of their encoding, while axes travel as
    // floats and are compared to 1e-6.
    EXPECT_NEAR(received.position().x(), 12.34f, 0.01f);
    EXPECT_NEAR(received.position().y(), 56.78f, 0.01f);
    EXPECT_NEAR(received.position().z(), 3.0f, 0.01f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(received.element(row, column), sent.element(row, column), 1e-6f) << row << column;
}

TEST(MessageCodec, AReaderFailsForGoodOnShortNonFiniteOrUnterminatedFields)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::FEAR_ADDED);
    out.f32(std::numeric_limits<float>::infinity());
    out.u16(5);
    {
        VLLogMessageReader in(out.data(), out.length());
        EXPECT_EQ(in.f32(), 0.0f);
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(in.u16(), 0) << "a failed reader gives zeros";
    }
    {
        VLLogMessageReader in(out.data(), out.length());
        // Skips the infinity: 5 of envelope and 4 of float put the u16 at offset 9, and the
        // message ends at 11.
        in.seek(9);
        EXPECT_EQ(in.u16(), 5);
        EXPECT_EQ(in.u8(), 0);
        EXPECT_FALSE(in.ok()) << "past the end";
    }
    {
        // Reuses the buffer, so the message written through out is gone from here on.
        VLLogMessageWriter nan(buffer, VLLogMessageType::WORLD_TIME);
        nan.f64(std::nan(""));
        VLLogMessageReader in(nan.data(), nan.length());
        in.f64();
        EXPECT_FALSE(in.ok());
    }
    // Text without its closing 0 byte: the reader has to stop at the given length and fail instead
    // of running past the array.
    const std::uint8_t unterminated[] = {0, 8, 0, 0, 0, 'a', 'b'};
    VLLogMessageReader text(unterminated, sizeof unterminated);
    EXPECT_EQ(text.text(), "");
    EXPECT_FALSE(text.ok());

    const std::uint8_t races[] = {0, 61, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0};
    VLLogMessageReader race(races, sizeof races);
    EXPECT_EQ(race.race(), 8);
    EXPECT_TRUE(race.ok());
    EXPECT_EQ(race.race(), 0);
    EXPECT_FALSE(race.ok()) << "races are 0 to 8";

    const std::uint8_t envelope[] = {0, 32, 0};
    EXPECT_FALSE(VLLogMessageReader(envelope, sizeof envelope).ok());
}

TEST(MessageCodec, AWriterThatRunsOutOfRoomFailsAndIsNotSent)
{
    // Room for the envelope and 3 bytes more: the first u16 ends at 7, the second would end at 9.
    std::uint8_t small[8];
    VLLogMessageWriter out(small, sizeof small, VLLogMessageType::MANA);
    out.u16(1);
    EXPECT_TRUE(out.ok());
    out.u16(2);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.length(), 7u) << "the field that did not fit is not written";

    VLLogMessageBuffer buffer;
    VLLogMessageWriter zero(buffer, VLLogMessageType::CREATE_FOOD);
    // The length is given because a plain literal would end at the 0 byte and leave just the
    // letter a.
    zero.text(std::string_view("a\0b", 3));
    EXPECT_FALSE(zero.ok()) << "a text with a 0 byte in it would arrive cut short";
}

TEST(MessageCodec, TheMinimumLengthsFollowTheLayouts)
{
    struct Case
    {
        std::uint32_t type;
        std::uint32_t length;
    };
    // Type 32 is 5 of envelope and 8 of double, 13; type 31 is 5 and its 18-byte header, 23,
    // without a record. 0 stands for a type with no layout, such as 35, 64 or 1000.
    for (const Case c : {Case{0, 53}, Case{2, 13}, Case{8, 40}, Case{11, 41}, Case{19, 26}, Case{21, 10},
                         Case{30, 39}, Case{31, 23}, Case{32, 13}, Case{35, 0}, Case{36, 71}, Case{39, 13},
                         Case{42, 15}, Case{43, 12}, Case{47, 41}, Case{51, 17}, Case{52, 22}, Case{53, 19},
                         Case{59, 121}, Case{62, 9}, Case{63, 11}, Case{64, 0}, Case{1000, 0}})
        EXPECT_EQ(vlLogMessageMinimumLength(c.type), c.length) << "type " << c.type;
    for (std::uint32_t type = 0; type < vlLogMessageTypeCount; ++type)
    {
        if (type == 35)
            continue;
        EXPECT_GE(vlLogMessageMinimumLength(type), 7u) << "every type but 35 has a payload: " << type;
    }
}

TEST_F(DemoClasses, ClassesTravelAsTheirPositionInTheGameDataAndUnknownOnesAreRefused)
{
    ASSERT_GE(vlLogClassCount(), 3u);
    const string goblin = vlLogClassName(2);
    EXPECT_EQ(VLLogMessageBroker::classNameIndex(goblin), 2);
    EXPECT_EQ(VLLogMessageBroker::className(2), goblin);
    // An unknown name gives 0 rather than an error, so the refusal has to come from the writer's
    // className, tested below.
    EXPECT_EQ(VLLogMessageBroker::classNameIndex("no_such_class"), 0);

    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::CREATE_MOBILE_ACTOR);
    out.u16(301);
    out.className(goblin);
    EXPECT_TRUE(out.ok());
    // Written as a plain u16, since className takes a name and no name has this position.
    out.u16(static_cast<std::uint16_t>(vlLogClassCount())); // one past the last class
    VLLogMessageReader in(out.data(), out.length());
    in.u16();
    EXPECT_EQ(in.className(), goblin);
    EXPECT_EQ(in.className(), "");
    EXPECT_FALSE(in.ok()) << "a position at or beyond the class count";

    // The count belongs to a shared instance and may not start at 0, so the check is against its
    // value before.
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    VLLogMessageWriter unknown(buffer, VLLogMessageType::CREATE_MOBILE_ACTOR);
    unknown.u16(301);
    unknown.className("no_such_class");
    EXPECT_FALSE(unknown.ok());
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
}
