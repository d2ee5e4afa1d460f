// Localised strings: the string table over a library file in the test's folder, the installed
// table and the resource strings made through it.

#include "gui/resourcestring.hpp"
#include "gui/stringtable.hpp"

#include "base/tests/capturedwarnings.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Follows a text from its line in the file to the finished string. The table is asked for
// vl2strings.dll and takes its lines, an id, a tab and a text, from vl2strings.txt. It turns %1%
// into the digit framed by two \x1b characters and %% into one percent sign; GuiResourceString
// fetches that text from the installed table and puts its arguments in place of the framed digits.
// The installed table is global state, so a test that installs one also removes it.
std::string text(const UtlMappedString& mapped)
{
    return std::string(mapped.text());
}

class StringTable : public testing::Test
{
protected:
    // The file has to exist before the table is built, and the table before it is installed.
    void SetUp() override
    {
        testsupport::writeFile("vl2strings.txt", "1\tHi %1%, 100%% sure\n"
                                                 "2\t%1%%2%: %3%\n"
                                                 "3\t" + std::string(250, 'w') + "\n"
                                                 "4\tcaf\xC3\xA9 \xE2\x82\xAC\n"
                                                 "5\t%1%%%2%\n"
                                                 "6\tNo markers\n");
        pTable_ = std::make_unique<GuiStringTable>(SysPathName("vl2strings.dll"));
        installGuiStringTable(pTable_.get());
    }
    // Only a pointer is installed and pTable_ keeps the ownership, so it is removed before the
    // fixture's destructor frees the table.
    void TearDown() override { removeGuiStringTable(); }

    std::unique_ptr<GuiStringTable> pTable_;
};
} // namespace

TEST_F(StringTable, MarkersBecomeArgumentsAndDoubledPercentSignsOnePercentSign)
{
    EXPECT_EQ(text(GuiResourceString(1, string("Bob"))), "Hi Bob, 100% sure");
    // Text 2 starts with %1%%2%: the second percent sign closes marker 1 and the third opens
    // marker 2, so the pair is no escaped percent sign.
    EXPECT_EQ(text(GuiResourceString(2, ctl_vector<string>{"a", "b", "c"})), "ab: c");
    EXPECT_EQ(text(GuiResourceString(6)), "No markers");
    // The "%" after a marker's end pairs with the next one: a literal "%", then a marker opens.
    EXPECT_EQ(pTable_->string(5), "\x1b" "1\x1b%2\x1b");
    // The literal is split after \x1b because a hex escape would swallow the digit 1 that follows.
    EXPECT_EQ(pTable_->string(1), "Hi \x1b" "1\x1b, 100% sure");
}

TEST_F(StringTable, LongTextsUnknownIdsAndTheCodePage)
{
    EXPECT_EQ(pTable_->string(3), std::string(250, 'w')) << "fetched again with a doubled buffer";
    EXPECT_EQ(pTable_->string(7), "");
    EXPECT_EQ(pTable_->string(4294967295u), "") << "an undefined id";
    // The file is UTF-8 and the result Windows-1252: C3 A9 becomes E9, and the euro sign's E2 82
    // AC becomes 80.
    EXPECT_EQ(text(GuiResourceString(4)), "caf\xE9 \x80");
}

TEST(StringTableWithoutLibrary, EveryTextIsEmptyAndNothingIsReported)
{
    CapturedWarnings warnings;
    GuiStringTable table(SysPathName("vl2strings.dll"));
    EXPECT_FALSE(table.loaded());
    EXPECT_EQ(table.string(1001), "");
    // A table that loaded nothing can still be installed; its texts are just empty.
    installGuiStringTable(&table);
    EXPECT_EQ(installedGuiStringTable(), &table);
    EXPECT_EQ(text(GuiResourceString(1001, string("x"))), "");
    removeGuiStringTable();
    EXPECT_EQ(installedGuiStringTable(), nullptr);
    EXPECT_EQ(warnings.count(), 0u);
    EXPECT_EQ(warnings.text(), "");
}

TEST(StringTableWithoutLibrary, AResourceStringWithNoTableInstalledIsEmpty)
{
    // The test depends on no earlier one leaving a table installed.
    ASSERT_EQ(installedGuiStringTable(), nullptr);
    EXPECT_EQ(text(GuiResourceString(1)), "");
    EXPECT_EQ(text(GuiResourceString(1, ctl_vector<string>{"a"})), "");
}

TEST(StringTableBadLines, EachSkippedLineIsAWarningWithFileAndLine)
{
    testsupport::writeFile("vl2strings.txt", "1\tone\nno tab\n1\tagain\n2\t\xFF\n");
    CapturedWarnings warnings;
    GuiStringTable table(SysPathName("vl2strings.dll"));
    EXPECT_EQ(table.string(1), "one");
    EXPECT_EQ(warnings.count(), 3u);
    EXPECT_EQ(warnings.text(), "vl2strings.txt line 2: no tab after the id; the line is skipped\n"
                               "vl2strings.txt line 3: id 1 is given again; the line is skipped\n"
                               "vl2strings.txt line 4: the text is not UTF-8; the line is skipped\n");
}
