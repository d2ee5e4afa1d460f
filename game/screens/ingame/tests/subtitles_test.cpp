// The subtitles of a conversation: the file cut into blocks (line ends, blank lines, a file
// without its last line feed, none at all), and the timed lines on the subtitle overlay behind the
// speaker's name, on world time, drawn.

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/subtitledisplay.hpp"
#include "game/screens/ingame/subtitlescript.hpp"
#include "game/screens/ingame/subtitlesimpl.hpp"

#include "gui/fontmanager.hpp"
#include "render/colour.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using Blocks = std::vector<std::vector<std::string>>;

// Copies the lines into standard strings and vectors, which the test macros can compare and print
// as a whole.
Blocks blocksOf(const VLGuiSubtitleScript& script)
{
    Blocks blocks;
    for (std::size_t b = 0; b < script.nBlocks(); ++b)
    {
        blocks.emplace_back();
        for (const string& line : script.block(b))
            blocks.back().emplace_back(line.c_str());
    }
    return blocks;
}

Blocks read(const std::string& text)
{
    std::istringstream in(text);
    return blocksOf(VLGuiSubtitleScript(in));
}
} // namespace

TEST(VLGuiSubtitleScript, BlocksAreRunsOfNonEmptyLinesHoweverTheLinesEnd)
{
    const Blocks two{{"one", "two"}, {"three"}};
    struct Case
    {
        const char* text;
        Blocks blocks;
    };
    // Empty lines only separate: at the start, at the end or several in a row they make no empty
    // block. A line of two spaces is not empty, so it stays inside its block, and spaces around a
    // word are kept.
    const Case cases[] = {
        {"one\ntwo\n\nthree\n", two},
        {"one\r\ntwo\r\n\r\nthree\r\n", two},
        {"\n\none\ntwo\n\n\n\nthree\n\n", two},
        {"one\ntwo\n\nthree", two},
        {"one\n  \ntwo\n", {{"one", "  ", "two"}}},
        {" one \n", {{" one "}}},
        {"", {}},
        {"\n\r\n\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text), c.blocks) << '"' << c.text << '"';
}

TEST(VLGuiSubtitleScript, TheDemoFileReadsFromDiskAndThroughTheArchiveAndAMissingOneHasNoBlocks)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        const SysPathName demo("data/scenarios/greenvale/meeting.subtitles");
        const Blocks expected{{"The raiders gather in the yard.", "Hold the gate until the reinforcements come."},
                              {"Aye, master. The goblins will hold."}};
        // The archive is read first, while it is still in use; the switch below then sends the
        // same path to the disk, and both must give the same blocks.
        EXPECT_EQ(blocksOf(VLGuiSubtitleScript(demo)), expected) << "through the archive";
        // A file that cannot be found gives a script of zero blocks, so a caller needs no check
        // beforehand.
        EXPECT_EQ(VLGuiSubtitleScript(SysPathName("data/scenarios/greenvale/none.subtitles")).nBlocks(), 0u);
        SysMetaFile::setUseMetaFile(false);
        EXPECT_EQ(blocksOf(VLGuiSubtitleScript(demo)), expected) << "from disk";
        EXPECT_EQ(VLGuiSubtitleScript(SysPathName("data/scenarios/greenvale/none.subtitles")).nBlocks(), 0u);
    });
}

