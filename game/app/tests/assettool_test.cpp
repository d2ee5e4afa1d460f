// The asset tool: its progress reporter on a headless device, the -g run of the game's
// application over a folder of planet files (in a process of its own), and the program over a copy
// of the demo game root.

#include "game/app/assettoolreporter.hpp"
#include "game/app/gameapp.hpp"
#include "base/tests/recordingreporter.hpp"

#include "render/camera.hpp"
#include "render/device.hpp"
#include "system/metafile.hpp"

#include "platform/gfx/trace.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// The count runs on from the trace's last clear, so the draws of a single step are the difference
// between two readings.
std::size_t presents()
{
    return gfx::Trace::instance().count("present");
}

// Without VL2_BUILD_DIR the path starts at ".", so it then depends on the folder that is current
// when the program is launched.
std::string programPath()
{
    const char* build = std::getenv("VL2_BUILD_DIR");
    return std::string(build ? build : ".") + "/game/app/vl2";
}
} // namespace

// This test works in the test program's own process, so the current reporter and the trace switch
// it changes are put back at its end.
TEST(AssetToolProgressReporter, ShowsItsLinesDrawsEveryQuarterAndHandsBackTheReporterBefore)
{
    RenDevice device(nullptr, true, 64, 48);
    RenPerspectiveCamera camera;
    RecordingReporter before;
    // This reporter has to be current before the install: it is the one that later receives the
    // passed-on text and becomes current again after the removal.
    setCurrentProgressReporter(&before);
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);

    AssetToolProgressReporter* pReporter = AssetToolProgressReporter::install("generate_all_psbs Processing...", device, camera);
    ASSERT_NE(pReporter, nullptr);
    EXPECT_EQ(&currentProgressReporter(), pReporter);
    AssetToolProgressDisplay& display = pReporter->display();
    EXPECT_EQ(display.file(), "generate_all_psbs Processing...") << "no earlier reporter was saved yet";
    EXPECT_EQ(presents(), 1u) << "each text is drawn";

    // The first two texts share level 3 yet land on different lines of the display, while the
    // level 1 text goes through to the earlier reporter, which records it as the level, a space
    // and the text.
    pReporter->information("Loading textures", 3);
    pReporter->information("Reading tiles.lst", 3);
    pReporter->information("Passed on", 1);
    EXPECT_EQ(display.text(), "Loading textures");
    EXPECT_EQ(display.file(), "Reading tiles.lst");
    EXPECT_EQ(before.texts, std::vector<std::string>{"1 Passed on"});

    // 0 % is drawn first, then only moves of more than 25 points and the end.
    struct Report
    {
        float done;
        std::size_t draws;
    };
    // The distance counts from the last drawn value, not the last reported one: 20 is only 20
    // points from 0 and is skipped, 30 is 10 past that report but 30 past the drawn 0, so it
    // draws, and 60 follows 30 points later.
    const Report reports[] = {{0.0f, 1}, {0.2f, 0}, {0.3f, 1}, {0.6f, 1}, {1.0f, 1}};
    for (const Report& r : reports)
    {
        const std::size_t drawn = presents();
        EXPECT_FLOAT_EQ(pReporter->report(r.done, 1.0f), 0.1f);
        EXPECT_EQ(presents() - drawn, r.draws) << r.done;
        // The percentage follows each report, even the one at 20 that draws nothing.
        EXPECT_FLOAT_EQ(display.percent(), r.done * 100.0f);
    }

    AssetToolProgressReporter::remove();
    EXPECT_EQ(&currentProgressReporter(), &before);

    // A reporter made current over the tool's keeps its place, and the tool never installs again.
    AssetToolProgressReporter* pAgain = AssetToolProgressReporter::install("again", device, camera);
    RecordingReporter other;
    clearCurrentProgressReporter();
    setCurrentProgressReporter(&other);
    AssetToolProgressReporter::remove();
    EXPECT_EQ(&currentProgressReporter(), &other);
    EXPECT_EQ(AssetToolProgressReporter::install("third", device, camera), pAgain);
    EXPECT_EQ(&currentProgressReporter(), &other);

    // The recording reporters are locals of this test, so neither may stay current once it
    // returns.
    clearCurrentProgressReporter();
    gfx::Trace::instance().enable(false);
}

