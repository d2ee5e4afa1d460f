#pragma once
// Writing and reading the fields of logic messages. Every field is little-endian and unaligned;
// points travel as MexCompressedPoint3d (6 bytes, clamped to its range), transforms as
// MexCompressedTransform3d (32 bytes), texts as NetString (the characters and one 0 byte), creature
// and object classes as their u16 position in the game data's class list.
//
// Both sides fail softly: a field that does not fit, or a read beyond the message, an infinite or
// NaN float, an unknown class, a race outside 0 to 8 or a text without its 0 byte within the
// message, fails the writer or reader for good and leaves the outputs zero. A sender sends nothing
// from a failed writer; a receiver drops a message whose reader failed (VLLogReceivedMessage::drop).

#include "game/logic/services/messagetypes.hpp"

#include "containers/string.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class MexPoint3d;
class MexTransform3d;

// A message's room: the network layer carries at most 2,048 bytes.
using VLLogMessageBuffer = std::array<std::uint8_t, vlLogMaximumMessageLength>;

class VLLogMessageWriter
{
public:
    // Writes the envelope of the type at the start of the buffer.
    VLLogMessageWriter(VLLogMessageBuffer& buffer, VLLogMessageType type);
    VLLogMessageWriter(std::uint8_t* pBuffer, std::size_t capacity, VLLogMessageType type);

    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void i8(std::int8_t value);
    void i16(std::int16_t value);
    void i32(std::int32_t value);
    void f32(float value);
    void f64(double value);
    void point(const MexPoint3d& point);
    void transform(const MexTransform3d& transform);
    void text(std::string_view text);
    void bytes(const void* pBytes, std::size_t count);
    // A class the game data do not hold fails the writer with a user warning naming it.
    void className(std::string_view name);

    bool ok() const { return ok_; }
    // Fails the writer, for checks of the sender's own (a value its field cannot carry).
    void fail() { ok_ = false; }
    const std::uint8_t* data() const { return pBuffer_; }
    // The bytes written, the envelope included.
    std::uint32_t length() const { return static_cast<std::uint32_t>(position_); }

private:
    std::uint8_t* room(std::size_t count);

    std::uint8_t* pBuffer_;
    std::size_t capacity_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

class VLLogMessageReader
{
public:
    // Reads the message's fields from the payload (offset 5) on; the bytes stay the caller's.
    VLLogMessageReader(const std::uint8_t* pMessage, std::size_t length);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int8_t i8();
    std::int16_t i16();
    std::int32_t i32();
    float f32();
    double f64();
    MexPoint3d point();
    MexTransform3d transform();
    // Up to the text's 0 byte, which must lie within the message.
    string text();
    void bytes(void* pBytes, std::size_t count);
    // A u32 race number, 0 to 8.
    std::int32_t race();
    // A u16 class position, which must be below the game data's class count; the class's name.
    string className();

    // Moves to an offset from the start of the message (at most its length).
    void seek(std::size_t offset);
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return length_ - position_; }
    bool ok() const { return ok_; }
    // Fails the reader, for checks of the receiver's own (a value out of its range).
    void fail() { ok_ = false; }

private:
    const std::uint8_t* take(std::size_t count);

    const std::uint8_t* pMessage_;
    std::size_t length_;
    std::size_t position_ = vlLogEnvelopeLength;
    bool ok_ = true;
};

// The game data's class list, as the messages index it (VLPhysDataParser::registeredClasses): the
// first position whose name equals the name, when it is below 65,536.
bool vlLogFindClassIndex(std::string_view name, std::uint16_t& index);
std::size_t vlLogClassCount();
// The name at a position below the class count.
const string& vlLogClassName(std::size_t index);
