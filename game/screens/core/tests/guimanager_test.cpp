// The game GUI manager's frame on a device in a hidden window, its start-up context and the game's
// context sequencer. Each test runs in a process of its own: the managers and the device live once
// per process.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/tests/gameroot.hpp"
#include "base/tests/recordingreporter.hpp"

#include "app/win95app.hpp"
#include "base/progressreporter.hpp"
#include "devices/mouse.hpp"
#include "gui/context.hpp"
#include "gui/fontmanager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/stringtable.hpp"
#include "gui/translatormanager.hpp"
#include "gui/updateresponder.hpp"
#include "maths/coordsystem.hpp"
#include "persistence/persistence.hpp"
#include "render/device.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/scaleplan.hpp"
#include "libdev/world/tests/scenefixture.hpp"

#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// Called by the GUI manager's update like every responder.
class Probe : public GuiUpdateResponder
{
public:
    // May be empty, in which case update just counts. A callback that captures locals by reference
    // has to be cleared before those locals go away, since the next update would call it again.
    std::function<void()> onUpdate;
    int calls = 0;
    void update() override
    {
        // Counts before the callback runs, so an extra frame drawn from inside the callback would
        // show up here if it updated the responders again.
        ++calls;
        if (onUpdate)
            onUpdate();
    }
};

// An application with a hidden window of 96 by 64 whose initialise runs the test body.
class WindowApp : public AfxWin95App
{
public:
    std::function<void()> body;

protected:
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    void windowRect(int* pX, int* pY, int* pWidth, int* pHeight) override
    {
        *pX = *pY = defaultPosition;
        *pWidth = 96;
        *pHeight = 64;
    }
    bool hiddenWindow() const override { return true; }
    bool initialise() override
    {
        // An ASSERT that fails in the body returns from the body alone, after which initialise
        // still returns false in the ordinary way.
        body();
        return false;
    }
    void terminate() override {}
    void paint() override {}
    void loopCycle() override {}
};

// Has to run before the manager's Startup, which makes the device. The names are set ahead of the
// value they belong to.
void setWindowedMode()
{
    SysRegistry::instance().setCompanyName("Orvane");
    SysRegistry::instance().setProductName("Velmora 2");
    SysRegistry::instance().setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
}

// A scale plan stored behind its base pointer reads back only once its class is registered.
bool scenePlanReadsBack()
{
    W4dSimpleUniformScalePlan plan(1.0f, 2.0f, 1.0);
    std::ostringstream target(std::ios::binary);
    {
        // The inner scope destroys the stream before target is read below, so nothing it still
        // holds can be missing from the bytes.
        PerOstream out(target);
        // Writing through the base pointer is the point of the check: the reader knows only
        // W4dScalePlan and has to find the derived class from the stored data.
        const W4dScalePlan* pPlan = &plan;
        out << pPlan;
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    W4dScalePlan* pRead = nullptr;
    in >> pRead;
    // The result is taken before the object is deleted. A failed read may leave pRead null, which
    // delete accepts.
    const bool read = !in.failed() && pRead;
    delete pRead;
    return read;
}

std::size_t traced(const char* prefix)
{
    return gfx::Trace::instance().count(prefix);
}
} // namespace

TEST(VLGuiStartupContext, StartsTheSystemWithoutADeviceWhenTheFogTextureIsMissing)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiStartupContext.*"));
        return;
    }
    // Both spellings go, because on a case-sensitive file system they are two folders.
    std::filesystem::remove_all("Models");
    std::filesystem::remove_all("models");
    ASSERT_FALSE(SysPathName("Models/FoW/FoW.gtd").existsAsFile());
    RecordingReporter reporter;
    setCurrentProgressReporter(&reporter);
    WindowApp app;
    Probe probe;
    app.body = [&] {
        // The window procedure may switch rendering on before the start-up.
        VLGuiManager::instance().setRenderEnabled(true);
        // Rendering is enabled and yet no device appears below, so the missing texture is the
        // cause and not a disabled manager.
        EXPECT_TRUE(VLGuiManager::instance().renderEnabled());
        // Constructing the context does the whole start-up, so its effects can be checked from the
        // next line on without running a frame.
        VLGuiStartupContext context;
        EXPECT_TRUE(context.isFinished()) << "the preload follows at once";
        EXPECT_EQ(VLGuiManager::instance().renderDevice(), nullptr);
        EXPECT_TRUE(MexCoordSystem::instance().hasBeenRead());
        EXPECT_TRUE(DevMouse::instance().cursorHidden()) << "the game draws its own cursor";
        EXPECT_TRUE(scenePlanReadsBack()) << "the scene graph's classes are registered";

        // Without a device a frame only runs the GUI update, and an extra frame does nothing.
        VLGuiManager::instance().update();
        // Leaves the probe's count at 1, the one call that came from update.
        VLGuiManager::instance().renderFrame();
        EXPECT_EQ(probe.calls, 1);
    };
    app.run();
    // Detaches the local reporter. The texts it gathered stay available for the comparison below,
    // which fixes their order as well as their wording.
    clearCurrentProgressReporter();
    // Without a device the options are read only for the particle detail, after the texture groups.
    EXPECT_EQ(reporter.texts,
              (std::vector<std::string>{"3 System is starting up...", "0 VLGuiManager::Startup", "0 Setting display",
                                        "3 Tokenising Data\\TextureGroups.dat",
                                        "4 Finished Tokenising Data\\TextureGroups.dat",
                                        "3 Tokenising data\\Options.dat", "4 Finished Tokenising data\\Options.dat",
                                        "4 System has started"}));
}

