/*
 * Packs typed values one after another into a message buffer and unpacks them again in the same
 * order. On the writing side each field claims its bytes through room, except texts, which
 * NetString places; on the reading side take plays the same part for bytes, which the numeric and
 * compressed fields go through. Position and failure flag are the state the fields of one message
 * share, so reads must follow the order of the writes. No field carries a tag or length that would
 * reveal a mismatch. Classes are turned into list positions and back through VLPhysDataParser, so
 * both computers need the same class order.
 */
#include "game/logic/services/messagecodec.hpp"

#include "game/data/dataparser.hpp"

#include "base/usererror.hpp"
#include "maths/compressedpoint3d.hpp"
#include "maths/compressedtransform3d.hpp"
#include "maths/transform3d.hpp"
#include "network/string.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ostream>

// Fields are copied as they lie in memory: the wire is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace
{
// Race numbers run from 0 to 8, so this is the first value that race refuses.
constexpr int raceCount = 9;
} // namespace

VLLogMessageWriter::VLLogMessageWriter(VLLogMessageBuffer& buffer, VLLogMessageType type)
    : VLLogMessageWriter(buffer.data(), buffer.size(), type)
{
}

VLLogMessageWriter::VLLogMessageWriter(std::uint8_t* pBuffer, std::size_t capacity, VLLogMessageType type)
    : pBuffer_(pBuffer), capacity_(capacity)
{
    // These two writes make up the 5-byte envelope, so the payload starts at offset 5. With a
    // capacity below 5 the writer has already failed when the constructor returns.
    u8(0);
    u32(static_cast<std::uint32_t>(type));
}

std::uint8_t* VLLogMessageWriter::room(std::size_t count)
{
    // Comparing the space left, rather than position_ + count, cannot wrap for a huge count as
    // long as position_ stays within capacity_. With 2,048 bytes and position_ at 2,046, a u32
    // finds 2 bytes left, needs 4 and fails without writing any of them.
    if (!ok_ || capacity_ - position_ < count)
    {
        ok_ = false;
        return nullptr;
    }
    std::uint8_t* pAt = pBuffer_ + position_;
    position_ += count;
    return pAt;
}

void VLLogMessageWriter::bytes(const void* pBytes, std::size_t count)
{
    // An empty block succeeds without reaching memcpy, so pBytes may be null when count is 0.
    if (std::uint8_t* pAt = room(count); pAt && count > 0)
        std::memcpy(pAt, pBytes, count);
}

void VLLogMessageWriter::u8(std::uint8_t value) { bytes(&value, sizeof value); }
void VLLogMessageWriter::u16(std::uint16_t value) { bytes(&value, sizeof value); }
void VLLogMessageWriter::u32(std::uint32_t value) { bytes(&value, sizeof value); }
void VLLogMessageWriter::i8(std::int8_t value) { bytes(&value, sizeof value); }
void VLLogMessageWriter::i16(std::int16_t value) { bytes(&value, sizeof value); }
void VLLogMessageWriter::i32(std::int32_t value) { bytes(&value, sizeof value); }
void VLLogMessageWriter::f32(float value) { bytes(&value, sizeof value); }
void VLLogMessageWriter::f64(double value) { bytes(&value, sizeof value); }

void VLLogMessageWriter::point(const MexPoint3d& point)
{
    const MexCompressedPoint3d compressed(point);
    bytes(&compressed, sizeof compressed);
}

void VLLogMessageWriter::transform(const MexTransform3d& transform)
{
    const MexCompressedTransform3d compressed(transform);
    // The object is copied whole, so any change to its size would shift every field behind it on
    // the wire.
    static_assert(sizeof compressed == 32);
    bytes(&compressed, sizeof compressed);
}

void VLLogMessageWriter::text(std::string_view text)
{
    if (!ok_ || text.find('\0') != std::string_view::npos)
    {
        ok_ = false; // the receiver would take the text only up to the first 0 byte
        return;
    }
    // Even an empty text takes its 0 byte, so a position that has not moved can only mean that the
    // text did not fit. "abc" written at 5 ends at 9.
    const std::size_t end = NetString(std::string(text)).write(pBuffer_, capacity_, position_);
    if (end == position_)
        ok_ = false;
    position_ = end;
}

void VLLogMessageWriter::className(std::string_view name)
{
    std::uint16_t index = 0;
    if (!vlLogFindClassIndex(name, index))
    {
        ok_ = false;
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The class \"" << name << "\" is not in the game data; the message is not sent" << std::endl;
        return;
    }
    u16(index);
}

VLLogMessageReader::VLLogMessageReader(const std::uint8_t* pMessage, std::size_t length)
    : pMessage_(pMessage), length_(length)
{
    // The reader starts at offset 5, so a shorter message would make length_ - position_ wrap to a
    // huge number. Moving position_ to length_ makes remaining() 0 instead.
    if (!pMessage_ || length_ < vlLogEnvelopeLength)
    {
        ok_ = false;
        position_ = length_;
    }
}

