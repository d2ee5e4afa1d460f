/*
 * Checks the string class: its capacity rules first, then index errors, editing, searching and
 * conversions. The capacity tests compare data() before and after a step to tell a kept buffer
 * from a new one. Assignment picks the capacity from the new length and may lower it, whereas
 * append, insert, erase and reserve never do. Whether the source is a named string or a temporary
 * matters, because a move can hand over its buffer.
 */
#include "containers/string.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace
{
string repeated(std::size_t n, char c = 'x')
{
    return string(std::string(n, c));
}
} // namespace

TEST(StringCapacity, AssignmentTrimsToThirtyTwoKMinusOne)
{
    struct Step
    {
        std::size_t length;
        std::size_t capacity;
    };
    // One string assigned each length in turn: the capacity after each assignment.
    const Step steps[] = {{1, 31}, {31, 31}, {40, 63}, {63, 63}, {64, 95}, {95, 95}, {96, 127}, {10, 31}, {0, 31}};
    string s;
    for (const Step& step : steps)
    {
        s = repeated(step.length);
        EXPECT_EQ(s.size(), step.length);
        EXPECT_EQ(s.capacity(), step.capacity) << "assigned " << step.length << " characters";
        EXPECT_EQ(s.c_str()[step.length], '\0');
    }
}

TEST(StringCapacity, TrimmedStringKeepsItsBlock)
{
    string s = repeated(64);
    ASSERT_EQ(s.capacity(), 95u);
    const char* block = s.data();
    // A named source forces a copy. Assigning the temporary directly could pass on its buffer, and
    // data() would then change for another reason.
    const string ten = repeated(10, 'y');
    s = ten;
    // capacity() reports the trimmed value, not the size of the block, which can still hold 95
    // characters.
    EXPECT_EQ(s.capacity(), 31u);
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s, "yyyyyyyyyy");
    // Growing again within the block's size keeps it as well.
    const string again = repeated(64, 'z');
    s = again;
    EXPECT_EQ(s.capacity(), 95u);
    EXPECT_EQ(s.data(), block);
}

TEST(StringCapacity, EmptyAssignmentFreesOnlyLargeBuffers)
{
    string large = repeated(64);
    ASSERT_EQ(large.capacity(), 95u);
    // The empty assignment gives up the 95-character buffer altogether, so data() is null, yet
    // c_str() must still return a valid empty text.
    large = "";
    EXPECT_EQ(large.data(), nullptr);
    EXPECT_EQ(large.capacity(), 0u);
    EXPECT_STREQ(large.c_str(), "");

    string small = repeated(20);
    ASSERT_EQ(small.capacity(), 31u);
    const char* block = small.data();
    small = "";
    EXPECT_EQ(small.data(), block);
    EXPECT_EQ(small.capacity(), 31u);
    EXPECT_TRUE(small.empty());
}

TEST(StringCapacity, AppendInsertEraseOnlyGrow)
{
    string s = repeated(31);
    ASSERT_EQ(s.capacity(), 31u);
    // The 32nd character exceeds 31 and leads to 63. The 40 appended next make 72, which leads to
    // 95.
    s += 'y';
    EXPECT_EQ(s.capacity(), 63u);
    EXPECT_EQ(s.size(), 32u);

    s.append(repeated(40));
    EXPECT_EQ(s.capacity(), 95u);
    s.erase(1);
    EXPECT_EQ(s.capacity(), 95u);
    EXPECT_EQ(s, "x");
    // Erasing everything keeps the buffer, unlike assigning an empty text to a string of this
    // capacity.
    s.erase();
    EXPECT_EQ(s.capacity(), 95u);
    EXPECT_NE(s.data(), nullptr);

    s.insert(0, repeated(100));
    EXPECT_EQ(s.capacity(), 127u);
    s.reserve(10);
    EXPECT_EQ(s.capacity(), 127u);
    // 128 is one more than the present 127, so the next step, 160 - 1 = 159, is taken.
    s.reserve(128);
    EXPECT_EQ(s.capacity(), 159u);
}