TEST(VLGuiSubtitles, ABlockSpreadsItsLinesOverThePhraseOneLineAnUpdateAndClearsAtTheEnd)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        // The subtitle files of this test are written to the current folder as it runs, so reading
        // must go to the disk and not to the archive.
        SysMetaFile::setUseMetaFile(false);
        testsupport::writeFile(std::filesystem::current_path() / "three.subtitles",
                               "Hold the gate.\nThe raiders come.\nStand fast!\n\nAye.\n");
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Ingame_Subtitles_Overlay");
        VLGuiScaffoldRoot root(dialog);
        // The race colours, as the general data defines them.
        if (!GuiFontManager::instance().hasColour(string("r1")))
            GuiFontManager::instance().addColour(string("r1"), RenColour(1.0f, 0.8f, 0.2f, 1.0f));
        // A playing conversation draws the battle over black.
        W4dManager::instance().sceneManager()->backgroundColour(RenColour(0.0f, 0.0f, 0.0f, 1.0f));
        VLGuiSubtitlesImpl subtitles(SysPathName("three.subtitles"), root, dialog.itemData("Subtitles_Text"));
        W4dManager& world = W4dManager::instance();
        // Reads the whole text of the display, speaker's name and line together, which is why most
        // checks below search in it instead of comparing it.
        const auto shown = [&] { return std::string(subtitles.display().text().text().c_str()); };

        // The clock is set before the start because the lines are timed from it: 6 seconds over
        // three lines give 2 each, with changes at 102 and 104 and the end at 106.
        world.setTime(100.0);
        EXPECT_FALSE(subtitles.isShowing());
        EXPECT_FALSE(subtitles.allBlocksDone());
        // The speaker: string 1100 ("Wizard of Law") in race 1's colour.
        subtitles.start(6.0, 1100, 1);
        EXPECT_TRUE(subtitles.isShowing());
        EXPECT_TRUE(subtitles.isBlockUsed());
        // Cuts the text where the line begins, so the name and the colour tag are looked for in
        // the speaker's part alone.
        const std::string speaker = std::string(shown()).substr(0, shown().find("Hold"));
        EXPECT_NE(speaker.find("Wizard of Law"), std::string::npos) << shown();
        EXPECT_NE(speaker.find("<colour:"), std::string::npos) << shown();
        EXPECT_NE(shown().find("Hold the gate."), std::string::npos) << shown();
        app.frames(2);
        screentest::picture("subtitle_line_1");

        struct Step
        {
            double time;
            const char* line;
        };
        // The times stand on both sides of each change: at 101.9 the first line still shows, and
        // at exactly 102.0 the second does, so a line's end time already belongs to the next one.
        for (const Step step : {Step{101.9, "Hold the gate."}, Step{102.0, "The raiders come."},
                                Step{103.9, "The raiders come."}, Step{104.0, "Stand fast!"}})
        {
            world.setTime(step.time);
            subtitles.update();
            EXPECT_NE(shown().find(step.line), std::string::npos) << step.time << ": " << shown();
            EXPECT_TRUE(subtitles.isShowing());
        }
        app.frames(2);
        const rentest::Frame frame = screentest::picture("subtitle_line_3");
        // The speaker in its race's colour, the line in the font's own, in the band's bottom bar.
        const auto gold = [](std::uint32_t p) { return (p >> 16) > 200 && ((p >> 8) & 0xff) > 150 && (p & 0xff) < 100; };
        const auto white = [](std::uint32_t p) { return (p >> 16) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200; };
        // The speaker is looked for in the left half of the bottom 80 rows and the line in the
        // right half.
        EXPECT_GT(frame.count(0, 400, 320, 480, gold), 20);
        EXPECT_GT(frame.count(320, 400, 640, 480, white), 20);
        EXPECT_EQ(frame.count(0, 0, 640, 400, white), 0) << "nothing above the bottom bar";
        // The start at 100 plus the 6 seconds: the update at the end clears both the text and the
        // showing state.
        world.setTime(106.0);
        subtitles.update();
        EXPECT_EQ(shown(), "");
        EXPECT_FALSE(subtitles.isShowing());

        // World time past several lines: one line a call.
        subtitles.nextBlock();
        EXPECT_FALSE(subtitles.isBlockUsed());
        testsupport::writeFile(std::filesystem::current_path() / "jump.subtitles", "a\nb\nc\n");
        VLGuiSubtitlesImpl jump(SysPathName("jump.subtitles"), root, dialog.itemData("Subtitles_Text"));
        // The clock stands at 106, so the three lines of 1 second would end at 107, 108 and 109.
        // At 200 all are past, yet each update advances by one line only, and the third ends the
        // block.
        jump.start(3.0, 1100, 1);
        world.setTime(200.0);
        jump.update();
        EXPECT_EQ(jump.lineIndex(), 1u);
        jump.update();
        EXPECT_EQ(jump.lineIndex(), 2u);
        jump.update();
        EXPECT_FALSE(jump.isShowing());

        // Beyond the last block, and without a file, nothing shows.
        subtitles.start(1.0, 1100, 1);
        EXPECT_TRUE(subtitles.isShowing()) << "the second block";
        subtitles.stop();
        // The file has two blocks, so moving on from the second leaves none.
        subtitles.nextBlock();
        EXPECT_TRUE(subtitles.allBlocksDone());
        VLGuiSubtitlesImpl none(SysPathName("none.subtitles"), root, dialog.itemData("Subtitles_Text"));
        // With zero blocks the end is reached from the outset, and start then has nothing to show
        // and leaves the text empty.
        EXPECT_TRUE(none.allBlocksDone());
        none.start(2.0, 1100, 1);
        EXPECT_FALSE(none.isShowing());
        EXPECT_EQ(std::string(none.display().text().text().c_str()), "");
    });
}
