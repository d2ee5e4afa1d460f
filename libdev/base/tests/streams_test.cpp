// GCC 12 warns falsely inside <regex> when the sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "base/debugstream.hpp"
#include "base/stringostream.hpp"
#include "base/windowstream.hpp"

#include "platform/registry/registry.hpp"
#include "platform/system/viewer.hpp"
#include "testsupport/testfolder.hpp"

#include "base/tests/testhelpers.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

TEST(StringOStream, GrowsByTheWriteAndAThousandAndClears)
{
    StringOStream out;
    EXPECT_EQ(out.buffer().capacity(), 1000u);
    const std::string first(1500, 'a');
    out << first;
    // The new capacity is the old one plus the write plus a thousand: 1000 + 1500 + 1000 = 3500.
    EXPECT_EQ(out.buffer().capacity(), 3500u);
    EXPECT_EQ(out.str(), string(first));
    out << std::string(2000, 'b');
    // 1500 + 2000 characters fill the 3500 exactly; a write that just fits must not make the
    // buffer grow.
    EXPECT_EQ(out.buffer().capacity(), 3500u);
    EXPECT_EQ(out.str().size(), 3500u);
    out << 'c'; // a single put that does not fit grows by one and a thousand
    EXPECT_EQ(out.buffer().capacity(), 4501u);

    // Clearing drops the text but keeps the memory, so the capacity is still 4501 afterwards.
    out.clear();
    out << 'x';
    EXPECT_EQ(out.str(), "x");
    EXPECT_EQ(out.buffer().capacity(), 4501u);
    out << 42 << ' ' << 1.5;
    EXPECT_EQ(out.str(), "x42 1.5");
}

namespace
{
using basetest::lines;
} // namespace

TEST(BaseDebugStream, TwoAppendingStreamsShareOneEmptiedFile)
{
    testsupport::writeFile("f.log", "old contents\n");
    // Creating the first stream on a file empties it, which is why "old contents" is gone below.
    // The second must not empty it again, or "first line" would be lost; its name differs in case
    // only and still means the same file.
    BaseDebugStream& one = baseCreateDebugStream("one", "append;clock;f.log");
    one.stream() << "first line\n";
    BaseDebugStream& two = baseCreateDebugStream("two", "APPEND;Clock;F.LOG");
    two.stream() << "second line\n";
    // Three writes make up one line and must get one clock prefix: the prefix belongs to the start
    // of a line, not to each write.
    one.stream() << "third " << 3 << '\n';
    EXPECT_TRUE(one.isAppending() && two.isAppending());
    EXPECT_TRUE(one.isEnabled() && two.isActive());

    // The file is read while both streams are still open, so each write must already have reached
    // it.
    const auto written = lines(testsupport::readFile("f.log"));
    ASSERT_EQ(written.size(), 3u) << testsupport::readFile("f.log");
    const std::regex clock(R"( *\d+\.\d\d  (first line|second line|third 3))");
    // regex_match has to cover the whole line, so a second prefix in the middle of a line fails
    // too.
    for (const std::string& line : written)
        EXPECT_TRUE(std::regex_match(line, clock)) << line;
    EXPECT_NE(written[1].find("second line"), std::string::npos);
    baseDeleteDebugStreams();
}

TEST(BaseDebugStream, DateAndCoutPrefixEachLineOnStandardOutput)
{
    testing::internal::CaptureStdout();
    BaseDebugStream& stream = baseCreateDebugStream("dated", "date;cout");
    // A single write with two line ends must still give two prefixed lines.
    stream.stream() << "hello\nworld\n";
    // Ends the capture before the checks, so that their failure messages reach the real standard
    // output.
    const std::string output = testing::internal::GetCapturedStdout();
    const auto written = lines(output);
    ASSERT_EQ(written.size(), 2u) << output;
    // A day of the month below 10 is padded with a blank, hence [ \d]\d; two blanks part the date
    // from the text.
    const std::regex dated(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4}  (hello|world))");
    for (const std::string& line : written)
        EXPECT_TRUE(std::regex_match(line, dated)) << line;
    baseDeleteDebugStreams();
}

TEST(BaseDebugStream, SameFileWithoutAppendWritesThroughTheFirstStream)
{
    BaseDebugStream& one = baseCreateDebugStream("one", "shared.log");
    BaseDebugStream& two = baseCreateDebugStream("two", "Shared.LOG");
    one.stream() << "a\n";
    two.stream() << "b\n";
    one.stream() << "c\n";
    // The second stream has no output of its own but uses that of the first, so the three lines
    // keep the order in which they were written.
    EXPECT_EQ(&two.outputStream(), &one.outputStream());
    EXPECT_FALSE(two.isAppending());
    EXPECT_EQ(testsupport::readFile("shared.log"), "a\nb\nc\n");

    // Closing: the trailer, then text goes nowhere.
    baseCloseDebugStreams();
    one.stream() << "lost\n";
    EXPECT_FALSE(one.isActive());
    // The trailer stands twice, once for each of the two streams on the shared output, and "lost"
    // is missing because it came after closing.
    EXPECT_EQ(testsupport::readFile("shared.log"),
              "a\nb\nc\n\n====================== Stream closed under control ======================\n"
              "\n====================== Stream closed under control ======================\n");
    baseDeleteDebugStreams();
}