TEST(StringCapacity, NoBufferUntilACharacterArrives)
{
    const string empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.capacity(), 0u);
    const string fromEmpty("");
    EXPECT_EQ(fromEmpty.data(), nullptr);

    // A copy never shares: it takes a buffer of its own, trimmed to its length.
    string big = repeated(100);
    // Leaves 5 characters in a buffer for 127. The copy is sized by the length and so gets 31.
    big.erase(5);
    const string copy(big);
    EXPECT_NE(copy.data(), big.data());
    EXPECT_EQ(copy.capacity(), 31u);
    EXPECT_EQ(copy, big);
}

TEST(StringIndex, PositionsBeyondTheLengthThrow)
{
    string s("abc");
    // at() already fails at 3, since no character is there. The other calls need 4, because 3 is
    // the valid end position. The append case is checked against its source, whose length is 2.
    const std::function<void()> outOfRange[] = {
        [&] { (void)s.at(3); },
        [&] { (void)s.substr(4); },
        [&] { s.insert(4, "x"); },
        [&] { s.erase(4); },
        [&] { s.replace(4, 1, "x"); },
        [&] { (void)s.compare(4, 1, "x"); },
        [&] { char buffer[4]; (void)s.copy(buffer, 1, 4); },
        [&] { s.append(string("ab"), 3); },
        [&] { (void)string(s, 4); },
    };
    for (std::size_t i = 0; i < std::size(outOfRange); ++i)
    {
        // Catching by hand lets the message be checked along with the type. ADD_FAILURE does not
        // stop the test, so the remaining cases still run.
        try
        {
            outOfRange[i]();
            ADD_FAILURE() << "case " << i << " did not throw";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "invalid string index") << "case " << i;
        }
    }
    // The failed edits must leave the text untouched, so the position has to be checked before
    // anything is changed.
    EXPECT_EQ(s, "abc");
    // The end position itself is valid where a position, not a character, is asked for.
    EXPECT_EQ(s.substr(3), "");
    EXPECT_EQ(s.insert(3, "d"), "abcd");
}

TEST(StringEditing, InsertEraseReplace)
{
    string s("hello world");
    s.insert(5, ",");
    EXPECT_EQ(s, "hello, world");
    s.replace(0, 5, "goodbye");
    EXPECT_EQ(s, "goodbye, world");
    // Iterators are taken anew for each call, since an earlier edit may have moved the buffer.
    s.replace(s.begin(), s.begin() + 7, "hi");
    EXPECT_EQ(s, "hi, world");
    s.erase(s.begin() + 2);
    EXPECT_EQ(s, "hi world");
    s.erase(s.begin(), s.begin() + 3);
    EXPECT_EQ(s, "world");
    s.insert(s.end(), '!');
    s.insert(0, 2, '>');
    EXPECT_EQ(s, ">>world!");
    // Replaces two characters by three: position, length, repeat count, character.
    s.replace(0, 2, 3, '-');
    EXPECT_EQ(s, "---world!");
    s.resize(4);
    EXPECT_EQ(s, "---w");
    s.resize(6, '.');
    EXPECT_EQ(s, "---w..");
    s.pop_back();
    EXPECT_EQ(s.back(), '.');
    EXPECT_EQ(s.front(), '-');
}

TEST(StringEditing, SourceInsideTheSameStringSurvivesReallocation)
{
    string s = repeated(31, 'a');
    // The b marks where each copy of the text starts, so a misplaced copy shows up.
    s.replace(0, 1, "b");
    // The buffer is full at 31, so growing to 62 needs a new one while the source still points
    // into the old. The old characters must be read before their buffer is released.
    s.append(s.c_str(), s.size());
    EXPECT_EQ(s.size(), 62u);
    EXPECT_EQ(s.substr(31, 2), "ba");
    s.insert(0, s);
    EXPECT_EQ(s.size(), 124u);
    // The inserted copy fills 0 to 61, so the former start is now at 62.
    EXPECT_EQ(s[62], 'b');
    // The source lies in the buffer being overwritten. Positions 120 to 123 follow the last b, at
    // 93, and are all a.
    s.assign(s.c_str() + 120, 4);
    EXPECT_EQ(s, "aaaa");
    const string& self = s;
    s = self;
    EXPECT_EQ(s, "aaaa");
}

