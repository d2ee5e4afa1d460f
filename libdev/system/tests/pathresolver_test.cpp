/*
 * Checks how the resolver turns a path text of any case and separator into the name that exists on
 * disk, and how far it trusts its cached folder listings. Each test runs in a folder of its own as
 * the current folder, and reaches the resolver through its single shared instance, so listings may
 * outlive a test. Several cases need a file system that tells upper from lower case, because they
 * look for names that differ in nothing else.
 */
#include "system/pathresolver.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace
{
// Changes ASCII letters only and leaves separators, digits and other bytes alone, whatever the
// locale.
std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty file.
std::string contentsThrough(const std::string& path)
{
    std::ifstream in;
    if (!SysPathResolver::instance().open(in, path))
        return "<not opened>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PathResolver : testing::Test
{
    void SetUp() override
    {
        root = testsupport::workDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        fs::current_path(root);
    }
    void TearDown() override { fs::current_path(testsupport::workDir()); }
    fs::path root;
};
} // namespace

TEST_F(PathResolver, FindsAFileWhateverTheCaseAndSeparators)
{
    writeFile("Data/Strings.dat", "hello");
    // The third spelling also carries a leading "." and a doubled separator; the "." must not show
    // up in the result.
    for (const char* text : {"DATA\\Strings.dat", "data/strings.dat", "./data//STRINGS.DAT", "Data\\Strings.dat"})
    {
        EXPECT_EQ(SysPathResolver::instance().resolve(text), fs::path("Data/Strings.dat")) << text;
        EXPECT_EQ(contentsThrough(text), "hello") << text;
    }
}

TEST_F(PathResolver, KeepsWhatMatchesNothingAsWritten)
{
    writeFile("Data/a.txt", "a");
    // The part that matches takes its spelling from disk, and from the first name without a match
    // the rest stays as written, with slashes as separators: data becomes Data, New\b.txt becomes
    // New/b.txt.
    EXPECT_EQ(SysPathResolver::instance().resolve("data\\New\\b.txt"), fs::path("Data/New/b.txt"));
    EXPECT_EQ(SysPathResolver::instance().resolve("missing/a.txt"), fs::path("missing/a.txt"));
    // The ".." is kept and not folded away, and an empty text stands for the current folder.
    EXPECT_EQ(SysPathResolver::instance().resolve("data/.."), fs::path("Data/.."));
    EXPECT_EQ(SysPathResolver::instance().resolve(""), fs::path("."));
}

TEST_F(PathResolver, LeadingSeparatorStartsAtTheRoot)
{
    writeFile("Deep/File.txt", "deep");
    // With the whole root in upper case, every folder from the top of the file system down has to
    // be matched, not just the last two names.
    const std::string absolute = upperCase(root.string()) + "\\deep\\file.TXT";
    EXPECT_EQ(contentsThrough(absolute), "deep") << absolute;
    std::string backslashed = absolute;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_EQ(contentsThrough(backslashed), "deep") << backslashed;
}

TEST_F(PathResolver, SeesFilesMadeAndRenamedAfterAListingWasCached)
{
    writeFile("Data/First.txt", "1");
    EXPECT_EQ(contentsThrough("data/first.txt"), "1");
    // This lookup fails on purpose: the failure must not be remembered once the file is made.
    EXPECT_EQ(contentsThrough("data/second.txt"), "<not opened>");

    writeFile("Data/SECOND.txt", "2");
    EXPECT_EQ(contentsThrough("data/second.txt"), "2");

    fs::rename("Data/First.txt", "Data/Renamed.txt");
    // After the rename the old name must fail as well, so a stale listing is no more acceptable
    // for removed names than for new ones.
    EXPECT_EQ(contentsThrough("data/first.txt"), "<not opened>");
    EXPECT_EQ(contentsThrough("DATA/renamed.TXT"), "1");
}

TEST_F(PathResolver, ReadsTheListingAgainWhenTheFolderChanged)
{
    // An old time stamp takes the listing out of the racy window: only the modification
    // time tells the resolver that the folder changed.
    writeFile("Old/One.txt", "1");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time("Old", old);
    EXPECT_EQ(contentsThrough("old/one.txt"), "1");
    writeFile("Old/Two.txt", "2");
    // Writing the file moved the folder's time to the present. Setting it to one second after the
    // old stamp keeps it an hour back, yet different from the time the listing was read with.
    fs::last_write_time("Old", old + std::chrono::seconds(1));
    EXPECT_EQ(contentsThrough("old/two.txt"), "2");
}

TEST_F(PathResolver, PrefersTheExactNameThenTheFirstInByteOrder)
{
    writeFile("a.txt", "lower");
    writeFile("A.txt", "upper");
    EXPECT_EQ(contentsThrough("a.txt"), "lower");
    EXPECT_EQ(contentsThrough("A.txt"), "upper");
    // No name matches a.TXT exactly, so both files qualify, and "A.txt" wins because A (0x41)
    // sorts before a (0x61).
    EXPECT_EQ(contentsThrough("a.TXT"), "upper");
}

TEST_F(PathResolver, CreatingAFolderReusesOneOfAnotherCase)
{
    fs::create_directories("pdata");
    // The existing pdata is reused for PData, and only Sub and Deeper are created, spelled as
    // requested.
    ASSERT_TRUE(SysPathResolver::instance().createDirectories("PData\\Sub\\Deeper"));
    EXPECT_TRUE(fs::is_directory("pdata/Sub/Deeper"));
    EXPECT_FALSE(fs::exists("PData"));
    // Success is also returned when nothing has to be made: Sub already serves for sub.
    ASSERT_TRUE(SysPathResolver::instance().createDirectories("pdata/sub"));
    EXPECT_FALSE(fs::exists("pdata/sub"));

    std::ofstream out;
    // Opening for writing matches the folders although the file itself does not exist yet; the new
    // file takes the name as written.
    ASSERT_TRUE(SysPathResolver::instance().open(out, "PDATA/SUB/new.txt"));
    out << "x";
    out.close();
    EXPECT_EQ(readFile("pdata/Sub/new.txt"), "x");
}

TEST_F(PathResolver, DebugPrintFramesTheObject)
{
    std::ostringstream out;
    out << SysPathResolver::instance();
    // rfind with position 0 matches only at the start. The address differs from run to run, so
    // just the frame around it is checked.
    EXPECT_EQ(out.str().rfind("SysPathResolver 0x", 0), 0u) << out.str();
    EXPECT_NE(out.str().find(" end\n"), std::string::npos) << out.str();
}
