/*
 * Packs small folders and reads the archives back through the game's own entry stream, which must
 * give the bytes that went in. The Packed tests run once for each scramble mode and call the
 * packing functions directly; the MetaPackTool tests start the built program or look at the
 * archive the build made. The archive name and the scramble mode are static settings of
 * SysMetaFile, so a test sets both before it opens an entry and puts the mode back to 0
 * afterwards.
 */
#include "tools/metapack/archivewriter.hpp"

#include "system/metafile.hpp"
#include "system/metafileistream.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::writeFile;

namespace
{
std::string readAll(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// mode is the stream's TEXT or BINARY, not the scramble mode, which the caller must have set. A
// missing entry gives an empty string and a message on standard error.
std::string entryText(const char* archive, const char* entry, int mode)
{
    SysMetaFile::setMetaFileName(SysPathName(archive));
    SysMetaFileIstream in(SysMetaFile(), SysPathName(entry), mode);
    return readAll(in);
}

std::string printed(const SysMetaFileIstream& in)
{
    std::ostringstream out;
    out << in;
    return out.str();
}

// The i / 256 term keeps the pattern from repeating every 256 bytes, so a misplaced block shows:
// byte 0 is 0, byte 256 is 1.
std::string patterned(std::size_t n)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return bytes;
}

// Gives the tool's exit code, or -1 when it could not be started or did not exit by itself.
int runTool(std::vector<std::string> arguments)
{
    const char* buildDir = std::getenv("VL2_BUILD_DIR");
    const std::string tool = std::string(buildDir ? buildDir : ".") + "/tools/metapack/metapack";
    arguments.insert(arguments.begin(), tool);
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, so the tool's path has to be inserted
    // before they are taken.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Packed : testing::TestWithParam<int>
{
    // Runs once for the whole suite. The sizes sit around the 2048-byte block: one file fills it
    // exactly, one runs a byte over, and returns.txt has a first block that leaves nothing in text
    // mode.
    static void SetUpTestSuite()
    {
        writeFile("game/data/strings.dat", "first\r\nsecond\r\n");
        writeFile("game/Data/Exact.bin", patterned(2048));
        writeFile("game/data/two blocks.bin", patterned(2049));
        writeFile("game/data/returns.txt", std::string(2048, '\r') + "x\r\n");
        writeFile("game/models/high.bin", std::string("\xff\x00\xff", 3));
        writeFile("game/.hidden", "not packed");
    }

    void SetUp() override
    {
        // The reader must use the mode the archive is written with below.
        SysMetaFile::setScrambleMode(GetParam());
        archive = "mode" + std::to_string(GetParam()) + ".met";
        std::vector<MetaPackEntry> entries;
        std::string error;
        ASSERT_TRUE(metaPackCollect("game", archive, &entries, &error)) << error;
        ASSERT_TRUE(metaPackWrite(archive, entries, GetParam(), &error)) << error;
    }
    void TearDown() override { SysMetaFile::setScrambleMode(0); }

    std::string archive;
};
} // namespace

TEST_P(Packed, TextEntriesReadWithoutCarriageReturns)
{
    EXPECT_EQ(entryText(archive.c_str(), "data\\strings.dat", SysMetaFileIstream::TEXT), "first\nsecond\n");
    EXPECT_EQ(entryText(archive.c_str(), "data\\strings.dat", SysMetaFileIstream::BINARY), "first\r\nsecond\r\n");
    // Scrambled archives hide their text.
    const bool plain = testsupport::readFile(archive).find("first\r\nsecond") != std::string::npos;
    EXPECT_EQ(plain, GetParam() == 0);
    // A block of nothing but carriage returns is passed over.
    EXPECT_EQ(entryText(archive.c_str(), "data/returns.txt", SysMetaFileIstream::TEXT), "x\n");
}

TEST_P(Packed, LookupIgnoresCaseAndSeparators)
{
    for (const char* name : {"Data/Strings.dat", "DATA\\STRINGS.DAT", "data/strings.dat"})
        EXPECT_EQ(entryText(archive.c_str(), name, SysMetaFileIstream::TEXT), "first\nsecond\n") << name;
    EXPECT_EQ(entryText(archive.c_str(), "data\\exact.bin", SysMetaFileIstream::BINARY), patterned(2048));
    testing::internal::CaptureStderr();
    // A name left out of the packing shows as a missing entry.
    EXPECT_EQ(entryText(archive.c_str(), ".hidden", SysMetaFileIstream::BINARY), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has no entry \".hidden\""), std::string::npos);
}

