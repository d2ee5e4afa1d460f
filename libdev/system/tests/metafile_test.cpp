/*
 * Builds small archives byte by byte and checks how entries are found, read and refused, and when
 * data files come from an archive instead of the disk. The helpers at the top compose the archive
 * bytes, and readEntry opens one entry through SysMetaFile and SysMetaFileIstream. The archive
 * name and the use switch are static state of SysMetaFile, so a test sets what it depends on
 * before it reads. Messages are checked by capturing stderr, and the switch that is read once is
 * checked in child processes.
 */
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/metafileistream.hpp"
#include "system/registry.hpp"

#include "platform/registry/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>

using testsupport::writeFile;

namespace
{
// Gives the value as four bytes, lowest first, whatever the host's byte order: 0x10000 becomes 00
// 00 01 00.
std::string word(std::uint32_t value)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += static_cast<char>((value >> (8 * i)) & 0xff);
    return text;
}

// One directory record: name length, name, start, size and a closing zero byte. The start counts
// from the first byte after the directory, not from the start of the file. For "a.txt" the record
// takes 4 + 5 + 4 + 4 + 1 = 18 bytes.
std::string entry(const std::string& name, std::uint32_t start, std::uint32_t size)
{
    return word(static_cast<std::uint32_t>(name.size())) + name + word(start) + word(size) + std::string(1, '\0');
}

// A plain (mode 0) archive: header, empty leading text, count, directory chain start, entries, data.
std::string plainArchive(std::uint32_t count, const std::string& directory, const std::string& data)
{
    // The fixed part is 4 + 4 + 4 + 1 = 13 bytes. The count is passed separately from the records
    // so that a test can make the two disagree.
    return "HEAD" + word(0) + word(count) + std::string(1, '\0') + directory + data;
}