const std::uint8_t* VLLogMessageReader::take(std::size_t count)
{
    if (!ok_ || length_ - position_ < count)
    {
        ok_ = false;
        return nullptr;
    }
    const std::uint8_t* pAt = pMessage_ + position_;
    position_ += count;
    return pAt;
}

// A failed read fills the whole output with zeros and consumes nothing. A receiver can therefore
// read all its fields in a row and test ok() once at the end.
void VLLogMessageReader::bytes(void* pBytes, std::size_t count)
{
    if (const std::uint8_t* pAt = take(count))
        std::memcpy(pBytes, pAt, count);
    else
        std::memset(pBytes, 0, count);
}

namespace
{
// Copying into a local value lets a field start at any offset, since the packed payload gives no
// alignment.
template <typename T>
T readValue(VLLogMessageReader& reader)
{
    T value{};
    reader.bytes(&value, sizeof value);
    return value;
}
} // namespace

// Each call moves the position, so read fields in separate statements: C++ does not fix the order
// in which function arguments are evaluated.
std::uint8_t VLLogMessageReader::u8() { return readValue<std::uint8_t>(*this); }
std::uint16_t VLLogMessageReader::u16() { return readValue<std::uint16_t>(*this); }
std::uint32_t VLLogMessageReader::u32() { return readValue<std::uint32_t>(*this); }
std::int8_t VLLogMessageReader::i8() { return readValue<std::int8_t>(*this); }
std::int16_t VLLogMessageReader::i16() { return readValue<std::int16_t>(*this); }
std::int32_t VLLogMessageReader::i32() { return readValue<std::int32_t>(*this); }

float VLLogMessageReader::f32()
{
    const float value = readValue<float>(*this);
    if (std::isfinite(value))
        return value;
    // The field's bytes stay consumed, but ok_ is now false, so every later read yields zeros too.
    ok_ = false;
    return 0.0f;
}

double VLLogMessageReader::f64()
{
    const double value = readValue<double>(*this);
    if (std::isfinite(value))
        return value;
    ok_ = false;
    return 0.0;
}

MexPoint3d VLLogMessageReader::point()
{
    MexCompressedPoint3d compressed;
    bytes(&compressed, sizeof compressed);
    return compressed.point();
}

MexTransform3d VLLogMessageReader::transform()
{
    MexCompressedTransform3d compressed;
    bytes(&compressed, sizeof compressed);
    const MexVec3 x = compressed.xAxis();
    const MexVec3 y = compressed.yAxis();
    // The axes are tested before a MexTransform3d is built from them. After a failed read they
    // come from zeroed bytes, and the false ok_ selects the default transform below.
    for (const float value : {x.x(), x.y(), x.z(), y.x(), y.y(), y.z()})
        if (!std::isfinite(value))
            ok_ = false;
    return ok_ ? MexTransform3d(compressed) : MexTransform3d();
}

string VLLogMessageReader::text()
{
    NetString text;
    // A reader that has already failed takes its own position as the end, which leads into the
    // same failure branch as a text without its 0 byte.
    const std::size_t end = ok_ ? text.read(pMessage_, length_, position_) : position_;
    if (end == position_)
    {
        ok_ = false;
        return string();
    }
    position_ = end;
    return string(std::string(text));
}

std::int32_t VLLogMessageReader::race()
{
    const std::uint32_t value = u32();
    // The comparison is unsigned, so a sender's -1 arrives as 4,294,967,295 and is refused like 9.
    // The 0 returned on failure is also a valid race; only ok() tells them apart.
    if (value < raceCount)
        return static_cast<std::int32_t>(value);
    ok_ = false;
    return 0;
}

string VLLogMessageReader::className()
{
    const std::uint16_t index = u16();
    // ok_ must be tested as well, because a failed u16 yields 0, which would otherwise pass as the
    // first class.
    if (ok_ && index < vlLogClassCount())
        return vlLogClassName(index);
    ok_ = false;
    return string();
}

// Seeking to length_ itself is allowed and leaves nothing to read. A refused offset keeps the
// position, and a successful seek does not revive a failed reader.
void VLLogMessageReader::seek(std::size_t offset)
{
    if (offset > length_)
        ok_ = false;
    else
        position_ = offset;
}

bool vlLogFindClassIndex(std::string_view name, std::uint16_t& index)
{
    const auto& classes = VLPhysDataParser::instance().registeredClasses();
    // The cap keeps the largest index at 65,535, so the cast to 16 bits below loses nothing. When
    // no name matches, index keeps the caller's value.
    const std::size_t count = std::min<std::size_t>(classes.size(), 65536);
    for (std::size_t i = 0; i < count; ++i)
        if (classes[i].second == name)
        {
            index = static_cast<std::uint16_t>(i);
            return true;
        }
    return false;
}

std::size_t vlLogClassCount()
{
    return VLPhysDataParser::instance().registeredClasses().size();
}

// The index is not checked here; className compares it with vlLogClassCount before calling.
const string& vlLogClassName(std::size_t index)
{
    return VLPhysDataParser::instance().registeredClasses()[index].second;
}
