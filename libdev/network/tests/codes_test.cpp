// Network codes, protocols, NetString on the wire, GUID text and the message dump.

#include "network/error.hpp"
#include "network/guid.hpp"
#include "network/messagedump.hpp"
#include "network/string.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace
{
template<typename T>
std::string printed(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

TEST(NetCodes, ErrorsAndProtocolsPrintTheirNamesOrTheUnknownText)
{
    EXPECT_EQ(printed(NetError::OK), "OK");
    EXPECT_EQ(printed(NetError::VERY_LARGE_MESSAGE), "VERY_LARGE_MESSAGE");
    EXPECT_EQ(printed(NetError::SEND_FAILED), "SEND_FAILED");
    // Neither 18 nor -1 has a name here: the text then carries the number, sign included, and ends
    // in a line break.
    EXPECT_EQ(printed(static_cast<NetError>(18)), "Unknown network error code 18\n");
    EXPECT_EQ(printed(static_cast<NetError>(-1)), "Unknown network error code -1\n");
    EXPECT_EQ(printed(NetProtocol::TCPIP), "TCPIP");
    EXPECT_EQ(printed(NetProtocol::OTHER), "OTHER");
    EXPECT_EQ(printed(static_cast<NetProtocol>(6)), "Unknown Protocol 6\n");
    EXPECT_EQ(netProtocolName(NetProtocol::TCPIP), "TCPIP");
    // For an unknown protocol the name function answers the empty text, where the stream operator
    // prints a message.
    EXPECT_EQ(netProtocolName(static_cast<NetProtocol>(6)), "");
}

TEST(NetStringTest, WritesItsCharactersAndOneZeroAndReadsThemBack)
{
    const NetString name("wizzy");
    std::uint8_t buffer[32];
    // The filler shows a write that runs too far: five characters and the 0 take indexes 3 to 8,
    // so index 9 must still hold 0xEE.
    std::memset(buffer, 0xEE, sizeof buffer);
    const std::size_t p = 3;
    ASSERT_EQ(name.write(buffer, sizeof buffer, p), p + 6);
    EXPECT_EQ(std::memcmp(buffer + p, "wizzy\0", 6), 0);
    EXPECT_EQ(buffer[p + 6], 0xEE);

    NetString back;
    // The message is given as 9 bytes long, so the closing 0 at index 8 is the last byte that read
    // may look at.
    EXPECT_EQ(back.read(buffer, p + 6, p), p + 6);
    EXPECT_EQ(std::string(back), "wizzy");
    EXPECT_EQ(back.length(), 5u);
    EXPECT_EQ(name.write(buffer, p + 5, p), p) << "does not fit: nothing written";
}

TEST(NetStringTest, ReadingIsBoundedByTheMessage)
{
    // With no 0 in the array, a search past the given length would leave it, so read has to stop
    // at 3.
    const std::uint8_t unterminated[] = {'a', 'b', 'c'};
    NetString text("kept");
    EXPECT_EQ(text.read(unterminated, sizeof unterminated, 0), 0u);
    EXPECT_EQ(std::string(text), "kept");
    EXPECT_EQ(text.read(unterminated, sizeof unterminated, 3), 3u) << "at the end";
    EXPECT_EQ(text.read(unterminated, sizeof unterminated, 9), 9u) << "past the end";
    // A 0 at the start is a valid empty text: one byte is taken, "kept" is replaced and the 'x'
    // stays unread.
    const std::uint8_t empty[] = {0, 'x'};
    EXPECT_EQ(text.read(empty, sizeof empty, 0), 1u);
    EXPECT_EQ(text.length(), 0u);
}

TEST(NetStringTest, CopiesAssignmentAndDebugPrint)
{
    NetString a("abc");
    NetString b(a);
    b = b;
    EXPECT_EQ(std::string(b), "abc");
    EXPECT_EQ(printed(b), "NetString: length 3 data:abc:");
    EXPECT_EQ(printed(NetString(std::string())), "NetString: length 0 data:[Null Buffer]:");
    EXPECT_EQ(printed(NetString()), "NetString: length 0 data:[Null Buffer]:");
    NetString none;
    // Assigning a text without a buffer has to drop the old buffer too, not just set the length to
    // 0.
    a = none;
    EXPECT_EQ(printed(a), "NetString: length 0 data:[Null Buffer]:");
}

TEST(NetGuidText, ReadsTheThirtySixCharacterFormAndPrintsEachByteWithoutPadding)
{
    NetGuid guid;
    ASSERT_TRUE(netReadGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", &guid));
    // The first three groups become numbers, while the last two fill data4 in written order: 8796
    // gives 0x87, then 0x96.
    EXPECT_EQ(guid.data1, 0x0F1E2D3Cu);
    EXPECT_EQ(guid.data2, 0x4B5A);
    EXPECT_EQ(guid.data3, 0x6978);
    const std::uint8_t bytes[8] = {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};
    EXPECT_EQ(std::memcmp(guid.data4, bytes, 8), 0);
    NetGuid upper;
    ASSERT_TRUE(netReadGuid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", &upper));
    EXPECT_EQ(upper, guid);

    // A refused text must leave the output as it was. The cases are braces, a digit short, empty,
    // a digit too many, a plus for a dash, a letter past f and a space inside a group.
    const NetGuid before = guid;
    for (const char* bad : {"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", "",
                            "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f00", "0f1e2d3c-4b5a-6978-8796+a5b4c3d2e1f0",
                            "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1g0", "0f1e2d3c-4b5a-69 8-8796-a5b4c3d2e1f0"})
    {
        EXPECT_FALSE(netReadGuid(bad, &guid)) << bad;
        EXPECT_EQ(guid, before) << bad;
    }

    // The printed form has braces and no dash inside data4, so netReadGuid does not take it back.
    EXPECT_EQ(netGuidText(guid), "{0F1E2D3C-4B5A-6978-8796A5B4C3D2E1F0}");
    NetGuid small;
    // A byte of data4 below 0x10 prints as one digit, so these eight bytes give 000A0000, not
    // sixteen digits.
    small.data4[3] = 0x0A;
    EXPECT_EQ(netGuidText(small), "{00000000-0000-0000-000A0000}");
}

TEST(NetMessageDump, EachByteWithIndexValueAndCharacter)
{
    // Values print in decimal; 0xFF and the space both show as a question mark.
    const std::uint8_t bytes[] = {'A', 0xFF, '7', ' '};
    std::ostringstream out;
    netDumpMessage(out, bytes, sizeof bytes);
    EXPECT_EQ(out.str(), "0:65 A 1:255 ? 2:55 7 3:32 ? \n");
}
