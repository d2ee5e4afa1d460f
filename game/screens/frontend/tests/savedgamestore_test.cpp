// The saved-game store on files in the test's data folder: the accepted save names, the index
// files and their bytes, time points and file names that never collide, saves that fail whole,
// the retry saves' life, the rebuild of lost indexes, and damaged or hostile files.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/frontend/campaigndescriptor.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "base/progressreporter.hpp"
#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstracker.hpp"
#include "gui/stringtable.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Splits the 64-bit count into the two 32-bit halves a file time holds. 134120900960000000 is
// 0x01DC7E3FB2AD1800, so low becomes 0xB2AD1800 and high 0x01DC7E3F. ticksOf is the inverse.
VLGuiTimePoint pointAt(std::uint64_t ticks)
{
    VLGuiTimePoint point;
    point.setFileTime({static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)});
    return point;
}

std::uint64_t ticksOf(const VLGuiTimePoint& point)
{
    // The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32
    // is undefined.
    return std::uint64_t(point.fileTime().high) << 32 | point.fileTime().low;
}

// A descriptor as the file holds it, written field by field apart from the class under test.
struct DescriptorRecord
{
    std::uint64_t ticks = 0;
    std::string name;
    // Kept as plain text so that a test can put any path into a file, including ones the store
    // must refuse.
    std::string path;
    bool retry = false;

    // The record carries the real descriptor's class name, so it stands in for that class when it
    // is streamed.
    static const char* perClassName() { return "VLGuiCampaignDescriptor"; }
    friend void perWrite(PerOstream& out, const DescriptorRecord& record)
    {
        // The order is the file format: time point, name, path, retry flag. It must be kept in
        // step with what the store reads, or the index tests feed it garbage.
        out << pointAt(record.ticks) << string(record.name) << SysPathName(record.path) << record.retry;
    }
};

// The count is written as given and not compared with the number of records.
std::string indexBytes(const std::vector<DescriptorRecord>& records, std::uint32_t count)
{
    std::ostringstream bytes;
    PerOstream out(bytes);
    perWriteCount(out, count);
    for (const DescriptorRecord& record : records)
        out << record;
    return bytes.str();
}

std::string indexBytes(const std::vector<DescriptorRecord>& records)
{
    return indexBytes(records, static_cast<std::uint32_t>(records.size()));
}

// One record with no count before it, which is the layout the tests use for kwikdesc.bin.
std::string recordBytes(const DescriptorRecord& record)
{
    std::ostringstream bytes;
    PerOstream out(bytes);
    out << record;
    return bytes.str();
}

fs::path savesFolder()
{
    return VLGuiSavedGameFiles::folder();
}

// Goes through the store's own path rule, so a path that does not have the store's form gives an
// empty result and not a file elsewhere.
fs::path fileOf(const VLGuiCampaignDescriptor& descriptor)
{
    return VLGuiSavedGameFiles::fileOf(descriptor.path());
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderContents()
{
    // Keyed by file name because a directory iterator promises no order; two snapshots can then be
    // compared with ==.
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(savesFolder()))
        contents[entry.path().filename().string()] = testsupport::readFile(entry.path());
    return contents;
}

// Puts all four fields into one text, with the time in full 100 ns ticks, so that equal texts mean
// equal descriptors and a failed comparison prints readably.
std::string describe(const VLGuiCampaignDescriptor& descriptor)
{
    std::ostringstream text;
    text << ticksOf(descriptor.timePoint()) << " '" << descriptor.name().c_str() << "' "
         << descriptor.path().pathname().c_str() << (descriptor.isRetry() ? " retry" : "");
    return text.str();
}

// Joins the save, retry and spare descriptors, so a change to any of the three shows up in one
// comparison.
std::string describe(const VLGuiCampaign& campaign)
{
    return describe(campaign.saveDescriptor()) + " | " + describe(campaign.retryDescriptor()) + " | " +
           describe(campaign.spareDescriptor());
}

// Keeps the list's own order, so comparing two results checks the sorting as well as the entries.
std::vector<std::string> describe(const VLGuiSavedGameStore::Descriptors& list)
{
    std::vector<std::string> texts;
    for (const auto& entry : list)
        texts.push_back(describe(*entry.second));
    return texts;
}

// The least a reporter can be: it hands each position back unchanged and draws nothing. The load
// test needs one installed to have its steps timed.
class ProgressRecorder : public BaseProgressReporter
{
protected:
    float doReport(float position) override { return position; }
    void doRefresh() override {}
};