TEST(BaseDebugStream, AStreamSwitchedToAppendingNoLongerOverwritesTheFile)
{
    BaseDebugStream& plain = baseCreateDebugStream("plain", "mixed.log");
    BaseDebugStream& alias = baseCreateDebugStream("alias", "mixed.log");
    plain.stream() << "one\n";
    // Opening the file for appending also turns the plain stream on it into an appending one,
    // without emptying the file. Otherwise the plain stream would go on at its own position, just
    // after "one\n", and "three" would overwrite "two". The alias writes through the plain stream
    // and so follows it.
    BaseDebugStream& appending = baseCreateDebugStream("appending", "append;mixed.log");
    EXPECT_TRUE(plain.isAppending());
    appending.stream() << "two\n";
    plain.stream() << "three\n";
    alias.stream() << "four\n";
    EXPECT_EQ(testsupport::readFile("mixed.log"), "one\ntwo\nthree\nfour\n");
    baseDeleteDebugStreams();
}

TEST(BaseDebugStream, IndentationAndConfigurationEntries)
{
    BaseDebugStream& stream = baseCreateDebugStream("indented", "none;indent.log");
    // 3 - 1 leaves an indentation of two blanks for "x". Taking 5 more away stops at zero instead
    // of going negative, so "y" starts at the margin.
    stream.indent(3);
    stream.indent(-1);
    stream.stream() << "x\n";
    stream.indent(-5);
    stream.stream() << "y\n";
    EXPECT_EQ(testsupport::readFile("indent.log"), "  x\ny\n");
    EXPECT_EQ(stream.fileName(), "indent.log");

    // With "none" alone the stream is neither active nor enabled, whereas above a file name after
    // "none" still gave a working stream.
    BaseDebugStream& silent = baseCreateDebugStream("silent", "none");
    EXPECT_FALSE(silent.isActive());
    EXPECT_FALSE(silent.isEnabled());
    silent.stream() << "nowhere\n";
    baseDeleteDebugStreams();
}

TEST(BaseDebugStream, TheConfigurationComesFromTheSwitch)
{
    // The stored value, named like the stream, wins over the configuration passed to
    // baseCreateDebugStream. It is set before the stream is created, and default.log must never
    // come into being.
    ASSERT_TRUE(platform::registry::setString(platform::registry::Hive::currentUser,
                                              "Software\\Skarnel Ltd.\\Environment\\Debug Streams", "switched",
                                              "append;edited.log"));
    BaseDebugStream& stream = baseCreateDebugStream("switched", "default.log");
    stream.stream() << "1\n";
    EXPECT_EQ(testsupport::readFile("edited.log"), "1\n");
    EXPECT_FALSE(std::filesystem::exists("default.log"));
    baseDeleteDebugStreams();
}

TEST(BaseWindowStream, TextsGoToTheViewerAndTheSequenceRunsOneTo999ThenZero)
{
    BaseDebugStream& stream = baseCreateDebugStream("viewer", "window:My Viewer");
    EXPECT_TRUE(stream.isActive());
    int sequence = 0;
    {
        platform::system::ViewerSocket viewer;
        ASSERT_TRUE(viewer.isOpen());
        stream.stream() << "to the viewer\n";
        const auto message = viewer.receive(1000);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text, "to the viewer\n");
        // The counter belongs to the process, so earlier writes may have advanced it; the test
        // goes on from the number received instead of assuming 1.
        sequence = message->sequence;
        EXPECT_GE(sequence, 1);
    }
    // Without a viewer the numbers still advance.
    BaseWindowStream window;
    // Brings the counter to exactly 999, with one number used per character: after a first message
    // numbered 1, 998 writes are needed.
    const int writes = 999 - sequence;
    for (int i = 0; i < writes; ++i)
        window << 'x';
    // The viewer has to be open before the next write, the one that takes the number 0.
    platform::system::ViewerSocket viewer;
    window << "after 999";
    auto message = viewer.receive(1000);
    ASSERT_TRUE(message);
    // The number after 999 is 0, seen here in the mapping name; the write after it gets 1 again.
    EXPECT_EQ(message->mappingName, "TQDBG0");
    EXPECT_EQ(message->text, "after 999");
    window << "next";
    message = viewer.receive(1000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->sequence, 1);

    StringOStream out;
    // Printing a window stream into another stream writes its start and end frame with the address
    // in 16 hex digits; it sends nothing to the viewer.
    out << window;
    EXPECT_TRUE(std::regex_match(std::string(out.str().view()),
                                 std::regex("BaseWindowStream 0x[0-9a-f]{16} start\nBaseWindowStream 0x[0-9a-f]{16} end\n")))
        << out.str().c_str();
    baseDeleteDebugStreams();
}