TEST(StringSearch, FindAndCompare)
{
    const string s("one two one");
    EXPECT_EQ(s.find("one"), 0u);
    EXPECT_EQ(s.find("one", 1), 8u);
    EXPECT_EQ(s.rfind("one"), 8u);
    EXPECT_EQ(s.find('z'), string::npos);
    EXPECT_EQ(s.find_first_of("tw"), 4u);
    // The last three characters are all in the set, so the search stops at the space at 7.
    EXPECT_EQ(s.find_last_not_of("eno"), 7u);
    EXPECT_EQ(s.substr(4, 3), "two");
    EXPECT_EQ(s.compare(4, 3, "two"), 0);
    EXPECT_LT(s.compare("one two two"), 0);
    EXPECT_TRUE(s.starts_with("one"));
    EXPECT_TRUE(s.ends_with('e'));

    EXPECT_TRUE(string("abc") < string("abd"));
    EXPECT_TRUE(string("ab") < "abc");
    EXPECT_TRUE("abc" > string("ab"));
    EXPECT_TRUE(string("abc") == std::string("abc"));
    EXPECT_TRUE(std::string_view("abc") == string("abc"));
    EXPECT_TRUE(string() == "");
    EXPECT_NE(string("a"), string("b"));
}

TEST(StringConversions, StandardTypesAndStreams)
{
    const std::string standard("standard");
    const string fromStandard(standard);
    // The view borrows the string's buffer and is valid only while fromStandard lives unchanged.
    const std::string_view view = fromStandard;
    EXPECT_EQ(view, "standard");
    EXPECT_EQ(std::string(fromStandard), standard);
    const string joined = fromStandard + " " + string("text") + '!';
    EXPECT_EQ(joined, "standard text!");
    EXPECT_EQ("<" + joined + ">", "<standard text!>");

    std::ostringstream out;
    out << joined;
    EXPECT_EQ(out.str(), "standard text!");

    std::istringstream in("first second\nthird line\n");
    string word;
    in >> word;
    EXPECT_EQ(word, "first");
    string line;
    // Reading the word stopped before the space, so the rest of the line still begins with it.
    getline(in, line);
    EXPECT_EQ(line, " second");
    getline(in, line);
    EXPECT_EQ(line, "third line");
    EXPECT_FALSE(getline(in, line));

    std::unordered_map<string, int> table;
    table["key"] = 4;
    EXPECT_EQ(table.at(string("key")), 4);

    const string fromRange(standard.begin(), standard.begin() + 4);
    EXPECT_EQ(fromRange, "stan");
    std::string reversed(fromRange.rbegin(), fromRange.rend());
    EXPECT_EQ(reversed, "nats");
}

TEST(StringConversions, MoveTakesTheBuffer)
{
    string source = repeated(50);
    const char* block = source.data();
    string target(std::move(source));
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.capacity(), 63u);
    string other;
    // A capacity of 63 is what a copy of 50 characters would get, so the same buffer passes on
    // through both moves.
    other = std::move(target);
    EXPECT_EQ(other.data(), block);
    EXPECT_EQ(other.size(), 50u);

    // A source with more capacity than a copy would have is copied, so the rules still hold.
    string grown = repeated(31);
    grown += 'x';
    grown.erase(10);
    // The 32nd character raised the capacity to 63, and erasing kept it there. A copy of the
    // remaining 10 characters gets 31, so the move below copies.
    ASSERT_EQ(grown.capacity(), 63u);
    const string moved(std::move(grown));
    EXPECT_EQ(moved.capacity(), 31u);
    EXPECT_EQ(moved.size(), 10u);
}