// The demo's string library in the working folder, installed for the test.
class SavedGames : public testing::Test
{
protected:
    void SetUp() override
    {
        // Overwriting is allowed because an earlier test may have left its copy in the same
        // working folder.
        fs::copy_file(testsupport::demoDir() / "vl2strings.txt", testsupport::workDir() / "vl2strings.txt",
                      fs::copy_options::overwrite_existing);
        pTable_ = std::make_unique<GuiStringTable>(SysPathName("vl2strings.dll"));
        // Only the bare pointer is handed over; the fixture keeps ownership through pTable_.
        installGuiStringTable(pTable_.get());
        fs::create_directories(savesFolder());
    }
    // Runs before the fixture's members are destroyed, so the installed pointer is gone before the
    // table it points to.
    void TearDown() override { removeGuiStringTable(); }

private:
    std::unique_ptr<GuiStringTable> pTable_;
};
} // namespace

TEST(SaveNames, OnlyTheStoresOwnFormNamesAFile)
{
    const struct
    {
        const char* text;
        // Zero stands for a refused text. The cases show that letter case and backslashes do not
        // matter, that numbers run from 10001 to 99996 with exactly five digits and no sign, and
        // that doubled slashes, dot-dot, a leading or trailing slash, a colon or a missing folder
        // are refused.
        unsigned number;
    } cases[] = {{"savedgames/sav12345.cpn", 12345},
                 {"SavedGames\\SAV10001.CPN", 10001},
                 {"savedgames/sav99996.cpn", 99996},
                 {"savedgames/sav99997.cpn", 0},
                 {"savedgames/sav10000.cpn", 0},
                 {"savedgames/sav1234.cpn", 0},
                 {"savedgames/sav+1234.cpn", 0},
                 {"savedgames//sav12345.cpn", 0},
                 {"savedgames/../sav12345.cpn", 0},
                 {"../outside.cpn", 0},
                 {"/savedgames/sav12345.cpn", 0},
                 {"sav12345.cpn", 0},
                 {"savedgames/sav12345.cpn/", 0},
                 {"savedgames:sav12345.cpn", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VLGuiSavedGameFiles::saveNumber(c.text), c.number) << c.text;
    EXPECT_EQ(VLGuiSavedGameFiles::storedPath(12345), string("savedgames/sav12345.cpn"));
    // Whatever the spelling of the stored path, the file on disk is the lower-case one, so
    // differently written paths cannot lead to two files on a case-sensitive system.
    EXPECT_EQ(VLGuiSavedGameFiles::fileOf(SysPathName("SAVEDGAMES\\sav12345.CPN")),
              VLGuiSavedGameFiles::folder() / "sav12345.cpn");
    // An empty path is the answer for a refused one; callers have to check for it before touching
    // the disk.
    EXPECT_TRUE(VLGuiSavedGameFiles::fileOf(SysPathName("../outside.cpn")).empty());
}

TEST(SaveNames, DrawsRefuseTakenNumbersAndFallBackToTheFirstFree)
{
    // These tests do not use the SavedGames fixture, so the folder has to be made here.
    fs::create_directories(VLGuiSavedGameFiles::folder());
    // With this file on disk 10001 is in use even when the predicate calls it free. That is why
    // the first case below expects 10002 and the third finds nothing.
    testsupport::writeFile(VLGuiSavedGameFiles::folder() / "sav10001.cpn", "x");
    // Builds a predicate that calls all numbers taken except a and b; passing the same number
    // twice leaves a single free one.
    const auto allBut = [](unsigned a, unsigned b) { return [a, b](unsigned n) { return n != a && n != b; }; };
    const struct
    {
        VLGuiCampaignDescriptor::NumberTaken taken;
        unsigned expected;
    } cases[] = {{allBut(10001, 10002), 10002},
                 {allBut(99996, 99996), 99996},
                 {allBut(10001, 10001), 0},
                 {[](unsigned) { return true; }, 0}};
    for (const auto& c : cases)
    {
        VLGuiCampaignDescriptor descriptor;
        // When no number is left setName returns false, yet the name is still set; the path stays
        // unset and the number is 0.
        EXPECT_EQ(descriptor.setName("A", c.taken), c.expected != 0);
        EXPECT_EQ(descriptor.name(), string("A"));
        EXPECT_EQ(descriptor.saveNumber(), c.expected);
        EXPECT_EQ(descriptor.path().isSet(), c.expected != 0);
    }
    // Free draws lie between 10001 and 99996 and never name an existing file.
    for (int i = 0; i < 200; ++i)
    {
        VLGuiCampaignDescriptor descriptor;
        ASSERT_TRUE(descriptor.setName(""));
        // saveNumber gives 0 for anything outside 10001 to 99996, so this one check covers the
        // range and the form of the path.
        EXPECT_NE(descriptor.saveNumber(), 0u) << descriptor.path();
        EXPECT_NE(descriptor.saveNumber(), 10001u);
    }
}

TEST_F(SavedGames, FirstUseWritesEmptyIndexesAndTheDescriptorsBytes)
{
    // SetUp has already made the folder; removing it lets the constructor start from nothing.
    fs::remove_all(savesFolder());
    {
        VLGuiSavedGameStore store;
        EXPECT_TRUE(fs::is_directory(savesFolder()));
        // An empty index is just its 32-bit count of zero, hence four zero bytes.
        EXPECT_EQ(testsupport::readFile(savesFolder() / "descrips.bin"), std::string(4, '\0'));
        EXPECT_EQ(testsupport::readFile(savesFolder() / "retrys.bin"), std::string(4, '\0'));
        // The quick save's descriptor has no empty form: without a quick save there is no file.
        EXPECT_FALSE(fs::exists(savesFolder() / "kwikdesc.bin"));
        EXPECT_FALSE(store.hasQuickSave());
    }

    // A listed descriptor as the file holds it, read and written again byte for byte.
    const DescriptorRecord record{134120900960000000ull, "A", "savedgames/sav12345.cpn", false};
    // One byte is enough, since the entry is taken from the index and this save is never loaded.
    testsupport::writeFile(savesFolder() / "sav12345.cpn", "x");
    testsupport::writeFile(savesFolder() / "descrips.bin", indexBytes({record}));
    VLGuiSavedGameStore store;
    ASSERT_EQ(store.savedGames().size(), 1u);
    const VLGuiCampaignDescriptor& listed = *store.savedGames().begin()->second;
    EXPECT_EQ(ticksOf(listed.timePoint()), record.ticks);
    // The ticks count 100 ns from the start of 1601. 13412090096 s less the 11644473600 s up to
    // 1970 leaves 1767616496 s, which is 5 January 2026, 12:34:56 UTC, so the fields are read
    // without a time zone shift.
    EXPECT_EQ(listed.timePoint().year(), 2026);
    EXPECT_EQ(listed.timePoint().month(), 1);
    EXPECT_EQ(listed.timePoint().day(), 5);
    EXPECT_EQ(listed.timePoint().hour(), 12);
    EXPECT_EQ(listed.timePoint().minute(), 34);
    EXPECT_EQ(listed.timePoint().second(), 56);
    VLGuiCampaign campaign;
    // Adding a save rewrites the index, which makes the store write back the entry it has just
    // read.
    ASSERT_TRUE(store.newSave(campaign, "B"));
    const std::string written = testsupport::readFile(savesFolder() / "descrips.bin");
    // The count is stored low byte first. The explicit length is needed because the literal
    // contains zero bytes.
    EXPECT_EQ(written.substr(0, 4), std::string("\x02\0\0\0", 4));
    // The ticks 0x01DC7E3FB2AD1800 with the low byte first; the leading zero byte again calls for
    // an explicit length.
    EXPECT_NE(written.find(std::string("\x00\x18\xAD\xB2\x3F\x7E\xDC\x01", 8)), std::string::npos);
    // Latest first: the older entry ends the file, and reads back as it was.
    VLGuiSavedGameStore reread;
    ASSERT_EQ(reread.savedGames().size(), 2u);
    const VLGuiCampaignDescriptor& last = *reread.savedGames().rbegin()->second;
    EXPECT_EQ(describe(last), describe(listed));
    EXPECT_EQ(last.name(), string("A"));
    EXPECT_EQ(last.saveNumber(), 12345u);
    EXPECT_FALSE(last.isRetry());
}

TEST_F(SavedGames, NewTimePointsMoveOnPastListedKeys)
{
    // Every millisecond of the next three seconds is a listed key (all naming one file).
    VLGuiTimePoint now;
    now.setToNow();
    // A millisecond is 10000 ticks, so this rounds down to a whole millisecond, the grid on which
    // the held keys lie.
    const std::uint64_t start = ticksOf(now) / 10000 * 10000;
    std::vector<DescriptorRecord> records;
    // Counts down from 2999 to 0 so that the records are written latest first, as the store orders
    // them.
    for (std::uint64_t ms = 3000; ms-- > 0;)
        records.push_back({start + ms * 10000, "held", "savedgames/sav12345.cpn", false});
    testsupport::writeFile(savesFolder() / "sav12345.cpn", "x");
    testsupport::writeFile(savesFolder() / "descrips.bin", indexBytes(records));
    VLGuiSavedGameStore store;
    // Entries are told apart by time point alone: 3000 of them sharing one file are all kept.
    ASSERT_EQ(store.savedGames().size(), 3000u);

    VLGuiCampaign campaign;
    ASSERT_TRUE(store.newSave(campaign, "first"));
    // A copy, because the next save gives the campaign a new descriptor.
    const VLGuiCampaignDescriptor first = campaign.saveDescriptor();
    ASSERT_TRUE(store.newSave(campaign, "second"));
    const VLGuiCampaignDescriptor second = campaign.saveDescriptor();
    // Guards the checks below. Beyond start plus 30000000 ticks no key is held, and a save could
    // keep its plain time point.
    ASSERT_LT(ticksOf(second.timePoint()), start + 3000 * 10000) << "the saves took over three seconds";
    // Each is 100 ns past its millisecond's listed key, or past the other save in that millisecond.
    EXPECT_EQ(ticksOf(first.timePoint()) % 10000, 1u);
    // Two saves may fall in the same millisecond. The first then ends in 0001 and the second in
    // 0002; otherwise both end in 0001.
    if (ticksOf(second.timePoint()) / 10000 == ticksOf(first.timePoint()) / 10000)
        EXPECT_EQ(ticksOf(second.timePoint()), ticksOf(first.timePoint()) + 1);
    else
        EXPECT_EQ(ticksOf(second.timePoint()) % 10000, 1u);
    EXPECT_NE(first.saveNumber(), second.saveNumber());
    EXPECT_NE(first.saveNumber(), 12345u);
    EXPECT_EQ(store.savedGames().size(), 3002u);
    EXPECT_EQ(store.savedGames().count(first.timePoint()), 1u);
    EXPECT_EQ(store.savedGames().count(second.timePoint()), 1u);
    EXPECT_EQ(store.savedGames().at(first.timePoint())->name(), string("first"));
}

TEST_F(SavedGames, AnOverwriteMovesToTheTopAndKeepsItsFile)
{
    VLGuiSavedGameStore store;
    VLGuiCampaign campaign;
    ASSERT_TRUE(store.newSave(campaign, "older"));
    // Copied before the overwrite, which replaces the time point; the old key is needed again
    // below to show that it is gone.
    const VLGuiCampaignDescriptor older = campaign.saveDescriptor();
    ASSERT_TRUE(store.newSave(campaign, "newer"));
    ASSERT_EQ(store.savedGames().begin()->second->name(), string("newer"));

    ASSERT_TRUE(store.overwriteSave(campaign, older.timePoint()));
    ASSERT_EQ(store.savedGames().size(), 2u);
    const VLGuiCampaignDescriptor& top = *store.savedGames().begin()->second;
    EXPECT_EQ(top.name(), string("older"));
    EXPECT_EQ(top.path(), older.path());
    EXPECT_GT(top.timePoint(), older.timePoint());
    EXPECT_EQ(store.savedGames().begin()->first, top.timePoint());
    EXPECT_EQ(describe(campaign.saveDescriptor()), describe(top));
    // The entry was moved to its new key, so the old time point no longer finds anything and the
    // call fails.
    EXPECT_FALSE(store.overwriteSave(campaign, older.timePoint()));

    // The file's own descriptor and the index agree with the list.
    VLGuiSavedGameStore again;
    EXPECT_EQ(describe(again.savedGames()), describe(store.savedGames()));
    // Loading reads the descriptor inside the save file, which has to carry the new time point
    // just as the index does.
    const std::unique_ptr<VLGuiCampaign> pLoaded = again.loadSavedGame(top.timePoint());
    ASSERT_TRUE(pLoaded);
    EXPECT_EQ(describe(pLoaded->saveDescriptor()), describe(top));
}

TEST_F(SavedGames, AFailedSaveChangesNothing)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    VLGuiCampaign campaign;
    // A long name makes every save of the campaign (its spare descriptor after the retry point)
    // larger than the child may write.
    ASSERT_TRUE(store.newSave(campaign, string(std::string(6000, 'n'))));
    const VLGuiTimePoint saved = campaign.saveDescriptor().timePoint();
    ASSERT_TRUE(store.saveRetryPoint(campaign));
    ASSERT_TRUE(store.overwriteSave(campaign, saved));
    const VLGuiTimePoint overwritten = campaign.saveDescriptor().timePoint();
    // One is the campaign's own retry save, the other the copy made for the overwritten save.
    ASSERT_EQ(store.retrySaves().size(), 2u);
    const std::map<std::string, std::string> before = folderContents();
    const std::string campaignBefore = describe(campaign);
    const std::vector<std::string> savesBefore = describe(store.savedGames());
    const std::vector<std::string> retriesBefore = describe(store.retrySaves());

    // The file size limit is set in a child, because a lowered hard limit cannot normally be
    // raised again and would hit the later tests. The child has its own copy of the store's memory
    // but shares the folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // 4096 bytes for both the soft and the hard limit, less than the 6000 characters of the
        // name alone.
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write returns an error, and that is the case to be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        // The exit status is the child's way to report. Each check has its own bit, so a status of
        // 9 means that 1 and 8 both failed.
        int result = 0;
        if (store.overwriteSave(campaign, overwritten))
            result |= 1;
        if (store.quickSave(campaign) || store.hasQuickSave())
            result |= 2;
        if (describe(campaign) != campaignBefore)
            result |= 4;
        if (describe(store.savedGames()) != savesBefore || describe(store.retrySaves()) != retriesBefore)
            result |= 8;
        // Leaves without running destructors. Otherwise the child's copy of the campaign would
        // delete its retry save in the folder the parent is about to compare.
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the overwrite reported success, 2: the quick save, 4: the campaign's descriptors changed, 8: the lists";
    const std::map<std::string, std::string> after = folderContents();
    // The equal number of files shows that no partly written file was left behind; the loop then
    // compares the bytes.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
}