TEST(VLGuiManager, FramesDrawTheDisplayWhileEnabledAndSkipWhileTheDeviceIsLost)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiManager.*"));
        return;
    }
    setWindowedMode();
    // Startup makes no device when the definition is missing, as the VLGuiStartupContext test
    // shows, so the file must be there before the application runs.
    makeGameRootWithFogTexture();
    WindowApp app;
    Probe probe;
    app.body = [&] {
        VLGuiManager& manager = VLGuiManager::instance();
        manager.Startup();
        RenDevice* pDevice = manager.renderDevice();
        ASSERT_NE(pDevice, nullptr);
        EXPECT_EQ(RenDevice::current(), pDevice);
        EXPECT_EQ(pDevice->windowWidth(), 96u);
        EXPECT_EQ(pDevice->windowHeight(), 64u);
        EXPECT_TRUE(pDevice->isWindowed());
        EXPECT_TRUE(pDevice->backgroundColour().isNearlyEqual(RenColour(0.0f, 0.0f, 0.0f, 1.0f)));
        W4dSceneManager* pScenes = W4dManager::instance().sceneManager();
        ASSERT_NE(pScenes, nullptr);
        EXPECT_EQ(pScenes->pDevice(), pDevice);

        // A scene of the test's own: a glowing cube straight ahead of its camera.
        auto pRoot = std::make_unique<W4dRoot>(5);
        // The scene is built on the root and is handed to the scene manager as a bare pointer, so
        // the test keeps both alive until the scene has been removed.
        auto pScene = std::make_unique<W4dScene>(pRoot.get());
        // A camera with the default transform looks along x, which puts the cube at (5, 0, 0) in
        // the middle of the picture. The cube glows, so the scene needs no light.
        pScene->camera(new W4dPerspectiveCamera(pScenes, pRoot.get(), MexTransform3d()));
        (new W4dEntity(pRoot.get(), MexTransform3d(MexPoint3d(5, 0, 0))))
            ->physicalObject(w4dtest::cubeObject(2, w4dtest::glowing(RenColour(0, 1, 0))));
        pScenes->addScene(0, pScene.get());

        gfx::Trace::instance().enable(true);
        struct Step
        {
            const char* what;
            bool enabled;
            bool lost;
            bool extraFrameInside;
            std::size_t scenes; // begun and presented
        };
        // The steps run in this order on one device. The enabled frame after the lost one also
        // shows that drawing resumes once the device is back.
        const Step steps[] = {
            {"disabled", false, false, false, 0},
            {"enabled", true, false, false, 1},
            {"lost device", true, true, false, 0},
            {"extra frame from inside the update", true, false, true, 2},
        };
        for (const Step& step : steps)
        {
            manager.setRenderEnabled(step.enabled);
            // Set in both directions at each step, or the lost state would carry over into the
            // step after it.
            gfx::Faults::instance().setCooperativeLevel(step.lost ? gfx::err::deviceLost : gfx::ok);
            // Starts the counts from zero, so that they cover this step's frames alone.
            gfx::Trace::instance().clear();
            const int callsBefore = probe.calls;
            bool insideFrame = false;
            probe.onUpdate = [&] {
                // Taken before the extra frame changes the counts. Inside a frame there is 1
                // beginScene and 0 presents, so 1 == 0 + 1 holds; with rendering skipped, 0 == 0 +
                // 1 does not.
                insideFrame = traced("beginScene") == traced("present") + 1;
                if (step.extraFrameInside)
                    manager.renderFrame();
            };
            manager.update();
            EXPECT_EQ(probe.calls, callsBefore + 1) << step.what;
            // The GUI update runs in all four steps, but inside a frame just in the two that draw.
            EXPECT_EQ(insideFrame, step.scenes > 0) << step.what;
            EXPECT_EQ(traced("beginScene"), step.scenes) << step.what;
            EXPECT_EQ(traced("present"), step.scenes) << step.what << ": each frame ends once";
            EXPECT_EQ(traced("clear"), step.scenes) << step.what << ": the viewport's clear";
        }
        // The callback refers to locals of the loop's last pass, which are gone by now, so it must
        // not be called again.
        probe.onUpdate = nullptr;
        gfx::Faults::instance().reset();
        gfx::Trace::instance().enable(false);

        // The scene is drawn by the time the GUI updates inside the frame.
        manager.setRenderEnabled(true);
        std::uint32_t centre = 0;
        // (48, 32) is the middle of the 96 by 64 window. The pixel is read during the GUI update,
        // before the frame is presented, and must already show the cube's green.
        probe.onUpdate = [&] { centre = rentest::readBack().at(48, 32); };
        const std::uint32_t frameBefore = W4dManager::instance().frameNumber();
        manager.update();
        EXPECT_TRUE(rentest::near(centre, 0, 255, 0)) << std::hex << centre;
        EXPECT_EQ(W4dManager::instance().frameNumber(), frameBefore + 1);
        // Cleared because the update after the shutdown calls the probe again, when there is no
        // device left to read from.
        probe.onUpdate = nullptr;
        // Taken apart in reverse: out of the manager first, then the scene, then the root it was
        // built on. All of it comes before the shutdown, which removes the scene manager.
        pScenes->removeScene(pScene.get());
        pScene.reset();
        pRoot.reset();

        // After the shutdown the update still runs, without a device.
        manager.shutdown();
        EXPECT_EQ(manager.renderDevice(), nullptr);
        EXPECT_FALSE(manager.renderEnabled());
        EXPECT_EQ(RenDevice::current(), nullptr);
        EXPECT_EQ(W4dManager::instance().sceneManager(), nullptr);
        const int callsBefore = probe.calls;
        manager.update();
        EXPECT_EQ(probe.calls, callsBefore + 1);
    };
    app.run();
}