// Reads a whole entry, or "" when the archive or the entry cannot be read. The name has to be set
// before the SysMetaFile is made, since that object is given no path of its own. It stays set
// after the call.
std::string readEntry(const char* archive, const char* name, int mode = SysMetaFileIstream::BINARY)
{
    SysMetaFile::setMetaFileName(SysPathName(archive));
    SysMetaFileIstream in(SysMetaFile(), SysPathName(name), mode);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string readStream(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes through the platform layer, not SysRegistry, so it works before the company and product
// names are set. The path must match the names the tests set later.
void setUseMetaFileValue(const char* value)
{
    platform::registry::setString(platform::registry::Hive::currentUser, "SOFTWARE\\Orvane\\Velmora 2\\Metafile",
                                  "use metafile", value);
}
} // namespace

TEST(SysMetaFile, ReadsAPlainArchiveAndTheFirstOfTwoEqualNames)
{
    // Case and the kind of slash do not matter in a lookup, so both records match the name asked
    // for. The first one, at start 0, gives "abc"; the second would give "def".
    writeFile("plain.met", plainArchive(2, entry("data\\a.txt", 0, 3) + entry("DATA/A.TXT", 3, 3), "abcdef"));
    EXPECT_EQ(readEntry("plain.met", "Data/A.txt"), "abc");
}

TEST(SysMetaFile, AnEntryIsLookedUpWithoutAMessage)
{
    writeFile("plain.met", plainArchive(1, entry("data\\a.txt", 0, 3), "abc"));
    SysMetaFile::setMetaFileName(SysPathName("plain.met"));
    // Asking whether an entry exists is silent even when it does not, whereas opening a missing
    // entry writes a message.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SysMetaFile().hasEntry(SysPathName("Data/A.txt")));
    EXPECT_FALSE(SysMetaFile().hasEntry(SysPathName("data/b.txt")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SysMetaFile, DamagedArchivesAndMissingEntriesReadEmptyWithAMessage)
{
    const std::string good = entry("a.txt", 0, 3);
    struct Case
    {
        const char* name;
        std::string archive;
        const char* message;
    };
    // Each case breaks one field and leaves the rest plausible. The cut directory keeps 10 of 18
    // bytes: the length, the name and one byte of the start. In "start beyond the data",
    // 0xfffffffe + 3 wraps to 1 in 32 bits, so a bounds check that simply adds the two would let
    // it pass.
    const Case cases[] = {
        {"count beyond the file", plainArchive(0xffffffffu, good, "abc"), "is damaged"},
        {"name beyond the file", plainArchive(1, word(0x7ffffff0u) + "a.txt", "abc"), "is damaged"},
        {"directory cut short", plainArchive(1, good.substr(0, 10), ""), "is damaged"},
        {"leading text beyond the file", "HEAD" + word(0x10000) + word(0), "is damaged"},
        {"header cut short", "HE", "is damaged"},
        {"size beyond the data", plainArchive(1, entry("a.txt", 0, 4), "abc"), "lies beyond the end"},
        {"start beyond the data", plainArchive(1, entry("a.txt", 0xfffffffeu, 3), "abc"), "lies beyond the end"},
        {"no such entry", plainArchive(1, entry("b.txt", 0, 3), "abc"), "has no entry \"a.txt\""},
    };
    for (const Case& c : cases)
    {
        writeFile("damaged.met", c.archive);
        testing::internal::CaptureStderr();
        EXPECT_EQ(readEntry("damaged.met", "a.txt"), "") << c.name;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(readEntry("missing.met", "a.txt"), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open the archive \"missing.met\""),
              std::string::npos);
    // Some platforms let a directory be opened like a file and fail only on reading, so it has to
    // be reported as an archive that cannot be opened.
    std::filesystem::create_directories("folder.met");
    testing::internal::CaptureStderr();
    EXPECT_EQ(readEntry("folder.met", "a.txt"), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open the archive"), std::string::npos);
}

TEST(SysMetaFile, TheRegistrySwitchIsReadOnceAndCanBeOverridden)
{
    // The switch is read once per process, so each case needs a process of its own. The threadsafe
    // style starts the child afresh, with nothing read yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* value; // nullptr: no value
        bool force;        // setUseMetaFile(false) before the first query
        int use;
    };
    // The off words count in any letter case, a missing value means on, and a forced false wins
    // over a stored "yes".
    const Case cases[] = {
        {"OFF", false, 0}, {"False", false, 0}, {"no", false, 0},  {"0", false, 0},
        {"yes", false, 1}, {"1", false, 1},     {nullptr, false, 1}, {"yes", true, 0},
    };
    for (const Case& c : cases)
    {
        // The old value is deleted first so that the nullptr case really finds none. Both names
        // are set before the first query because the registry path is built from them. The exit
        // code is 1 only if both queries say on, so a second registry read, which would find "no",
        // turns an expected 1 into 0.
        EXPECT_EXIT(
            {
                platform::registry::KeyHandle key = 0;
                platform::registry::createKey(platform::registry::Hive::currentUser,
                                              "SOFTWARE\\Orvane\\Velmora 2\\Metafile", &key);
                platform::registry::deleteValue(key, "use metafile");
                platform::registry::closeKey(key);
                if (c.value)
                    setUseMetaFileValue(c.value);
                SysRegistry::instance().setCompanyName("Orvane");
                SysRegistry::instance().setProductName("Velmora 2");
                if (c.force)
                    SysMetaFile::setUseMetaFile(false);
                const bool first = SysMetaFile::useMetaFile();
                setUseMetaFileValue("no"); // later queries do not read the registry again
                std::exit(first && SysMetaFile::useMetaFile() ? 1 : 0);
            },
            testing::ExitedWithCode(c.use), "")
            << (c.value ? c.value : "no value");
    }
}

TEST(SysMetaFile, DataFilesComeFromTheArchiveOrFromDisk)
{
    // The two sources hold different texts, so the result shows which one was read. The entry's
    // size of 9 covers "archive" and its CR LF.
    writeFile("Data/Strings.dat", "disk\r\nfile\r\n");
    writeFile("data.met", plainArchive(1, entry("data\\strings.dat", 0, 9), "archive\r\n"));
    SysMetaFile::setMetaFileName(SysPathName("data.met"));

    SysMetaFile::setUseMetaFile(true);
    EXPECT_EQ(readStream(*sysOpenDataFile(SysPathName("DATA\\strings.dat"))), "archive\n");
    EXPECT_EQ(readStream(*sysOpenDataFile(SysPathName("data/strings.dat"), false)), "archive\r\n");

    SysMetaFile::setUseMetaFile(false);
    EXPECT_EQ(readStream(*sysOpenDataFile(SysPathName("data/strings.dat"))), "disk\nfile\n");
    // The file was written as "Data/Strings.dat", so the disk lookup must ignore letter case as
    // the archive lookup does.
    EXPECT_EQ(readStream(*sysOpenDataFile(SysPathName("DATA/STRINGS.DAT"), false)), "disk\r\nfile\r\n");
    EXPECT_FALSE(sysOpenDataFile(SysPathName("data/missing.dat"))->good());

    // With "Metafile"/"use metafile" off in the registry, readers read from disk.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setUseMetaFileValue("off");
            SysRegistry::instance().setCompanyName("Orvane");
            SysRegistry::instance().setProductName("Velmora 2");
            SysMetaFile::setMetaFileName(SysPathName("data.met"));
            std::exit(readStream(*sysOpenDataFile(SysPathName("data/strings.dat"))) == "disk\nfile\n" ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
}

// The directory is kept between opens while the archive file stays the same: another file put
// in its place, or one written moments ago, is read afresh.
TEST(SysMetaFile, AnArchiveReplacedAtItsPathIsReadAfresh)
{
    namespace fs = std::filesystem;
    // An hour-old time keeps the archive from counting as just written, so its directory may be
    // kept for the second read.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    writeFile("kept.met", plainArchive(1, entry("a.txt", 0, 3), "one"));
    fs::last_write_time("kept.met", old);
    EXPECT_EQ(readEntry("kept.met", "a.txt"), "one");
    EXPECT_EQ(readEntry("kept.met", "a.txt"), "one");

    // The same size and modification time, another file.
    writeFile("next.met", plainArchive(1, entry("b.txt", 0, 3), "two"));
    // Both archives are 13 + 18 + 3 = 34 bytes long and now share one time, so only the file's
    // identity tells them apart. With the old directory still in use, "b.txt" would not be found
    // and the read would give "".
    fs::last_write_time("next.met", old);
    fs::rename("next.met", "kept.met");
    EXPECT_EQ(readEntry("kept.met", "b.txt"), "two");

    // Rewritten in place just now, the same size again.
    writeFile("kept.met", plainArchive(1, entry("c.txt", 0, 3), "new"));
    EXPECT_EQ(readEntry("kept.met", "c.txt"), "new");
    // Path, file and size match the previous write, and the times may be too close to differ. Only
    // the rule that a recent archive is read again makes "d.txt" visible.
    writeFile("kept.met", plainArchive(1, entry("d.txt", 0, 3), "now"));
    EXPECT_EQ(readEntry("kept.met", "d.txt"), "now");
}