TEST_F(SavedGames, RetrySavesBelongToOneCampaignOrFileEach)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    // Held by pointer so that the test can choose the moment of its destruction at the end.
    auto pCampaign = std::make_unique<VLGuiCampaign>();
    ASSERT_TRUE(store.newSave(*pCampaign, "realm map"));
    const VLGuiCampaignDescriptor real = pCampaign->saveDescriptor();

    // The retry point: a retry file, the campaign's own descriptor unchanged.
    ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
    const VLGuiCampaignDescriptor retry = pCampaign->retryDescriptor();
    EXPECT_TRUE(retry.isRetry());
    EXPECT_TRUE(retry.fileExists());
    EXPECT_EQ(describe(pCampaign->saveDescriptor()), describe(real));
    EXPECT_EQ(store.retrySaves().count(retry.timePoint()), 1u);

    // Each save gets its own copy; deleting one save deletes its copy alone.
    ASSERT_TRUE(store.newSave(*pCampaign, "one"));
    const VLGuiCampaignDescriptor one = pCampaign->saveDescriptor();
    ASSERT_TRUE(store.newSave(*pCampaign, "two"));
    const VLGuiCampaignDescriptor two = pCampaign->saveDescriptor();
    // The campaign's retry point plus one copy each for "one" and "two".
    ASSERT_EQ(store.retrySaves().size(), 3u);
    std::vector<VLGuiCampaignDescriptor> copies;
    for (const auto& entry : store.retrySaves())
        if (!(entry.first == retry.timePoint()))
            copies.push_back(*entry.second);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_TRUE(store.deleteSave(one.timePoint()));
    EXPECT_FALSE(fs::exists(fileOf(one)));
    EXPECT_EQ(store.retrySaves().size(), 2u);
    EXPECT_TRUE(retry.fileExists());
    // The two results add up to 1 when exactly one copy is left, without assuming which of them
    // belonged to "one".
    EXPECT_EQ(copies[0].fileExists() + copies[1].fileExists(), 1);
    EXPECT_TRUE(two.fileExists());

    // A loaded save gets a copy of its own, which goes with the campaign; the file's stays.
    const std::map<std::string, std::string> beforeLoad = folderContents();
    {
        std::unique_ptr<VLGuiCampaign> pLoaded = store.loadSavedGame(two.timePoint());
        ASSERT_TRUE(pLoaded);
        EXPECT_EQ(describe(pLoaded->saveDescriptor()), describe(two));
        EXPECT_TRUE(pLoaded->retryDescriptor().fileExists());
        // The campaign's own, the copy kept for "two" and the loaded campaign's private one.
        EXPECT_EQ(store.retrySaves().size(), 3u);
    }
    EXPECT_EQ(store.retrySaves().size(), 2u);
    std::map<std::string, std::string> afterLoad = folderContents();
    // The index is left out on both sides, so the comparison is of the save files; the number of
    // listed retries was checked just above.
    afterLoad.erase("retrys.bin");
    std::map<std::string, std::string> expected = beforeLoad;
    expected.erase("retrys.bin");
    EXPECT_EQ(afterLoad, expected);

    // A retry save loads with the real descriptor as its own; taking its retry descriptor out
    // keeps that retry save when the campaign goes.
    {
        std::unique_ptr<VLGuiCampaign> pRetried = store.loadRetryGame(retry.timePoint());
        ASSERT_TRUE(pRetried);
        // The retry point was made before "one" and "two", so it leads back to the "realm map"
        // save.
        EXPECT_EQ(describe(pRetried->saveDescriptor()), describe(real));
        EXPECT_FALSE(pRetried->retryDescriptor().timePoint().isSet());
        ASSERT_TRUE(store.saveRetryPoint(*pRetried));
        // Taking the descriptor hands the retry save over: the campaign keeps none and no longer
        // deletes the file, so it has to be deleted explicitly below.
        const VLGuiCampaignDescriptor taken = pRetried->descriptor();
        EXPECT_FALSE(pRetried->retryDescriptor().isRetry());
        pRetried.reset();
        EXPECT_TRUE(taken.fileExists());
        EXPECT_TRUE(store.deleteRetry(taken.timePoint()));
        EXPECT_FALSE(taken.fileExists());
    }

    // A retry descriptor whose file is gone: destruction leaves the retry index untouched.
    fs::remove(fileOf(retry));
    const std::string index = testsupport::readFile(savesFolder() / "retrys.bin");
    // Equal bytes alone would not reveal an index rewritten with the same content, so the write
    // time is compared too.
    const auto written = fs::last_write_time(savesFolder() / "retrys.bin");
    pCampaign.reset();
    EXPECT_EQ(testsupport::readFile(savesFolder() / "retrys.bin"), index);
    EXPECT_EQ(fs::last_write_time(savesFolder() / "retrys.bin"), written);
}

