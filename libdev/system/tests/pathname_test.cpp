/*
 * Checks the path class, the file information and the directory collector against texts and
 * against real files. The TEST cases work on text or in-memory streams alone, while the
 * PathsOnDisk cases first make a folder named after the running test the current folder, so their
 * relative names resolve inside it. Paths are compared by their stored text, by their components
 * or by what they reach on disk, since two spellings may differ in the first and agree in the
 * last. The collector cases build a small tree, call find() after all settings are made, and then
 * read the entries.
 */
#include "system/directorycollector.hpp"
#include "system/fileinfo.hpp"
#include "system/pathname.hpp"

#include "base/progressreporter.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::writeFile;

namespace
{
// The brackets make an empty component visible: the parts of a\\b with a doubled separator come
// out as [a][][b], and a path without components gives an empty text.
std::string joinedComponents(const SysPathName& path)
{
    std::string text;
    for (const string& part : path.components())
        text += "[" + std::string(part) + "]";
    return text;
}

// Builds the list without going through the parsing of a path text, so entries such as ".." reach
// setComponents exactly as given.
SysPathName::Components parts(std::initializer_list<const char*> names)
{
    SysPathName::Components list;
    for (const char* name : names)
        list.emplace_back(name);
    return list;
}

// Goes through the stream operator, which has a text of its own for an unset path.
std::string printed(const SysPathName& path)
{
    std::ostringstream out;
    out << path;
    return out.str();
}

struct PathsOnDisk : testing::Test
{
    // Naming the folder after the running test keeps tests that use equal file names apart. The
    // folder must exist before it can become the current one.
    void SetUp() override
    {
        folder = testsupport::workDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    // Leaves the test's folder so the next test does not start inside it. The files stay on disk.
    void TearDown() override { fs::current_path(testsupport::workDir()); }
    fs::path folder;
};
} // namespace

TEST(SysPathName, SplitsAtEitherSeparatorAndRewritesThemAsBackslash)
{
    struct Case
    {
        const char* text;
        const char* rewritten;
        const char* components;
    };
    // A slash is rewritten except in first place: "/data/x" becomes "/data\x". A leading separator
    // belongs to the first component, a doubled one yields an empty component, and a trailing one
    // stays in the text without adding a component.
    const Case cases[] = {
        {"data/strings.dat", "data\\strings.dat", "[data][strings.dat]"},
        {"a\\\\b", "a\\\\b", "[a][][b]"},
        {"a/", "a\\", "[a]"},
        {"\\data\\x", "\\data\\x", "[\\data][x]"},
        {"/data/x", "/data\\x", "[/data][x]"},
        {"C:\\data\\x", "C:\\data\\x", "[C:][data][x]"},
        {"C:/data", "C:\\data", "[C:][data]"},
        {"", "", ""},
        {"single", "single", "[single]"},
    };
    for (const Case& c : cases)
    {
        const SysPathName path(c.text);
        EXPECT_EQ(path.pathname(), c.rewritten) << c.text;
        EXPECT_EQ(joinedComponents(path), c.components) << c.text;
        // A path made from an empty text still counts as set; only the default constructor, used
        // further down, gives an unset one.
        EXPECT_TRUE(path.isSet()) << c.text;
    }
}

TEST(SysPathName, ComparesWithoutRegardToCaseOrSeparator)
{
    EXPECT_EQ(SysPathName("data/strings.dat"), SysPathName("DATA\\Strings.dat"));
    // Equal paths must not be less than each other either, or ordered lookups would treat the two
    // spellings as different.
    EXPECT_FALSE(SysPathName("data/strings.dat") < SysPathName("DATA\\Strings.dat"));
    EXPECT_TRUE(SysPathName("Alpha") < SysPathName("beta"));
    EXPECT_FALSE(SysPathName("beta") < SysPathName("Alpha"));
    EXPECT_FALSE(SysPathName("a") == SysPathName("a\\b"));

    // Unset equals unset, but differs from a path set to the empty text. Neither side is less when
    // one of the two is unset, so order alone cannot tell an unset path from "a".
    const SysPathName unset;
    EXPECT_EQ(unset, SysPathName());
    EXPECT_FALSE(unset == SysPathName(""));
    EXPECT_FALSE(unset < SysPathName("a"));
    EXPECT_FALSE(SysPathName("a") < unset);
    EXPECT_EQ(printed(unset), "[SysPathName not set]");
    EXPECT_EQ(printed(SysPathName("x/y")), "x\\y");
    // The C string of an unset path is empty and not null.
    EXPECT_STREQ(unset.c_str(), "");
}

TEST(SysPathName, SetComponentsFoldsParentFolders)
{
    struct Case
    {
        SysPathName::Components components;
        const char* text;
    };
    // A ".." removes the component before it, so a, b, .., c leaves a\c. With nothing before it,
    // it stays: in a, .., .. the first one removes a and the second finds an empty list. A "." is
    // not removed by a following "..", nor dropped by itself.
    const Case cases[] = {
        {parts({"a", "b", "..", "c"}), "a\\c"},
        {parts({"..", "a"}), "..\\a"},
        {parts({"a", "..", ".."}), ".."},
        {parts({".", "..", "b"}), ".\\..\\b"},
    };
    for (const Case& c : cases)
    {
        SysPathName path;
        path.setComponents(c.components);
        EXPECT_EQ(path.pathname(), c.text);
    }
    SysPathName path("x\\y\\z.dat");
    path.removeLastComponent();
    EXPECT_EQ(path.pathname(), "x\\y");
    // The filename is simply the last component, whether it names a file or a folder.
    EXPECT_EQ(path.filename(), "y");
}

TEST(SysPathName, ExtensionsAndCombination)
{
    SysPathName terrain("x\\terrain.psf");
    EXPECT_TRUE(terrain.hasExtension());
    EXPECT_EQ(terrain.extension(), "psf");
    terrain.setExtension("psb");
    EXPECT_EQ(terrain.pathname(), "x\\terrain.psb");

    SysPathName dotted("x\\a.b.c");
    // The extension begins at the first dot of the last component, not at the last dot, so "a.b.c"
    // has "b.c". Setting an empty extension therefore strips ".b.c" whole, and setting "tga"
    // afterwards puts the dot back.
    EXPECT_EQ(dotted.extension(), "b.c");
    dotted.setExtension("");
    EXPECT_EQ(dotted.pathname(), "x\\a");
    EXPECT_FALSE(dotted.hasExtension());
    dotted.setExtension("tga");
    EXPECT_EQ(dotted.pathname(), "x\\a.tga");

    struct Case
    {
        const char* base;
        const char* other;
        const char* combined;
    };
    // A separator is inserted only where the base does not end in one. An absolute second path,
    // with a drive or a leading separator of either kind, replaces the base, and an empty base
    // adds no separator in front.
    const Case cases[] = {
        {"pdata", "x.psb", "pdata\\x.psb"},   {"pdata\\", "x.psb", "pdata\\x.psb"},
        {"pdata/", "x.psb", "pdata\\x.psb"},  {"anything", "C:\\y", "C:\\y"},
        {"pdata", "\\x", "\\x"},              {"pdata", "/x", "/x"},
        {"", "x.psb", "x.psb"},
    };
    for (const Case& c : cases)
    {
        SysPathName path(c.base);
        path.combine(SysPathName(c.other));
        EXPECT_EQ(path.pathname(), c.combined) << c.base << " + " << c.other;
    }
    // The components must follow the combined text: b and c arrive as two parts, not as one.
    SysPathName combined("a");
    combined.combine(SysPathName("b/c"));
    EXPECT_EQ(joinedComponents(combined), "[a][b][c]");
    EXPECT_TRUE(SysPathName("/x").isAbsolute());
    EXPECT_FALSE(SysPathName("x/y").isAbsolute());
}

// The file is written as Data/Strings.dat and asked for in two other spellings, which must lead to
// the same real path.
TEST_F(PathsOnDisk, ExistenceAndDirectoryFindTheFileWhateverTheCase)
{
    writeFile("Data/Strings.dat", "text");
    const SysPathName lower("data/strings.dat");
    const SysPathName upper("DATA\\Strings.dat");
    EXPECT_TRUE(lower.existsAsFile());
    EXPECT_TRUE(upper.exists());
    EXPECT_FALSE(upper.existsAsDirectory());
    EXPECT_EQ(lower.realPath(), upper.realPath());
    // canonical() throws for a name that is not there, so this also proves that the real path can
    // be used directly with the standard library.
    EXPECT_EQ(fs::canonical(lower.realPath()), fs::canonical("Data/Strings.dat"));
    EXPECT_TRUE(SysPathName("DATA").existsAsDirectory());
    EXPECT_FALSE(SysPathName("nothing.dat").exists());
    EXPECT_FALSE(SysPathName("").exists());

    // An existing folder is its own directory, whereas a file gives the folder in front of it,
    // spelled as in the path ("DATA") and not as on disk ("Data"). A bare file name has no folder
    // part and gives an empty text.
    EXPECT_EQ(SysPathName("data").directory().pathname(), "data");
    EXPECT_EQ(upper.directory().pathname(), "DATA");
    EXPECT_EQ(SysPathName("single.dat").directory().pathname(), "");
}

TEST_F(PathsOnDisk, FileInfoHoldsLowSizeBitsAndLocalWriteTime)
{
    writeFile("small.dat", "12345");
    std::tm when{};
    // tm counts years from 1900 and months from 0, so 4 is May and month() has to return 5.
    when.tm_year = 2003 - 1900;
    when.tm_mon = 4;
    when.tm_mday = 17;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 30;
    // A negative value lets mktime work out whether daylight saving time applies on that day; a
    // fixed value could move the hour by one.
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    // mktime took the fields as local time, so hour 13 comes back only if the file information
    // converts to local time too. from_sys is needed because the file clock may count from another
    // epoch than the system clock.
    fs::last_write_time("small.dat", fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(stamp)));
    const SysFileInfo info(SysPathName("SMALL.DAT"));
    EXPECT_EQ(info.size(), 5u);
    EXPECT_TRUE(info.date().isValid());
    EXPECT_EQ(info.date().year(), 2003);
    EXPECT_EQ(info.date().month(), 5);
    EXPECT_EQ(info.date().day(), 17);
    EXPECT_EQ(info.time().hour(), 13);
    EXPECT_EQ(info.time().minute(), 45);
    EXPECT_EQ(info.time().second(), 30);
    EXPECT_FALSE(SysFileInfo().date().isValid());

