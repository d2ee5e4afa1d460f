// The byte format: golden bytes of the basic forms and of item boundaries.

#include "persistence/persistence.hpp"
#include "perfixture.hpp"

#include <gtest/gtest.h>

#include <limits>

using pertest::Bytes;
using pertest::hex;
using pertest::written;

namespace
{
// The first member lies at the address of the point itself, and ids go by address, so both get the
// same id in the golden bytes below.
struct Point
{
    static const char* perClassName() { return "Point"; }
    friend void perWrite(PerOstream& out, const Point& p) { out << p.x << p.y; }
    friend void perRead(PerIstream& in, Point& p) { in >> p.x >> p.y; }
    int x = 0;
    int y = 0;
};

// Starts from a value-initialised object, so a failed read of a number gives a defined result. The
// failure flag is optional; without it a caller sees the value alone.
template <class T>
T readBack(const Bytes& bytes, bool* pFailed = nullptr)
{
    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    T value{};
    in >> value;
    if (pFailed)
        *pFailed = in.failed();
    return value;
}
} // namespace

TEST(PersistenceFormat, unsignedIntInPlace)
{
    const Bytes bytes = written([](PerOstream& out) { out << 7u; });
    // Tag 0 for a value in place, then the id 0x64, which is 100, then the value; both numbers
    // take four bytes, lowest byte first.
    EXPECT_EQ(hex(bytes), "00 64 00 00 00 07 00 00 00");
    EXPECT_EQ(readBack<unsigned>(bytes), 7u);
}

TEST(PersistenceFormat, nullPointer)
{
    const Point* pNull = nullptr;
    const Bytes bytes = written([&](PerOstream& out) { out << pNull; });
    // Null has no tag of its own: it is a pointer given by id, tag 1, with the id 0 that no object
    // uses.
    EXPECT_EQ(hex(bytes), "01 00 00 00 00");

    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    // Any address other than null will do; it shows that reading sets the pointer to null instead
    // of leaving it alone. It is not dereferenced.
    Point* pRead = reinterpret_cast<Point*>(&source);
    in >> pRead;
    EXPECT_EQ(pRead, nullptr);
    EXPECT_FALSE(in.failed()) << in.errorText();
}

