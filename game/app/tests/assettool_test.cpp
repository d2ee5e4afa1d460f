// The asset tool: its progress reporter on a headless device, and the -g run of the game's
// application over a folder of planet files (in a process of its own).

#include "game/app/assettoolreporter.hpp"
#include "game/app/gameapp.hpp"
#include "game/screens/core/tests/recordingreporter.hpp"

#include "render/camera.hpp"
#include "render/device.hpp"
#include "system/metafile.hpp"

#include "platform/gfx/trace.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
std::size_t presents()
{
    return gfx::Trace::instance().count("present");
}
} // namespace

TEST(AssetToolProgressReporter, ShowsItsLinesDrawsEveryQuarterAndHandsBackTheReporterBefore)
{
    RenDevice device(nullptr, true, 64, 48);
    RenPerspectiveCamera camera;
    RecordingReporter before;
    setCurrentProgressReporter(&before);
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);

    AssetToolProgressReporter* pReporter = AssetToolProgressReporter::install("generate_all_psbs Processing...", device, camera);
    ASSERT_NE(pReporter, nullptr);
    EXPECT_EQ(&currentProgressReporter(), pReporter);
    AssetToolProgressDisplay& display = pReporter->display();
    EXPECT_EQ(display.file(), "generate_all_psbs Processing...") << "no earlier reporter was saved yet";
    EXPECT_EQ(presents(), 1u) << "each text is drawn";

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
    const Report reports[] = {{0.0f, 1}, {0.2f, 0}, {0.3f, 1}, {0.6f, 1}, {1.0f, 1}};
    for (const Report& r : reports)
    {
        const std::size_t drawn = presents();
        EXPECT_FLOAT_EQ(pReporter->report(r.done, 1.0f), 0.1f);
        EXPECT_EQ(presents() - drawn, r.draws) << r.done;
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

    clearCurrentProgressReporter();
    gfx::Trace::instance().enable(false);
}

TEST(AssetTool, WalksThePlanetFilesOfTheRootAndItsSubfolders)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("AssetTool.*"));
        return;
    }
    for (const char* file : {"planets/greenvale.psf", "planets/sub/Rock.PSF", "planets/cvs/skipped.psf", "planets/notes.txt"})
        testsupport::writeFile(file, "");
    RecordingReporter progress;
    RecordingReporter errors;
    setCurrentProgressReporter(&progress);
    setErrorReporter(&errors);

    GameApp& app = GameApp::instance();
    app.runApplication("-g planets -p");
    EXPECT_EQ(app.run(), 0);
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
                                                      "0 Found PSF file planets\\sub\\Rock.PSF\n"}));
}