    // A sparse file of 5 GiB plus 7 bytes reports the low 32 bits of its size.
    {
        // The inner block closes the stream, so an empty file exists before truncate stretches it.
        std::ofstream big("big.dat");
    }
    ASSERT_EQ(::truncate("big.dat", (5ll << 30) + 7), 0);
    // 5 GiB + 7 is 5368709127; less 4294967296 that leaves 1073741831, which is 1 GiB + 7.
    EXPECT_EQ(SysFileInfo(SysPathName("big.dat")).size(), static_cast<std::uint32_t>((5ull << 30) + 7));
}

TEST_F(PathsOnDisk, RecursiveCollectorListsOwnFilesFirstAndSkipsExcludedFolders)
{
    writeFile("root/b.psf", "");
    writeFile("root/A.PSF", "");
    writeFile("root/notes.txt", "");
    writeFile("root/sub/c.psf", "");
    writeFile("root/sub/deeper/d.psf", "");
    writeFile("root/CVS/skip.psf", "");
    writeFile("root/Old/skip.psf", "");
    writeFile("root/z.psf/inside.psf", ""); // a folder matching the pattern is not reported

    // The root is given in another case than on disk. The results keep "ROOT" as written here,
    // while the names found below it carry their spelling on disk.
    SysDirectoryCollector collector(SysPathName("ROOT"), SysPathName("*.psf"));
    collector.setRecursive(true);
    // Names differing only in case count once, so "OLD" and "old" make one entry and the set holds
    // two.
    collector.setExcludedDirectories({string("OLD"), string("cvs"), string("old")});
    EXPECT_EQ(collector.excludedDirectories().size(), 2u);
    collector.find();
    std::vector<std::string> found;
    for (const SysFileInfo& info : collector.entries())
        found.emplace_back(info.pathname().pathname().view());
    // Files of a folder come before those of its subfolders. The folder z.psf is missing as an
    // entry but is still entered, which yields inside.psf.
    const std::vector<std::string> expected = {"ROOT\\A.PSF", "ROOT\\b.psf", "ROOT\\sub\\c.psf",
                                               "ROOT\\sub\\deeper\\d.psf", "ROOT\\z.psf\\inside.psf"};
    EXPECT_EQ(found, expected);

    // Without setRecursive only the folder's own files are listed: A.PSF, b.psf and notes.txt,
    // with none of the four subfolders.
    SysDirectoryCollector flat(SysPathName("root"), SysPathName("*.*"));
    flat.find();
    ASSERT_EQ(flat.entries().size(), 3u);
    EXPECT_EQ(flat.entries()[2].pathname().filename(), "notes.txt");

    // "cvs" is excluded from the start.
    SysDirectoryCollector plain(SysPathName("root"), SysPathName("skip.psf"));
    plain.setRecursive(true);
    plain.find();
    ASSERT_EQ(plain.entries().size(), 1u);
    EXPECT_EQ(plain.entries()[0].pathname().pathname(), "root\\Old\\skip.psf");
}

