/*
 * Writes and reads strings in three forms that build on one another. The raw functions handle the
 * length and the characters, the in-place operators put an object frame around them, and the
 * pointer operators put a pointer frame around the in-place form. Raw mode is on only between the
 * object's Pre and Post calls.
 */
#include "persistence/string.hpp"

#include <cstring>

namespace
{
// The class templates use one name for both forms of a class; a string has two, so neither may be
// replaced by the other.
const char* const IN_PLACE_NAME = "basic_string";
const char* const POINTER_NAME = "basic_stringchar";
// Longer strings occur in no file of the program; a greater length is damage.
constexpr std::uint32_t MAX_STRING_LENGTH = 0x1000000;
} // namespace

void perWriteRaw(PerOstream& out, const string& text)
{
    perWriteCount(out, static_cast<std::uint32_t>(text.size()));
    out.write(text.c_str(), static_cast<std::uint32_t>(text.size()));
}

void perReadRaw(PerIstream& in, string& text)
{
    // A character takes at least one byte, hence the 1. A refused length comes back as 0, which
    // leaves text empty.
    const std::uint32_t n = Persistence::instance().readCount(in, 1, MAX_STRING_LENGTH, "string length");
    string& buffer = in.scratchText();
    buffer.assign(n, '\0');
    if (n > 0)
        in.readBytes(buffer.data(), n);
    // Copies up to the first zero byte: a stored length of 5 holding "ab", a zero and "cd" gives
    // "ab". All five bytes were consumed, so the next field still starts at the right place.
    text.assign(buffer.c_str());
}

PerOstream& operator<<(PerOstream& out, const string& text)
{
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &text, IN_PLACE_NAME);
    persistence.setRawMode(out, true);
    perWriteRaw(out, text);
    persistence.setRawMode(out, false);
    persistence.writeObjectPost(out, &text, IN_PLACE_NAME);
    return out;
}

PerIstream& operator>>(PerIstream& in, string& text)
{
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &text, IN_PLACE_NAME, perTypeKey<string>());
    persistence.setRawMode(in, true);
    perReadRaw(in, text);
    persistence.setRawMode(in, false);
    persistence.readObjectPost(in, &text, IN_PLACE_NAME);
    return in;
}

PerOstream& operator<<(PerOstream& out, const string* pText)
{
    Persistence& persistence = Persistence::instance();
    if (!persistence.writePointerPre(out, pText, POINTER_NAME, pText, pText ? POINTER_NAME : nullptr))
        out << *pText;
    persistence.writePointerPost(out, pText, POINTER_NAME, pText);
    return out;
}

PerIstream& operator>>(PerIstream& in, string*& pText)
{
    Persistence& persistence = Persistence::instance();
    if (!persistence.readPointerPre(in, &pText, POINTER_NAME, perTypeKey<string>()))
    {
        string* pNew = new string;
        in >> *pNew;
    }
    persistence.readPointerPost(in, &pText, POINTER_NAME, perTypeKey<string>());
    return in;
}