TEST_P(Packed, EntriesReadInBlocksOfTwoThousandAndFortyEightBytes)
{
    SysMetaFile::setMetaFileName(SysPathName(archive));
    {
        SysMetaFileIstream in(SysMetaFile(), SysPathName("data/exact.bin"), SysMetaFileIstream::BINARY);
        EXPECT_EQ(in.get(), static_cast<unsigned char>(patterned(1)[0]));
        // One byte read has already fetched a whole block. The blank after the number keeps a
        // longer one, such as 20480, from matching.
        EXPECT_NE(printed(in).find("consumed_ 2048 "), std::string::npos) << printed(in);
        // With the byte read above this makes 2048, so the next read must find the end and not an
        // empty second block.
        in.ignore(2047);
        EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    }
    SysMetaFileIstream in(SysMetaFile(), SysPathName("data/two blocks.bin"), SysMetaFileIstream::BINARY);
    in.get();
    EXPECT_NE(printed(in).find("consumed_ 2048 "), std::string::npos) << printed(in);
    // The chain runs on from the first block into the second.
    EXPECT_EQ(readAll(in), patterned(2049).substr(1));
    EXPECT_NE(printed(in).find("consumed_ 2049 "), std::string::npos) << printed(in);
}

TEST_P(Packed, ByteTwoFiftyFiveIsNotTheEnd)
{
    SysMetaFile::setMetaFileName(SysPathName(archive));
    SysMetaFileIstream in(SysMetaFile(), SysPathName("models/high.bin"), SysMetaFileIstream::BINARY);
    // As a signed char 0xff is -1, the usual value of eof; the stream has to hand it out as 255.
    EXPECT_EQ(in.get(), 255);
    EXPECT_EQ(in.get(), 0);
    EXPECT_EQ(in.get(), 255);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

TEST_P(Packed, SizeQueryAnswersTheSizeAndLeavesTheReadPosition)
{
    SysMetaFile::setMetaFileName(SysPathName(archive));
    SysMetaFileIstream in(SysMetaFile(), SysPathName("data/strings.dat"), SysMetaFileIstream::BINARY);
    EXPECT_EQ(in.get(), 'f');
    in.seekg(0, std::ios::end);
    // The raw size, carriage returns included: 5 + 2 + 6 + 2.
    EXPECT_EQ(static_cast<long>(in.tellg()), 15);
    in.seekg(0, std::ios::beg);
    EXPECT_EQ(static_cast<long>(in.tellg()), 0);
    // The seeks answer a size query and do not rewind: after 'f' comes 'i', although tellg has
    // just said 0.
    EXPECT_EQ(in.get(), 'i');
}

INSTANTIATE_TEST_SUITE_P(Modes, Packed, testing::Values(0, 1, 2));

TEST(MetaPackTool, PacksAFolderAndRefusesBadArguments)
{
    writeFile("tooldata/data/a.txt", "alpha\r\n");
    EXPECT_EQ(runTool({"tooldata", "tooldata/VL2.met"}), 0);
    EXPECT_EQ(runTool({"tooldata", "tooldata/VL2.met"}), 0); // the archive itself is not packed
    // The tool ran without -m, so it packed with mode 1.
    SysMetaFile::setScrambleMode(1);
    EXPECT_EQ(entryText("tooldata/VL2.met", "DATA\\A.TXT", SysMetaFileIstream::TEXT), "alpha\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(entryText("tooldata/VL2.met", "VL2.met", SysMetaFileIstream::BINARY), "");
    testing::internal::GetCapturedStderr();
    SysMetaFile::setScrambleMode(0);

    EXPECT_EQ(runTool({"tooldata"}), 2);
    // Exit code 2 stands for bad arguments, 1 for a packing that failed.
    EXPECT_EQ(runTool({"-m", "7", "tooldata", "x.met"}), 2);
    EXPECT_EQ(runTool({"no such folder", "x.met"}), 1);
    EXPECT_FALSE(fs::exists("x.met"));
}

TEST(MetaPackTool, TheBuildPacksTheDemoGameRoot)
{
    // The build packs demo/ into its game root's "VL2.met" with the game's scramble mode, and
    // copies demo/'s folders beside it.
    const fs::path archive = testsupport::gameRootDir() / "VL2.met";
    ASSERT_TRUE(fs::exists(archive)) << archive;
    SysMetaFile::setScrambleMode(1);
    const std::string fromArchive =
        entryText(archive.c_str(), "Data/Attributes.lst", SysMetaFileIstream::TEXT);
    SysMetaFile::setScrambleMode(0);
    std::string fromDisk = testsupport::readFile(testsupport::demoDir() / "data" / "attributes.lst");
    EXPECT_EQ(testsupport::readFile(testsupport::gameRootDir() / "data" / "attributes.lst"), fromDisk);
    std::erase(fromDisk, '\r');
    // A missing entry reads as an empty string, so two empty texts would otherwise pass as equal.
    EXPECT_FALSE(fromDisk.empty());
    EXPECT_EQ(fromArchive, fromDisk);
    EXPECT_FALSE(fs::exists(testsupport::demoDir() / "VL2.met")) << "the build writes nothing into the source tree";
}