TEST(PersistenceFormat, fundamentalWidths)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* expected;
    };
    // The first five entries are read back by index below, so their order matters. The two long
    // cases fix the width in the file at four bytes even where long is wider in memory, and long
    // double is stored with the precision of a double.
    const Case cases[] = {
        {"double", written([](PerOstream& out) { out << 1.0; }), "00 64 00 00 00 00 00 00 00 00 00 f0 3f"},
        {"long double as a double", written([](PerOstream& out) { out << 1.0L; }),
         "00 64 00 00 00 00 00 00 00 00 00 f0 3f"},
        {"signed long in 4 bytes", written([](PerOstream& out) { out << -2L; }), "00 64 00 00 00 fe ff ff ff"},
        {"unsigned long in 4 bytes", written([](PerOstream& out) { out << 5UL; }), "00 64 00 00 00 05 00 00 00"},
        {"signed short", written([](PerOstream& out) { out << static_cast<short>(-1); }), "00 64 00 00 00 ff ff"},
        {"float", written([](PerOstream& out) { out << 1.0f; }), "00 64 00 00 00 00 00 80 3f"},
        {"bool in raw mode", written([](PerOstream& out) {
             // Raw mode drops the id but keeps the tag: 00 01 is tag 0 and the value true. It is
             // switched off again before the stream ends. perWriteRaw goes further and leaves out
             // the tag too, so 258, or 0x102, is just 02 01 00 00.
             Persistence::instance().setRawMode(out, true);
             out << true;
             Persistence::instance().setRawMode(out, false);
         }),
         "00 01"},
        {"raw unsigned int", written([](PerOstream& out) { perWriteRaw(out, 258u); }), "02 01 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(c.bytes), c.expected) << c.what;

    EXPECT_EQ(readBack<double>(cases[0].bytes), 1.0);
    EXPECT_EQ(readBack<long double>(cases[1].bytes), 1.0L);
    EXPECT_EQ(readBack<long>(cases[2].bytes), -2L);
    EXPECT_EQ(readBack<unsigned long>(cases[3].bytes), 5UL);
    EXPECT_EQ(readBack<short>(cases[4].bytes), -1);
}

TEST(PersistenceFormat, eachTopLevelItemStartsItsIdsAt100)
{
    const Point a{1, 2};
    const Bytes bytes = written([&](PerOstream& out) { out << a << a; });
    // The point and its first member share id 100; the second member takes 101.
    const char* item = "00 64 00 00 00 00 64 00 00 00 01 00 00 00 00 65 00 00 00 02 00 00 00";
    // The same bytes twice: the second item does not refer back to the first, although both are
    // the same object, because known ids are forgotten between items.
    EXPECT_EQ(hex(bytes), std::string(item) + " " + item);

    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    Point first;
    Point second;
    in >> first >> second;
    EXPECT_FALSE(in.failed()) << in.errorText();
    EXPECT_EQ(second.x, 1);
    EXPECT_EQ(second.y, 2);
}

TEST(PersistenceFormat, pointerToObjectOfDeclaredClass)
{
    const Point p{3, 4};
    const Point* pPoint = &p;
    const Bytes bytes = written([&](PerOstream& out) { out << pPoint; });
    // The pointer's tag 3, the whole point in place, and the point's id 100 once more to close the
    // pointer.
    EXPECT_EQ(hex(bytes), "03 00 64 00 00 00 00 64 00 00 00 03 00 00 00 00 65 00 00 00 04 00 00 00 64 00 00 00");

    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    Point* pRead = nullptr;
    in >> pRead;
    ASSERT_NE(pRead, nullptr) << in.errorText();
    EXPECT_EQ(pRead->x, 3);
    EXPECT_EQ(pRead->y, 4);
    // Reading through a pointer creates the object with new, and the caller owns it.
    delete pRead;
}

TEST(PersistenceFormat, pointerToFundamental)
{
    const int value = 9;
    const int* pValue = &value;
    const Bytes bytes = written([&](PerOstream& out) { out << pValue; });
    // A number behind a pointer is framed as a class object is: tag 3, the value with its own tag
    // and id, then the closing id.
    EXPECT_EQ(hex(bytes), "03 00 64 00 00 00 09 00 00 00 64 00 00 00");
    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    int* pRead = nullptr;
    in >> pRead;
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(*pRead, 9);
    delete pRead;
}

TEST(PersistenceFormat, stringInPlaceAndInRawMode)
{
    const string abc("abc");
    EXPECT_EQ(hex(written([&](PerOstream& out) { out << abc; })), "00 64 00 00 00 03 00 00 00 61 62 63");
    // Raw mode again removes the four id bytes; tag, length and characters stay.
    EXPECT_EQ(hex(written([&](PerOstream& out) {
                  Persistence::instance().setRawMode(out, true);
                  out << abc;
                  Persistence::instance().setRawMode(out, false);
              })),
              "00 03 00 00 00 61 62 63");
}

TEST(PersistenceFormat, pointerToString)
{
    const string abc("abc");
    const string* pText = &abc;
    const Bytes bytes = written([&](PerOstream& out) { out << pText; });
    // The length is 3 and no terminating zero is stored, so the closing id follows the last
    // character directly.
    EXPECT_EQ(hex(bytes), "03 00 64 00 00 00 03 00 00 00 61 62 63 64 00 00 00");

    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    string* pRead = nullptr;
    in >> pRead;
    ASSERT_NE(pRead, nullptr) << in.errorText();
    EXPECT_EQ(*pRead, "abc");
    delete pRead;
}

TEST(PersistenceFormat, stringWithZeroByteReadsBackCutBeforeIt)
{
    // The explicit length of 5 is needed, since a plain literal would end at the zero byte inside
    // it.
    const string text(std::string_view("ab\0cd", 5));
    const Bytes bytes = written([&](PerOstream& out) { out << text; });
    EXPECT_EQ(hex(bytes), "00 64 00 00 00 05 00 00 00 61 62 00 63 64");
    // Starts as true, so the check below passes only if readBack really reports success.
    bool failed = true;
    // All five bytes are in the file and all five are consumed, so the cut is not a failure; the
    // string just ends before the zero.
    EXPECT_EQ(readBack<string>(bytes, &failed), "ab");
    EXPECT_FALSE(failed);
}
