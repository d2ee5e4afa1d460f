// Pooled strings, bounded ids and mapped strings.

#include "utility/boundedidgenerator.hpp"
#include "utility/boundedidvoidpmap.hpp"
#include "utility/mappedstring.hpp"
#include "utility/stringset.hpp"

#include <gtest/gtest.h>

#include <sstream>

// Checks string pooling, id allocation, the id-to-pointer map, marker replacement and
// number-to-text conversion through their public calls. Each test builds its own objects, so no
// state passes from one test to another. Inside a test the order of calls matters: ids handed out
// earlier decide which id comes next, and the first pooled string is the reference for later
// lookups.
TEST(UtlStringSet, eachTextIsPooledOnce)
{
    UtlStringSet set;
    const UtlPooledString a = set.insert("goblin");
    const UtlPooledString b = set.insert(string("goblin"));
    EXPECT_EQ(a, b);
    // Equal addresses show that both inserts lead to one stored text, not to two equal copies.
    EXPECT_EQ(a.address(), b.address());
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(a.text(), "goblin");

    const UtlPooledString empty = set.insert("");
    // The empty text equals a default-constructed pooled string and is not counted, so the size
    // stays 1.
    EXPECT_EQ(empty, UtlPooledString());
    EXPECT_EQ(empty, set.emptyString());
    EXPECT_EQ(set.size(), 1u);

    UtlPooledString found;
    EXPECT_TRUE(set.find("goblin", found));
    EXPECT_EQ(found, a);
    // Starts as a, so a failed find can be seen to leave it alone, while finding "" overwrites it.
    UtlPooledString untouched = a;
    EXPECT_FALSE(set.find("wolf", untouched));
    EXPECT_EQ(untouched, a);
    EXPECT_TRUE(set.find("", untouched));
    EXPECT_EQ(untouched, UtlPooledString());
    EXPECT_EQ(set.size(), 1u);

    std::ostringstream print;
    print << a;
    EXPECT_EQ(print.str(), "goblin");
}

TEST(UtlBoundedIdGenerator, idsGoRoundTheWholeTableSkippingThoseInUse)
{
    // The bound is exclusive and 0 means "no id", so this table hands out 1 to 4899.
    UtlBoundedIdGenerator ids(4900);
    EXPECT_EQ(ids.nextId(), 1u);
    EXPECT_EQ(ids.nextId(), 2u);
    EXPECT_EQ(ids.nextId(), 3u);
    // Freeing 2 does not pull the search back: it goes on from the last id, 3, and gives 4 next.
    ids.freeId(2);
    for (std::uint32_t expected = 4; expected <= 4899; ++expected)
        ASSERT_EQ(ids.nextId(), expected);
    // Wraps to 1, which is in use, and finds the freed 2.
    EXPECT_EQ(ids.nextId(), 2u);
    // The table is full now: the answer is "no id" and the search ends.
    EXPECT_EQ(ids.nextId(), 0u);
    EXPECT_EQ(ids.nextIdInRange(2900, 4900), 0u);
}

TEST(UtlBoundedIdGenerator, rangesShareTheLastIdGiven)
{
    UtlBoundedIdGenerator ids(4900);
    // The low end is passed over at first: the scan begins after it, gives 2901, and reaches 2900
    // only after wrapping at 4899.
    EXPECT_EQ(ids.nextIdInRange(2900, 4900), 2901u);
    for (std::uint32_t expected = 2902; expected <= 4899; ++expected)
        ASSERT_EQ(ids.nextIdInRange(2900, 4900), expected);
    EXPECT_EQ(ids.nextIdInRange(2900, 4900), 2900u);

    UtlBoundedIdGenerator band(4900);
    ASSERT_EQ(band.nextIdInRange(2999, 3001), 3000u);
    // The last id given is 3,000 or above: the scan wraps to the low end at once.
    EXPECT_EQ(band.nextIdInRange(301, 601), 301u);
}