TEST_F(PathsOnDisk, WalkerFollowsALinkedFolderOnce)
{
    writeFile("loop/a.dat", "");
    // The link target is relative to the folder holding the link, so loop/back leads to the parent
    // of loop, which contains loop again. Without a check for folders already visited the walk
    // would go round and report a.dat repeatedly.
    fs::create_directory_symlink("..", "loop/back");
    SysDirectoryCollector collector(SysPathName("loop"), SysPathName("*.dat"));
    collector.setRecursive(true);
    collector.find();
    EXPECT_EQ(collector.entries().size(), 1u);
}

TEST(SysPathName, PersistsTheUnsetByteThenTheText)
{
    // The inner block destroys the PerOstream before the bytes are taken from the target.
    const auto writtenBytes = [](const SysPathName& path) {
        std::ostringstream target(std::ios::binary);
        {
            PerOstream out(target);
            out << path;
        }
        return target.str();
    };
    // Tag 0 and id 100 of the path; tag 0 and the unset byte in raw mode; the text in place.
    const std::string set = writtenBytes(SysPathName("data/x.dat"));
    // The length is given because the bytes contain zeros, at which a plain C string would end: 5
    // + 2 + 9 + 10 = 26. The text stands in a literal of its own, as its leading "da" would
    // otherwise be read as part of the hex escape before it.
    EXPECT_EQ(set, std::string("\x00\x64\x00\x00\x00"
                               "\x00\x00"
                               "\x00\x65\x00\x00\x00\x0a\x00\x00\x00"
                               "data\\x.dat",
                               26));
    // An unset path ends after its byte of 1; no text follows, which makes 7 bytes.
    const std::string unset = writtenBytes(SysPathName());
    EXPECT_EQ(unset, std::string("\x00\x64\x00\x00\x00\x00\x01", 7));

    const auto read = [](const std::string& bytes) {
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        // Starting from a set path shows that reading replaces the old text, and that it can turn
        // a set path into an unset one.
        SysPathName path("something else");
        in >> path;
        return path;
    };
    const SysPathName readSet = read(set);
    EXPECT_EQ(readSet.pathname(), "data\\x.dat");
    EXPECT_EQ(readSet.components().size(), 2u);
    EXPECT_FALSE(read(unset).isSet());
}

TEST_F(PathsOnDisk, WalkKeepsTheProgressDisplayAlive)
{
    struct CountingReporter : BaseProgressReporter
    {
        int reports = 0;
        float doReport(float) override
        {
            ++reports;
            return 0.0f;
        }
        void doRefresh() override {}
    } reporter;
    writeFile("walk/a.dat", "");
    writeFile("walk/b.dat", "");
    writeFile("walk/sub/c.dat", "");
    // The reporter is a local object, so it has to be cleared as the current one before the test
    // returns.
    setCurrentProgressReporter(&reporter);
    SysDirectoryCollector collector(SysPathName("walk"), SysPathName("*.dat"));
    collector.setRecursive(true);
    collector.find();
    clearCurrentProgressReporter();
    EXPECT_EQ(collector.entries().size(), 3u);
    // At least one report per file found.
    EXPECT_GE(reporter.reports, 3);
}