TEST(VLGuiManagerText, StartupInstallsTheStringTableAndShutdownRemovesItAndTheFonts)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiManagerText.*"));
        return;
    }
    // Makes the loose files placed in the working folder the ones that are read. They have to be
    // there before Startup, which reads the strings and the translators.
    SysMetaFile::setUseMetaFile(false);
    for (const char* name : {"vl2strings.txt", "vl2.tra"})
        std::filesystem::copy_file(testsupport::demoDir() / name, name);
    testsupport::writeFile("plain.fnt", "general_info\n{\nfont_height 16\n}\n");
    WindowApp app;
    app.body = [&] {
        VLGuiManager& manager = VLGuiManager::instance();
        manager.Startup();
        ASSERT_NE(installedGuiStringTable(), nullptr);
        EXPECT_EQ(GuiResourceString(1011).text(), "Quit");
        // The three arguments fill the table's entry in order; the ": " between the second and the
        // third is the entry's own text.
        EXPECT_EQ(GuiResourceString(10562, ctl_vector<string>{"<colour:red>", "Bob", "hello"}).text(),
                  "<colour:red>Bob: hello");
        EXPECT_NE(GuiTranslatorManager::instance().translator("GuiButton"), nullptr) << "\"vl2.tra\" is read";
        ASSERT_NE(GuiFontManager::instance().font(SysPathName("plain.fnt")), nullptr);
        // Loading the font above makes the count 1, which gives the 0 after the shutdown something
        // to be compared with.
        EXPECT_EQ(GuiFontManager::instance().nFonts(), 1u);

        manager.shutdown();
        EXPECT_EQ(installedGuiStringTable(), nullptr);
        // With the table gone, the id that gave "Quit" gives an empty text.
        EXPECT_EQ(GuiResourceString(1011).text(), "");
        EXPECT_EQ(GuiFontManager::instance().nFonts(), 0u);
    };
    app.run();
}

TEST(VLGuiContextSequencer, DrainsTheApplicationsInputAfterEachChangeOfContext)
{
    class CountingApp : public AfxWin95App
    {
    public:
        int pumps = 0;
        // Replaces the real draining with a count, so the test needs neither a window nor
        // messages.
        void pumpInputMessages() override { ++pumps; }

    protected:
        bool initialise() override { return false; }
        void terminate() override {}
        void paint() override {}
        void loopCycle() override {}
    } app;
    class Screen : public GuiContext
    {
    public:
        // A finished screen makes an unfinished successor, so a sequencer that starts with a
        // finished one has exactly one change to make.
        explicit Screen(bool finished) : finished_(finished) {}
        bool isFinished() const override { return finished_; }
        bool isTerminal() const override { return false; }
        GuiContext* createNextContext() override { return new Screen(false); }
        string name() const override { return "Screen"; }

    private:
        bool finished_;
    };
    VLGuiContextSequencer sequencer(new Screen(true), &app);
    // The first screen is finished and not terminal, so this update replaces it and drains once.
    // The second update finds an unfinished screen and leaves the count at 1.
    sequencer.update();
    EXPECT_EQ(app.pumps, 1);
    ASSERT_TRUE(sequencer.hasContext());
    EXPECT_FALSE(sequencer.context()->isFinished()) << "the next context is current";
    sequencer.update();
    EXPECT_EQ(app.pumps, 1) << "no change, no drain";
}
