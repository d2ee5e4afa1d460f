/*
 * Checks the bytes a property writes to a persistence stream and that reading them restores the
 * value. One helper writes a property to a string and another reads it back. A third builds the
 * expected bytes by calling the persistence layer's frame functions around the bare value, so the
 * format is compared without relying on the property's own operator.
 */
#include "utility/property.hpp"

#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "render/colour.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
enum class Mode
{
    WRAP = 1,
    CLAMP = 3
};

template <class T>
std::string written(const UtlProperty<T>& property)
{
    std::ostringstream bytes;
    {
        // The inner block destroys the writer before the string is taken, so anything it does on
        // destruction is included.
        PerOstream out(bytes);
        out << property;
    }
    return bytes.str();
}

template <class T>
UtlProperty<T> readBack(const std::string& bytes)
{
    std::istringstream source(bytes);
    PerIstream in(source);
    UtlProperty<T> property;
    in >> property;
    // A function that returns a value cannot use the ASSERT macros, so a failed read is recorded
    // and the property is still returned.
    EXPECT_FALSE(in.failed()) << in.errorText();
    return property;
}

// The property's frame around what the value alone writes.
template <class T>
std::string framedByHand(const T& value)
{
    std::ostringstream bytes;
    {
        PerOstream out(bytes);
        Persistence& persistence = Persistence::instance();
        const UtlProperty<T> frame(value);
        persistence.writeObjectPre(out, &frame, "UtlProperty");
        // Chosen at compile time, so no stream operator is needed for the enumeration itself.
        if constexpr (std::is_enum_v<T>)
        {
            const std::int32_t raw = static_cast<std::int32_t>(value);
            persistence.writeRaw(out, &raw, 4);
        }
        else
            out << frame.value();
        persistence.writeObjectPost(out, &frame, "UtlProperty");
    }
    return bytes.str();
}
} // namespace

TEST(UtlProperty, WritesTheValueInsideItsOwnFrame)
{
    EXPECT_EQ(written(UtlProperty<bool>(true)), framedByHand(true));
    EXPECT_EQ(written(UtlProperty<unsigned long>(24)), framedByHand(24ul));
    EXPECT_EQ(written(UtlProperty<RenColour>(RenColour(0.25f, 0.5f, 1, 1))), framedByHand(RenColour(0.25f, 0.5f, 1, 1)));
    // An enumeration is its 4 raw bytes.
    const std::string enumBytes = written(UtlProperty<Mode>(Mode::CLAMP));
    EXPECT_EQ(enumBytes, framedByHand(Mode::CLAMP));
    // The length is given because the text holds zero bytes; without it the string would end after
    // the 3.
    EXPECT_NE(enumBytes.find(std::string("\x03\x00\x00\x00", 4)), std::string::npos);
    // An "unsigned long" is 4 bytes on the wire whatever the machine's width.
    EXPECT_EQ(written(UtlProperty<unsigned long>(1)).size(), written(UtlProperty<unsigned int>(1)).size());
}

TEST(UtlProperty, ReadsBackWhatItWrote)
{
    EXPECT_TRUE(readBack<bool>(written(UtlProperty<bool>(true))).value());
    // The top bit of the 32 is set, so a sign extension into a wider unsigned long would show up.
    EXPECT_EQ(readBack<unsigned long>(written(UtlProperty<unsigned long>(0xDEADBEEF))).value(), 0xDEADBEEFul);
    EXPECT_EQ(readBack<Mode>(written(UtlProperty<Mode>(Mode::CLAMP))).value(), Mode::CLAMP);
    const MexVec3 v = readBack<MexVec3>(written(UtlProperty<MexVec3>(MexVec3(1, -2, 3.5f)))).value();
    EXPECT_EQ(v.x(), 1);
    EXPECT_EQ(v.y(), -2);
    EXPECT_EQ(v.z(), 3.5f);
    const RenColour c =
        readBack<RenColour>(written(UtlProperty<RenColour>(RenColour(0.1f, 0.2f, 0.3f, 0.4f)))).value();
    // Exact equality is meant: 0.1 has no exact binary form, but its stored float must return
    // unchanged.
    EXPECT_EQ(c.r(), 0.1f);
    EXPECT_EQ(c.g(), 0.2f);
    EXPECT_EQ(c.b(), 0.3f);
    EXPECT_EQ(c.alpha(), 0.4f);
}