TEST_F(SavedGames, DestroyingACampaignDeletesItsRetrySave)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    // Declared outside the block so that the file can still be looked for after the campaign is
    // destroyed.
    VLGuiCampaignDescriptor retry;
    {
        VLGuiCampaign campaign;
        ASSERT_TRUE(store.saveRetryPoint(campaign));
        retry = campaign.retryDescriptor();
        ASSERT_TRUE(retry.fileExists());
        // A second retry point replaces the first.
        ASSERT_TRUE(store.saveRetryPoint(campaign));
        EXPECT_FALSE(retry.fileExists());
        retry = campaign.retryDescriptor();
        EXPECT_EQ(store.retrySaves().size(), 1u);
    }
    EXPECT_FALSE(retry.fileExists());
    EXPECT_TRUE(store.retrySaves().empty());
    EXPECT_EQ(testsupport::readFile(savesFolder() / "retrys.bin"), std::string(4, '\0'));
}

TEST_F(SavedGames, LostIndexesAreRebuiltFromTheSaves)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    VLGuiCampaign campaign;
    ASSERT_TRUE(store.newSave(campaign, "first"));
    ASSERT_TRUE(store.saveRetryPoint(campaign));
    ASSERT_TRUE(store.newSave(campaign, "second"));
    ASSERT_TRUE(store.quickSave(campaign));
    ASSERT_TRUE(store.hasQuickSave());
    EXPECT_EQ(store.quickSaveDescriptor()->name(), string("Quick Save"));
    // A quick save becomes the campaign's current save, like a named one, though it is not counted
    // among the two listed saves below.
    EXPECT_EQ(describe(*store.quickSaveDescriptor()), describe(campaign.saveDescriptor()));
    ASSERT_EQ(store.savedGames().size(), 2u);
    // The retry point and the copies for "second" and the quick save. "first" was saved before
    // there was a retry point and has none.
    ASSERT_EQ(store.retrySaves().size(), 3u);

    for (const char* lost : {"descrips.bin", "retrys.bin", "kwikdesc.bin"})
        fs::remove(savesFolder() / lost);
    // With the indexes gone, the lists can come only from the descriptors inside the save files.
    // The first store still holds its lists in memory and serves as the expected result.
    VLGuiSavedGameStore rebuilt;
    EXPECT_EQ(describe(rebuilt.savedGames()), describe(store.savedGames()));
    EXPECT_EQ(describe(rebuilt.retrySaves()), describe(store.retrySaves()));
    ASSERT_TRUE(rebuilt.hasQuickSave());
    EXPECT_EQ(describe(*rebuilt.quickSaveDescriptor()), describe(*store.quickSaveDescriptor()));
    for (const char* index : {"descrips.bin", "retrys.bin", "kwikdesc.bin"})
        EXPECT_EQ(testsupport::readFile(savesFolder() / index).empty(), false) << index;
    // A third store reads the indexes the second one wrote, which shows that the rebuild was saved
    // correctly.
    VLGuiSavedGameStore reread;
    EXPECT_EQ(describe(reread.savedGames()), describe(store.savedGames()));
    EXPECT_EQ(describe(reread.retrySaves()), describe(store.retrySaves()));

}