TEST(UtlBoundedIdGenerator, idsBeyondTheBoundAreIgnored)
{
    UtlBoundedIdGenerator ids(10);
    // Id 10 equals the bound, so it is already outside the table and marking it has no effect.
    ids.markUsed(10);
    ids.markUsed(0xFFFFFFFF);
    ids.freeId(0);
    EXPECT_FALSE(ids.isUsed(10));
    // Id 0 counts as used even after freeId(0), which keeps it from being handed out.
    EXPECT_TRUE(ids.isUsed(0));
    // A range reaching beyond the bound is cut at the bound.
    EXPECT_EQ(ids.nextIdInRange(5, 1000), 6u);
    // A range whose low end lies above its high end holds no id, so the answer is 0.
    EXPECT_EQ(ids.nextIdInRange(7, 3), 0u);

    UtlBoundedIdVoidPMap map(10);
    int object = 0;
    map.set(4, &object);
    map.set(12, &object);
    EXPECT_EQ(map[4], &object);
    EXPECT_EQ(map[12], nullptr);
    map.clear(4);
    EXPECT_EQ(map[4], nullptr);
}

namespace
{
// Inherits the constructors, so a test can build one from a text alone, with one string, or with a
// list of arguments.
class Text : public UtlMappedString
{
public:
    using UtlMappedString::UtlMappedString;
};

// Puts the digits between two escape characters: marker("2") stands for the second argument.
string marker(const char* digits)
{
    return string("\x1b") + digits + "\x1b";
}
} // namespace

TEST(UtlMappedString, markersAreReplacedByTheirArguments)
{
    struct Case
    {
        string text;
        ctl_vector<string> arguments;
        string expected;
    };
    auto args = [](std::initializer_list<string> list) {
        ctl_vector<string> v;
        for (const string& a : list)
            v.push_back(a);
        return v;
    };
    // A number beyond the list becomes empty text, while marker 0 and an unclosed escape stay as
    // they are. Replaced text is scanned again: marker 1 gives "<", marker 2, ">", which becomes
    // "<b>" before the second marker adds "b".
    const Case cases[] = {
        {"gold " + marker("1") + " coins", args({"12"}), "gold 12 coins"},
        {"gold " + marker("2") + " coins", args({"12"}), "gold  coins"},
        {string("a \x1b b"), args({"12"}), string("a \x1b b")},
        {marker("10"), args({"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}), "ten"},
        {marker("0"), args({"x"}), marker("0")},
        {string("\x1b") + "1", args({"x"}), string("\x1b") + "1"},
        {marker("1") + marker("2"), args({"<" + marker("2") + ">", "b"}), "<b>b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.text, c.arguments).text(), c.expected) << c.text;
    EXPECT_EQ(Text(string("x") + marker("1"), string("y")).text(), "xy");
    // Without any arguments the marker stays, unlike a number beyond a given list.
    EXPECT_EQ(Text(marker("1")).text(), marker("1"));
}

TEST(UtlMappedString, anArgumentLeadingBackToItsOwnMarkerEnds)
{
    ctl_vector<string> arguments;
    // Each replacement adds "ab" and brings the marker back, so the text grows by two characters a
    // time until the replacement limit; the last marker is then dropped.
    arguments.push_back("ab" + marker("1"));
    const Text text(marker("1"), arguments);
    EXPECT_LE(text.text().size(), UtlMappedString::MAX_LENGTH);
    EXPECT_EQ(text.text().find('\x1b'), string::npos);
    EXPECT_EQ(text.text().size(), 2 * UtlMappedString::MAX_REPLACEMENTS);

    // An argument that doubles the markers stays bounded too.
    ctl_vector<string> doubling;
    doubling.push_back(marker("1") + marker("1"));
    EXPECT_LE(Text(marker("1"), doubling).text().size(), UtlMappedString::MAX_LENGTH);
}

TEST(UtlMappedString, numbersAsText)
{
    EXPECT_EQ(utlIntToString(-42), "-42");
    EXPECT_EQ(utlLongToString(-7L), "-7");
    EXPECT_EQ(utlUnsignedLongToString(4000000000UL), "4000000000");
    EXPECT_EQ(utlFloatToString(0.5f), "0.500000");
    EXPECT_EQ(utlDoubleToString(-2.25), "-2.250000");
}
