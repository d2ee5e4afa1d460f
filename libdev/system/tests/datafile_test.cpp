/*
 * Checks how disk and data files read once opened: as text, with each CR LF pair turned into a
 * single LF, or byte for byte. The tests write a file with known bytes, open it through the
 * library and compare the whole stream or single positions in it. The last test covers paths that
 * cannot be read as a file.
 */
#include "system/datafile.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

namespace
{
std::string readStream(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(SysDataFileTest, TextModeReadsCrLfAsLfAndBinaryKeepsEveryByte)
{
    // A CR is dropped only when an LF follows it directly, so "\r\r\n\r" reads as "\r\n\r".
    struct Case
    {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\n", "a\rb\n"},
        {"\r\r\n\r", "\r\n\r"},
        {"\r\n\r\n\r\nx", "\n\n\nx"},
        {std::string("\0\xff\r\n", 4), std::string("\0\xff\n", 3)},
        {std::string(100000, 'x') + "\r\n" + std::string(5000, '\r'), std::string(100000, 'x') + "\n" + std::string(5000, '\r')},
    };
    for (const Case& c : cases)
    {
        testsupport::writeFile("file.dat", c.bytes);
        EXPECT_EQ(readStream(*sysOpenDiskFile(SysPathName("file.dat"))), c.text);
        EXPECT_EQ(readStream(*sysOpenDiskFile(SysPathName("file.dat"), false)), c.bytes);
    }
}

TEST(SysDataFileTest, SeeksAnswerTheTextsPositions)
{
    // Eight bytes on disk read as the six characters "ab\ncd\n", so the end is position 6 and two
    // back from it is the 'd' at 4.
    testsupport::writeFile("file.dat", "ab\r\ncd\r\n");
    const std::unique_ptr<std::istream> pIn = sysOpenDiskFile(SysPathName("file.dat"));
    EXPECT_EQ(pIn->get(), 'a');
    EXPECT_EQ(pIn->tellg(), std::streampos(1));
    pIn->seekg(0, std::ios::end);
    EXPECT_EQ(pIn->tellg(), std::streampos(6));
    pIn->seekg(-2, std::ios::cur);
    EXPECT_EQ(pIn->get(), 'd');
    pIn->seekg(0, std::ios::beg);
    EXPECT_EQ(readStream(*pIn), "ab\ncd\n");
    pIn->clear();
    // Position 7 is inside the eight bytes on disk but past the text's end at 6, so the seek has
    // to fail.
    pIn->seekg(7);
    EXPECT_TRUE(pIn->fail());
}

// A path naming no readable file gives a failed stream, never an exception.
TEST(SysDataFileTest, NoReadableFileGivesAFailedStream)
{
    SysMetaFile::setUseMetaFile(false);
    std::filesystem::create_directory("folder");
    for (const char* path : {"missing.dat", "folder", "."})
        for (bool textMode : {true, false})
        {
            const std::unique_ptr<std::istream> pIn = sysOpenDataFile(SysPathName(path), textMode);
            EXPECT_TRUE(pIn->fail()) << path;
            EXPECT_EQ(readStream(*pIn), "") << path;
        }
}