TEST_F(SavedGames, PathsFromFilesNameNothingOutsideTheStore)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    VLGuiCampaign campaign;
    ASSERT_TRUE(store.newSave(campaign, "good"));
    const VLGuiCampaignDescriptor good = campaign.saveDescriptor();

    // Canaries outside the folder, and one inside it under another name.
    const fs::path outside = savesFolder().parent_path() / "outside.cpn";
    // The name has the store's form but the folder is another one, so a check of the file name
    // alone would accept it.
    const fs::path absolute = testsupport::testRoot() / "sav12345.cpn";
    const fs::path inside = savesFolder() / "other.cpn";
    for (const fs::path& canary : {outside, absolute, inside})
        testsupport::writeFile(canary, "canary");
    // Time points are the lists' keys, so each record gets its own by stepping back 10 ticks; with
    // equal keys the records would hide one another.
    const std::uint64_t t = ticksOf(good.timePoint());
    const std::vector<DescriptorRecord> records = {
        {t, "good", good.path().pathname().c_str(), false},
        {t - 10, "up", "../outside.cpn", false},
        {t - 20, "up too", "savedgames/../outside.cpn", false},
        {t - 30, "absolute", absolute.string(), false},
        {t - 40, "other", "savedgames/other.cpn", false}};
    testsupport::writeFile(savesFolder() / "descrips.bin", indexBytes(records));
    std::vector<DescriptorRecord> retries = records;
    // With the flag set, the retry records differ from valid ones in their paths alone.
    for (DescriptorRecord& record : retries)
        record.retry = true;
    // The first record names the good save, which is not a retry save and must not be listed as
    // one.
    retries.erase(retries.begin());
    testsupport::writeFile(savesFolder() / "retrys.bin", indexBytes(retries));
    testsupport::writeFile(savesFolder() / "kwikdesc.bin", recordBytes({t - 50, "Quick Save", "../outside.cpn", false}));

    VLGuiSavedGameStore reread;
    ASSERT_EQ(reread.savedGames().size(), 1u);
    EXPECT_EQ(describe(*reread.savedGames().begin()->second), describe(good));
    EXPECT_TRUE(reread.retrySaves().empty());
    EXPECT_FALSE(reread.hasQuickSave());
    for (const auto& record : records)
        EXPECT_EQ(reread.deleteSave(pointAt(record.ticks)), record.name == "good") << record.name;
    EXPECT_FALSE(reread.deleteRetry(pointAt(t - 10)));
    for (const fs::path& canary : {outside, absolute, inside})
        EXPECT_EQ(testsupport::readFile(canary), "canary") << canary;
}

