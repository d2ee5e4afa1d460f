// The string library's text file: lines, escapes, the code page, bad lines, the search and the
// loader's buffer rule.

#include "platform/strings/strings.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strings = platform::strings;

namespace
{
std::string loaded(const strings::Library* pLibrary, std::uint32_t id, std::size_t size = 1000)
{
    // The buffer is one longer than load is told and filled with 'x', so the zero found at count
    // must have been written by load. A size of 0 does not suit this helper, since load then
    // writes no terminator.
    std::vector<char> buffer(size + 1, 'x');
    const std::size_t count = strings::load(pLibrary, id, buffer.data(), size);
    EXPECT_EQ(buffer[count], '\0') << "the copy is terminated";
    return std::string(buffer.data(), count);
}
} // namespace

TEST(Strings, LinesEscapesAndTheCodePage)
{
    const auto pLibrary = strings::Library::parse("t.txt", "# a comment\n"
                                                           "\n"
                                                           "1\tHello\r\n"
                                                           "2\tTwo\\nlines\\tand \\\\ and \\q\n"
                                                           "3\t\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xE4\xB8\x80\n"
                                                           "4\t100%% %1% tab\tkept\n"
                                                           "65535\t\n"
                                                           "5\tlast line without an end");
    EXPECT_TRUE(pLibrary->problems().empty());
    EXPECT_EQ(loaded(pLibrary.get(), 1), "Hello");
    EXPECT_EQ(loaded(pLibrary.get(), 2), "Two\nlines\tand \\ and \\q");
    EXPECT_EQ(loaded(pLibrary.get(), 3), "\xE9 \x80 \x96 ?") << "Windows-1252, \"?\" where it has no code";
    EXPECT_EQ(loaded(pLibrary.get(), 4), "100%% %1% tab\tkept") << "markers stay raw";
    EXPECT_EQ(loaded(pLibrary.get(), 5), "last line without an end");
    EXPECT_EQ(pLibrary->size(), 6u);
    // load returns 0 for both an empty text and an unknown id; only text() tells them apart.
    EXPECT_NE(pLibrary->text(65535), nullptr);
    EXPECT_EQ(loaded(pLibrary.get(), 65535), "");
    EXPECT_EQ(loaded(pLibrary.get(), 6), "") << "unknown id";
}

TEST(Strings, BadLinesAreSkippedAndNamedByLine)
{
    const auto pLibrary = strings::Library::parse("t.txt", "1\tfirst\n"
                                                           "no tab here\n"
                                                           "65536\ttoo big\n"
                                                           "-1\tnegative\n"
                                                           " 2\tspace before\n"
                                                           "\tno id\n"
                                                           "3\tbad \xC3 byte\n"
                                                           "4\toverlong \xC0\xAF\n"
                                                           "5\tsurrogate \xED\xA0\x80\n"
                                                           "1\tsecond\n"
                                                           "6\tgood\n");
    std::vector<int> lines;
    for (const strings::Problem& problem : pLibrary->problems())
        lines.push_back(problem.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(pLibrary->problems().back().reason, "id 1 is given again");
    EXPECT_EQ(loaded(pLibrary.get(), 1), "first") << "the first of a repeated id stays";
    EXPECT_EQ(loaded(pLibrary.get(), 6), "good");
    EXPECT_EQ(pLibrary->size(), 2u);
}

TEST(Strings, LoadCopiesAtMostOneLessThanTheBuffer)
{
    const std::string text(250, 'a');
    const auto pLibrary = strings::Library::parse("t.txt", "7\t" + text + "\n");
    // A size of 200 leaves room for 199 characters. 251 is the smallest size that takes all 250,
    // and a size of 1 holds the terminator alone.
    EXPECT_EQ(loaded(pLibrary.get(), 7, 200).size(), 199u);
    EXPECT_EQ(loaded(pLibrary.get(), 7, 400), text);
    EXPECT_EQ(loaded(pLibrary.get(), 7, 251), text);
    EXPECT_EQ(loaded(pLibrary.get(), 7, 1), "");
    // Called directly and not through loaded, because a size of 0 must leave even the first byte
    // as it was.
    char untouched = 'x';
    EXPECT_EQ(strings::load(pLibrary.get(), 7, &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(loaded(nullptr, 7), "") << "no library";
}

TEST(Strings, OpenReadsTheTextFileOfTheLastComponentFromTheCurrentFolder)
{
    // This has to run before the file is written; it shows that the later successes come from that
    // file.
    EXPECT_EQ(strings::open("vl2strings.dll"), nullptr) << "no file, no library";
    testsupport::writeFile("vl2strings.txt", "1001\tQuit\n");
    // The four names cover a backslash path, a slash path without an extension, and a name that
    // already ends in ".txt"; all come down to the same file.
    for (const char* name : {"vl2strings.dll", "some\\folder\\vl2strings.dll", "other/vl2strings", "vl2strings.txt"})
    {
        const auto pLibrary = strings::open(name);
        ASSERT_NE(pLibrary, nullptr) << name;
        EXPECT_EQ(loaded(pLibrary.get(), 1001), "Quit") << name;
    }
    // The folder bears exactly the name that open looks for, so only the regular-file test in read
    // can turn it away.
    std::filesystem::create_directory("folder.txt");
    EXPECT_EQ(strings::open("folder.dll"), nullptr) << "a folder is no library";
}