TEST(AssetTool, WalksThePlanetFilesOfTheRootAndItsSubfolders)
{
    // The application is a process-wide singleton, so the parent only starts a child and checks
    // its result. The filter's dot after AssetTool keeps the other two suites of this file out of
    // that child.
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("AssetTool.*"));
        return;
    }
    // The files are empty, which is enough to be found and then reported as having no tiles.
    // Rock.PSF covers both a subfolder and an extension in capitals.
    for (const char* file : {"planets/greenvale.psf", "planets/sub/Rock.PSF", "planets/cvs/skipped.psf", "planets/notes.txt"})
        testsupport::writeFile(file, "");
    RecordingReporter progress;
    RecordingReporter errors;
    // Both reporters are set before the application gets its command line, because the expected
    // lists below are compared whole and in order, start-up texts included.
    setCurrentProgressReporter(&progress);
    setErrorReporter(&errors);

    GameApp& app = GameApp::instance();
    app.runApplication("-g planets -p");
    EXPECT_EQ(app.run(), 0);
    // Clearing comes before the checks: a failing ASSERT returns from the test at once and would
    // leave pointers to dead locals behind.
    clearErrorReporter();
    clearCurrentProgressReporter();

    EXPECT_EQ(app.runMode(), GameApp::ASSET_TOOL);
    EXPECT_FALSE(SysMetaFile::useMetaFile());
    EXPECT_EQ(app.title(), "Velmora 2 - generate all psbs");
    ASSERT_NE(app.toolDevice(), nullptr);
    EXPECT_EQ(app.toolDevice()->windowWidth(), 640u);
    EXPECT_EQ(app.toolDevice()->windowHeight(), 480u);
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"9 Version: 1.0", "3 System is starting up...", "4 Done"}));
    // The cvs folder is not walked into; the text file is no planet.
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"0 Disabling System keys with hook.\n", "0 Multithreaded D3D.\n",
                                                      "0 Examining subdirectories",
                                                      "0 Found PSF file planets\\greenvale.psf\n",
                                                      "11 Level description planets\\greenvale.psf: the header gives sizes "
                                                      "or counts that are zero or not finite; the level has no tiles\n",
                                                      "0 Found PSF file planets\\sub\\Rock.PSF\n",
                                                      "11 Level description planets\\sub\\Rock.PSF: the header gives sizes "
                                                      "or counts that are zero or not finite; the level has no tiles\n"}));
    EXPECT_FALSE(std::filesystem::exists("pdata")) << "empty levels leave nothing to keep";
}

// The three runs build on each other: the first writes the file, the second must leave it alone,
// and the third must replace it with equal bytes.
TEST(AssetToolProgram, WritesThePreProcessedTerrainOfEveryPlanetInTheGameRootAndKeepsItWithP)
{
    // The demo game root, with no pre-processed terrain yet.
    std::filesystem::copy(testsupport::demoDir(), ".", std::filesystem::copy_options::recursive);
    const std::filesystem::path persisted = "PData/greenvale.mesh_set_low.psb";
    // Removing a file that does not exist is no error here, so the demo root may come with or
    // without it.
    std::filesystem::remove(persisted);
    const std::vector<std::string> environment{"ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=0"};
    std::string output;
    ASSERT_EQ(testsupport::runProgram({programPath(), "-g", "."}, environment, &output), 0) << output;
    ASSERT_TRUE(std::filesystem::is_regular_file(persisted)) << output;
    const std::string written = testsupport::readFile(persisted);
    EXPECT_GT(written.size(), 1000u);

    // With -p the file is read, not written again.
    std::filesystem::last_write_time(persisted, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The time is read back after being set, since a file system may store it more coarsely than
    // the clock gives it. The hour's shift makes a rewrite visible however quickly the runs follow
    // each other.
    const auto stamp = std::filesystem::last_write_time(persisted);
    ASSERT_EQ(testsupport::runProgram({programPath(), "-g", ".", "-p"}, environment, &output), 0) << output;
    EXPECT_EQ(std::filesystem::last_write_time(persisted), stamp);
    ASSERT_EQ(testsupport::runProgram({programPath(), "-g", "."}, environment, &output), 0) << output;
    EXPECT_NE(std::filesystem::last_write_time(persisted), stamp) << "without -p every planet is rebuilt";
    // A rebuild from unchanged input has to give the same bytes, so anything that varies between
    // runs must stay out of the file.
    EXPECT_EQ(testsupport::readFile(persisted), written);
}