TEST_F(SavedGames, DamagedFilesGiveNoEntryAndNoCampaign)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    auto pCampaign = std::make_unique<VLGuiCampaign>();
    // The retry point comes first so that the save after it gets a copy of its own.
    ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
    ASSERT_TRUE(store.newSave(*pCampaign, "whole"));
    const VLGuiCampaignDescriptor whole = pCampaign->saveDescriptor();
    // This deletes the campaign's own retry save, leaving just the copy that belongs to "whole".
    pCampaign.reset();
    ASSERT_EQ(store.retrySaves().size(), 1u);
    const VLGuiCampaignDescriptor copy = *store.retrySaves().begin()->second;
    const fs::path saveFile = fileOf(whole);
    const std::string save = testsupport::readFile(saveFile);
    const std::string saves = testsupport::readFile(savesFolder() / "descrips.bin");
    const std::string retries = testsupport::readFile(savesFolder() / "retrys.bin");
    ASSERT_FALSE(save.empty());

    // A save cut anywhere loads no campaign and deletes no retry save; a whole one loads.
    for (std::size_t cut = 0; cut < save.size(); ++cut)
    {
        testsupport::writeFile(saveFile, save.substr(0, cut));
        EXPECT_FALSE(store.loadSave(whole)) << "cut at " << cut;
    }
    EXPECT_TRUE(copy.fileExists());
    EXPECT_EQ(store.retrySaves().size(), 1u);
    // Rebuilt from cut saves: an entry only where the own descriptor is whole.
    std::size_t listedFrom = save.size();
    for (std::size_t cut = 0; cut < save.size(); ++cut)
    {
        testsupport::writeFile(saveFile, save.substr(0, cut));
        fs::remove(savesFolder() / "descrips.bin");
        VLGuiSavedGameStore rebuilt;
        ASSERT_LE(rebuilt.savedGames().size(), 1u);
        if (!rebuilt.savedGames().empty())
        {
            EXPECT_EQ(describe(*rebuilt.savedGames().begin()->second), describe(whole)) << "cut at " << cut;
            listedFrom = std::min(listedFrom, cut);
        }
        else
            EXPECT_EQ(listedFrom, save.size()) << "cut at " << cut;
    }
    EXPECT_GT(listedFrom, 20u);
    // The descriptor comes before the end of the file, so a save whose later part is lost is still
    // listed, although loadSave refuses it.
    EXPECT_LT(listedFrom, save.size());
    testsupport::writeFile(saveFile, save);
    testsupport::writeFile(savesFolder() / "descrips.bin", saves);
    EXPECT_TRUE(store.loadSave(whole));

    // Indexes cut anywhere, or counting 2^31 entries: no crash, and only whole entries are
    // listed (a damaged index is rebuilt from the saves).
    const struct
    {
        const char* file;
        std::string bytes;
    } indexes[] = {{"descrips.bin", saves}, {"retrys.bin", retries}};
    for (const auto& index : indexes)
    {
        std::vector<std::string> damaged;
        // The cut at 0 gives an empty file, the shortest damage possible.
        for (std::size_t cut = 0; cut < index.bytes.size(); ++cut)
            damaged.push_back(index.bytes.substr(0, cut));
        // Replaces the count with 0x80000000, 2147483648 entries, while the real entries follow it
        // unchanged. Trusting the count for an allocation or a loop would show here.
        damaged.push_back(std::string("\0\0\0\x80", 4) + index.bytes.substr(4));
        // The largest count, 4294967295, with no entry behind it.
        damaged.push_back(std::string("\xff\xff\xff\xff", 4));
        for (const std::string& bytes : damaged)
        {
            testsupport::writeFile(savesFolder() / index.file, bytes);
            VLGuiSavedGameStore reread;
            // Both lists are compared whichever index was damaged, so damage to one must not spoil
            // the other.
            EXPECT_EQ(describe(reread.savedGames()), describe(store.savedGames())) << index.file << " " << bytes.size();
            EXPECT_EQ(describe(reread.retrySaves()), describe(store.retrySaves())) << index.file << " " << bytes.size();
        }
        // Put back before the next index is damaged, so that one file at a time is at fault.
        testsupport::writeFile(savesFolder() / index.file, index.bytes);
    }
}

TEST_F(SavedGames, ALoadRunsTheSavedCampaignSteps)
{
    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    VLGuiCampaign campaign;
    ASSERT_TRUE(store.newSave(campaign, "steps"));
    // The start-up reads the load-step timings (none here).
    VLGuiManager::instance().readProgressData();
    BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
    // Shows that the sequence is absent beforehand, so finding it further down means that a load
    // put it there.
    EXPECT_FALSE(repository.hasSequence("Load_Saved_Campaign", 2));

    // Without a reporter the load runs untimed.
    EXPECT_TRUE(store.loadSavedGame(campaign.saveDescriptor().timePoint()));
    ProgressRecorder reporter;
    setCurrentProgressReporter(&reporter);
    EXPECT_TRUE(store.loadSavedGame(campaign.saveDescriptor().timePoint()));
    // The reporter is a local object and only its address was installed, so it must be withdrawn
    // before the test ends.
    clearCurrentProgressReporter();
    // The load has to take down its own tracker; one left behind would still be current for
    // whatever runs next.
    EXPECT_FALSE(BaseProgressTracker::hasCurrent());
    ASSERT_TRUE(repository.hasSequence("Load_Saved_Campaign", 2));
    const BaseProgressTaskSequence& steps = *repository.sequence("Load_Saved_Campaign", 2);
    ASSERT_EQ(steps.taskCount(), 2u);
    // The order matters: the headers are read before the campaign's data.
    EXPECT_EQ(steps.task(0)->name(), string("Read_Headers"));
    EXPECT_EQ(steps.task(1)->name(), string("Read_Campaign_NonIngame_Variable"));

}
