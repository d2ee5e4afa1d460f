// The game's application run in its own process (it is a process-wide singleton): the window, the
// frames it clears and presents, the frame-rate title, the run modes; and the program vl2 itself.

#include "game/app/gameapp.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/data/materialoverlay.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/physpersistence.hpp"
#include "game/screens/core/tests/gameroot.hpp"

#include "devices/time.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "gui/updateresponder.hpp"
#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/globaltexture.hpp"
#include "render/impl/devicei.hpp"
#include "render/viewportstate.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include "platform/gfx/device.hpp"
#include "platform/registry/registry.hpp"
#include "platform/session/lobby.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/system/instancelock.hpp"
#include "platform/system/userfolders.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// Called by the GUI manager's update in every frame of the game.
class FrameProbe : public GuiUpdateResponder
{
public:
    std::function<void(int frame)> onFrame;
    int frames = 0;
    void update() override { onFrame(frames++); }
};

void setRegistryValue(const char* section, const char* name, std::uint32_t value)
{
    SysRegistry::instance().setCompanyName("Orvane");
    SysRegistry::instance().setProductName("Velmora 2");
    SysRegistry::instance().setIntegerValue(section, name, value, SysRegistry::CURRENT_USER);
}

void closeWindow()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = GameApp::instance().window().id();
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

// The last presented frame as 0xAARRGGBB, rows top to bottom.
std::vector<std::uint32_t> readFrontBuffer(RenDevice& device)
{
    gfx::Device* pD = device.impl().d3dDevice();
    const std::uint32_t width = device.windowWidth();
    const std::uint32_t height = device.windowHeight();
    gfx::Ref<gfx::Surface> image;
    EXPECT_EQ(pD->createImageSurface(width, height, gfx::Format::a8r8g8b8, image.address()), gfx::ok);
    EXPECT_EQ(pD->getFrontBuffer(image.get()), gfx::ok);
    gfx::LockedRect locked;
    EXPECT_EQ(image->lockRect(&locked, nullptr, gfx::lock::readOnly), gfx::ok);
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            pixels[y * width + x] = static_cast<const std::uint32_t*>(locked.bits)[y * (std::uint32_t(locked.pitch) / 4) + x];
    image->unlockRect();
    return pixels;
}

::testing::AssertionResult near(std::uint32_t argb, int r, int g, int b)
{
    const int ar = int(argb >> 16 & 0xFF), ag = int(argb >> 8 & 0xFF), ab = int(argb & 0xFF);
    if (std::abs(ar - r) <= 2 && std::abs(ag - g) <= 2 && std::abs(ab - b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << ar << ", " << ag << ", " << ab << "), expected (" << r << ", "
                                         << g << ", " << b << ")";
}

// The title as the frame-rate format would write it from the rates it shows; empty when it does not parse.
std::string reformatted(const std::string& title)
{
    double fps = 0.0, tps = 0.0;
    if (std::sscanf(title.c_str(), "Velmora 2 - FPS: %lf TPS: %lf", &fps, &tps) != 2)
        return {};
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s - FPS: %-6.1f TPS: %-10.1f", "Velmora 2", fps, tps);
    return buffer;
}

// The program's graphics libraries keep allocations past its exit, beyond the leak checker's
// sight; leaks of our own code are checked in the tests of the application in this program.
const std::vector<std::string> programEnvironment{"ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=0"};

std::string programPath()
{
    const char* build = std::getenv("VL2_BUILD_DIR");
    return std::string(build ? build : ".") + "/game/app/vl2";
}

// Frames run until the probe asks for the window to close; a bound keeps a broken build from hanging.
constexpr double runBoundSeconds = 30.0;

// The frames go on until the test closes the window: a game launched by a lobby whose start fails
// waits at the preload's popup (this root has no dialogs, so the popup shows nothing) until the
// window closes; the launch file names a port no session can have.
void launchByAFailingLobby()
{
    // The lobby's application file is read from the folder, not from an archive.
    SysRegistry::instance().setCompanyName("Orvane");
    SysRegistry::instance().setProductName("Velmora 2");
    SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);
    testsupport::writeFile("appguid.ini", "application Test Game\nfilename vl2\nguid 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n");
    const std::string launch = (testsupport::testRoot() / "launch.txt").string();
    testsupport::writeFile(launch, "lobby=current\nrole=join\nplayer=Ann\naddress=127.0.0.1\nport=99999\n"
                                   "guid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n");
    setenv("VELMORA2_LOBBY_LAUNCH", launch.c_str(), 1);
}
} // namespace

TEST(GameApp, PlayOpensA640By480WindowClearsAndPresentsFramesAndTitlesThemOnceASecond)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("GameApp.PlayOpens*"));
        return;
    }
    makeGameRootWithFogTexture();
    launchByAFailingLobby();
    setRegistryValue("display", "windowed mode", 1);
    // The fog-of-war definition is read from the folder, not from an archive.
    SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);

    struct Seen
    {
        int frame;
        double time;
        std::string title;
    };
    std::vector<double> frameTimes;
    std::vector<Seen> titles;
    int clientWidth = 0, clientHeight = 0;
    std::uint32_t deviceWidth = 0, deviceHeight = 0;
    bool rendering = false;
    bool fullScreen = true;
    bool globalTexture = false;
    std::vector<std::uint32_t> presented;
    bool closed = false;
    // No screen shows a world yet: a scene of the test's own over the whole window clears each frame.
    W4dRoot root(9);
    W4dScene scene(&root);
    FrameProbe probe;
    probe.onFrame = [&](int frame) {
        GameApp& app = GameApp::instance();
        const double now = DevTime::instance().time();
        frameTimes.push_back(now);
        RenDevice* pDevice = VLGuiManager::instance().renderDevice();
        if (frame == 0)
        {
            app.window().clientSize(&clientWidth, &clientHeight);
            fullScreen = app.window().isFullScreen();
            if (pDevice)
            {
                deviceWidth = pDevice->windowWidth();
                deviceHeight = pDevice->windowHeight();
                globalTexture = pDevice->hasGlobalTexture() && pDevice->globalTexture()->hasTexture();
                scene.viewportState().setViewport(0, 0, int(deviceWidth), int(deviceHeight));
                scene.camera(new W4dPerspectiveCamera(nullptr, &root, MexTransform3d()));
            }
        }
        // Over the popup's scene, which the preload made in frame 0 (clearing to white).
        if (frame == 1 && pDevice)
        {
            pDevice->setBackgroundColour(RenColour(1.0f, 0.0f, 1.0f, 1.0f));
            W4dSceneManager& scenes = *W4dManager::instance().sceneManager();
            scenes.addScene(scenes.scenes().size(), &scene);
        }
        rendering = rendering || VLGuiManager::instance().renderEnabled();
        if (frame == 3 && pDevice)
            presented = readFrontBuffer(*pDevice);
        const std::string title = app.window().title();
        if (titles.empty() || titles.back().title != title)
            titles.push_back({frame, now, title});
        if (!closed && (titles.size() >= 3 || now - frameTimes.front() > runBoundSeconds))
        {
            closeWindow();
            closed = true;
        }
    };

    GameApp& app = GameApp::instance();
    app.runApplication("");
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.finished());
    EXPECT_EQ(app.runMode(), GameApp::PLAY);

    EXPECT_EQ(clientWidth, 640);
    EXPECT_EQ(clientHeight, 480);
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(deviceWidth, 640u);
    EXPECT_EQ(deviceHeight, 480u);
    EXPECT_TRUE(globalTexture) << "the fog of war is the device's global texture";
    EXPECT_TRUE(rendering) << "the window's activation switched rendering on";
    ASSERT_EQ(presented.size(), std::size_t(640) * 480);
    for (std::size_t i : {std::size_t(0), std::size_t(640 * 240 + 320), presented.size() - 1})
        EXPECT_TRUE(near(presented[i], 255, 0, 255)) << "pixel " << i;

    // The first title is the plain one; then one in the frame-rate format at most once a second.
    ASSERT_GE(titles.size(), 3u) << "frames ran for " << frameTimes.back() - frameTimes.front() << " s";
    EXPECT_EQ(titles[0].title, "Velmora 2");
    // A title seen by the probe of frame n was set after the probe of frame n - 1.
    for (std::size_t i = 1; i < titles.size(); ++i)
    {
        EXPECT_EQ(reformatted(titles[i].title), titles[i].title);
        if (i > 1)
        {
            EXPECT_GE(titles[i].time - frameTimes[std::size_t(titles[i - 1].frame - 1)], 1.0) << titles[i].title;
        }
    }
    EXPECT_GE(titles[1].time - frameTimes.front(), 1.0) << "the first rate title comes after a second";

    EXPECT_EQ(SysRegistry::instance().queryStringValue("", "version", SysRegistry::LOCAL_MACHINE), "1.0");
    EXPECT_EQ(SysMetaFile::metaFileName().pathname(), "VL2.met");
    EXPECT_EQ(SysMetaFile::scrambleMode(), 1);
}

TEST(GameApp, FullScreenCoversTheDesktopWithA640By480FrameAndShowsNoRateTitle)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("GameApp.FullScreen*"));
        return;
    }
    makeGameRootWithFogTexture();
    launchByAFailingLobby();
    bool fullScreen = false;
    std::uint32_t deviceWidth = 0, deviceHeight = 0;
    std::vector<std::string> titles;
    double start = 0.0;
    bool closed = false;
    // No screen shows a world yet: a scene of the test's own over the whole window clears each frame.
    W4dRoot root(9);
    W4dScene scene(&root);
    FrameProbe probe;
    probe.onFrame = [&](int frame) {
        GameApp& app = GameApp::instance();
        const double now = DevTime::instance().time();
        if (frame == 0)
        {
            start = now;
            fullScreen = app.window().isFullScreen();
            if (RenDevice* pDevice = VLGuiManager::instance().renderDevice())
            {
                deviceWidth = pDevice->windowWidth();
                deviceHeight = pDevice->windowHeight();
            }
        }
        if (titles.empty() || titles.back() != app.window().title())
            titles.push_back(app.window().title());
        if (!closed && now - start > 1.5)
        {
            closeWindow();
            closed = true;
        }
    };
    GameApp& app = GameApp::instance();
    app.runApplication("");
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(closed) << "the frames ran until the test closed the window";
    EXPECT_FALSE(app.isWindowed());
    EXPECT_TRUE(fullScreen);
    EXPECT_EQ(deviceWidth, 640u);
    EXPECT_EQ(deviceHeight, 480u);
    EXPECT_EQ(titles, std::vector<std::string>{"Velmora 2"});
}

TEST(GameApp, LobbyRegistrationWinsOverTheAssetToolAndEndsTheStartUp)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("GameApp.LobbyRegistration*"));
        return;
    }
    FrameProbe probe;
    int frames = 0;
    probe.onFrame = [&](int) { ++frames; };
    GameApp& app = GameApp::instance();
    app.runApplication("-g /r");
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.runMode(), GameApp::LOBBY_REGISTRATION);
    EXPECT_EQ(app.title(), "Velmora 2 - generate all psbs");
    EXPECT_EQ(app.title(), "Velmora 2 - generate all psbs") << "the suffix is added once";
    EXPECT_EQ(app.sequencer(), nullptr);
    EXPECT_EQ(frames, 0);
    // The program's own folder becomes the current one, and the archive is looked for there.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::filesystem::current_path(), self.parent_path());
    EXPECT_EQ(std::filesystem::path(SysMetaFile::metaFileName().realPath()).filename(), "vl2.met");
    EXPECT_FALSE(SysMetaFile::useMetaFile()) << "-g switched the archive off first";
}

TEST(GameApp, TheStartUpRegistersThePhysicalActorClassesAndChecksTheDeviceForTheOverlay)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("GameApp.TheStartUpRegisters*"));
        return;
    }
    namespace fs = std::filesystem;
    makeGameRootWithFogTexture();
    const fs::path demo = testsupport::demoDir();
    fs::create_directories("models");
    for (const char* file : {"models/creatures.enf", "models/ground.tqm"})
        fs::copy_file(demo / file, file, fs::copy_options::overwrite_existing);
    for (const char* folder : {"data", "models/planets"})
        fs::copy(demo / folder, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories("pdata");

    GameApp& app = GameApp::instance();
    app.runApplication("-v");
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(replaceColourSupported()) << "the check ran on the start-up's device";

    // A demo goblin saved and read back in the same run: the start-up registered its class.
    W4dEntityRepository::instance().load(SysPathName("models/creatures.enf"), true);
    CtlCountedPtr<W4dEntity> model;
    W4dEntityRepository::instance().prototypeEntity(&model, string("goblin"));
    ASSERT_TRUE(model.isSet());
    W4dRoot* pRoot = new W4dRoot(1);
    auto pScene = std::make_unique<W4dScene>(pRoot);
    auto pLevel = std::make_unique<LevelInGame>(
        pScene.get(), makeTerrainFileSet(SysPathName("models/planets/greenvale/greenvale.psf"), "mesh_set_low", 0));
    const MexPoint3d place(3, 4, 0);
    W4dDomain* pDomain = pLevel->domainAt(place);
    ASSERT_NE(pDomain, nullptr);
    std::ostringstream target(std::ios::binary);
    {
        auto* pGoblin = new VLPhysMobileActor(new W4dEntity(*model, pDomain, MexTransform3d(place)), RACE_2);
        PerOstream out(target);
        const VLPhysActor* pSaved = pGoblin;
        out << pSaved;
        delete &pGoblin->entity();
        delete pGoblin;
    }
    // Written through its registered class, before anything here asked for the actor persistence.
    ASSERT_FALSE(target.fail()) << "the mobile actor class is registered";
    VLPhysPersistence& persistence = VLPhysPersistence::instance();
    persistence.setLevel(pLevel.get());
    persistence.clear();
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    VLPhysActor* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pRead, nullptr);
    persistence.fixUp();
    ASSERT_TRUE(pRead->isMobile());
    EXPECT_EQ(static_cast<VLPhysMobileActor*>(pRead)->className(), "goblin");
    ASSERT_NE(pRead->objectData(), nullptr) << "the demo's class data";
    EXPECT_EQ(pRead->race(), RACE_2);
    EXPECT_EQ(pRead->entity().pParent(), pDomain);
    EXPECT_FLOAT_EQ(pRead->globalTransform().position().y(), 4.0f);
    delete &pRead->entity();
    delete pRead;
    persistence.setLevel(nullptr);
    pLevel.reset();
    pScene.reset();
    delete pRoot;
}

TEST(GameProgram, StartUpCheckRunsTheStartUpOnceAndExitsWithZero)
{
    makeGameRootWithFogTexture();
    std::string output;
    EXPECT_EQ(testsupport::runProgram({programPath(), "-v"}, programEnvironment, &output), 0) << output;
    EXPECT_NE(testsupport::readFile(testsupport::testRoot() / "config/local_machine.reg").find("\"version\"=\"1.0\""),
              std::string::npos);
}

TEST(GameProgram, ASecondInstanceIsRefusedWithTheMessageAndExitCodeZero)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("GameProgram.ASecondInstance*"));
        return;
    }
    // This process stands for the first instance.
    ASSERT_TRUE(platform::system::holdInstanceLock("HalvornMutex"));
    std::string output;
    EXPECT_EQ(testsupport::runProgram({programPath(), "-x", "/y"}, programEnvironment, &output), 0);
    EXPECT_NE(output.find("Cannot start -x /y: Cannot run -x /y please check it isn't already running."),
              std::string::npos)
        << output;
}

TEST(GameProgram, LobbyRegistrationReadsBesideTheProgramThroughItsArchiveOrFromDiskAndExitsWithZero)
{
    namespace reg = platform::registry;
    const std::filesystem::path registrations = platform::session::registrationFile();
    // The build's own program: the demo file beside it, packed into its vl2.met.
    std::string output;
    ASSERT_EQ(testsupport::runProgram({programPath(), "-r"}, programEnvironment, &output), 0) << output;
    EXPECT_NE(testsupport::readFile(registrations).find("application=velmora 2 demo\nfilename=vl2\n"),
              std::string::npos);

    // A copy whose folder holds one file on disk and another in its archive.
    const std::filesystem::path folder = testsupport::testRoot() / "program";
    std::filesystem::create_directories(folder / "packed");
    std::filesystem::copy_file(programPath(), folder / "vl2");
    const std::string guid = "guid 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n";
    testsupport::writeFile(folder / "appguid.ini", "application disk game\nfilename vl2\n" + guid);
    testsupport::writeFile(folder / "packed/appguid.ini", "application archive game\nfilename vl2\n" + guid);
    ASSERT_EQ(testsupport::runProgram({(testsupport::buildDir() / "tools/metapack/metapack").string(), "-m", "1",
                                       (folder / "packed").string(), (folder / "vl2.met").string()}),
              0);
    const auto registered = [&] {
        std::filesystem::remove(registrations);
        std::string out;
        EXPECT_EQ(testsupport::runProgram({(folder / "vl2").string(), "-r"}, programEnvironment, &out), 0) << out;
        return std::filesystem::exists(registrations) ? testsupport::readFile(registrations) : std::string();
    };
    std::string text = registered();
    EXPECT_NE(text.find("application=archive game\n"), std::string::npos) << text;
    EXPECT_NE(text.find("path=" + folder.string() + "\n"), std::string::npos) << "the program's folder is current";

    const std::string product = "SOFTWARE\\Orvane\\Velmora 2\\";
    ASSERT_TRUE(reg::setString(reg::Hive::currentUser, product + "Metafile", "use metafile", "no"));
    text = registered();
    EXPECT_NE(text.find("application=disk game\n"), std::string::npos) << text;

    ASSERT_TRUE(reg::setString(reg::Hive::currentUser, product + "network", "suppress lobby", "yes"));
    EXPECT_EQ(registered(), "") << "no registration";
}

namespace
{
// The build's game root copied, the dialog file there replaced by the bytes and packed into the
// copy's own archive, as the program reads its data.
std::filesystem::path gameRootWith(const std::string& name, const std::string& file, const std::string& bytes)
{
    namespace fs = std::filesystem;
    const fs::path root = testsupport::testRoot() / name;
    fs::create_directories(root);
    for (const fs::directory_entry& entry : fs::directory_iterator(testsupport::gameRootDir()))
        if (entry.path().filename() != "VL2.met")
            fs::copy(entry.path(), root / entry.path().filename(), fs::copy_options::recursive);
    testsupport::writeFile(root / file, bytes);
    EXPECT_EQ(testsupport::runProgram({(testsupport::buildDir() / "tools/metapack/metapack").string(), "-m", "1",
                                       root.string(), (testsupport::testRoot() / "packed.met").string()}),
              0);
    fs::rename(testsupport::testRoot() / "packed.met", root / "VL2.met");
    return root;
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().string()] = testsupport::readFile(entry.path());
    return files;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace

// A dialog file cut inside the main menu's block, and the preload's file of random bytes: the
// program says which file and which dialog once, on stderr and in the user errors log, and ends
// with status 1 before anything is shown, the player's saved games as they were.
TEST(GameProgram, ADamagedDialogFileEndsTheStartUpNamingTheFileAndTheDialog)
{
    const std::string dialogs = testsupport::readFile(testsupport::gameRootDir() / "data/Dialog.dat");
    const std::size_t mainMenu = dialogs.find("dialog Main_Menu");
    ASSERT_NE(mainMenu, std::string::npos);
    std::string noise(4096, '\0');
    std::mt19937 random(192);
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    const struct
    {
        const char* root;
        const char* file;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut_dialogs", "data/Dialog.dat", dialogs.substr(0, dialogs.find("item", mainMenu) + 20),
         "Data/Dialog.dat: the dialog \"Main_Menu\" is missing or holds no items"},
        {"random_preload_dialogs", "data/Preload_Dialog.dat", noise,
         "Data/Preload_Dialog.dat: the dialog \"Preload_Screen\" is missing or holds no items"},
    };

    const std::filesystem::path data = platform::system::dataFolder();
    testsupport::writeFile(data / "savedgames/descrips.bin", std::string("\x01\x00\x00\x00 a list", 12));
    testsupport::writeFile(data / "savedgames/save001.sav", "a campaign's bytes");
    const std::map<std::string, std::string> saves = filesUnder(data / "savedgames");
    const std::filesystem::path work = std::filesystem::current_path();
    for (const auto& c : cases)
    {
        const std::filesystem::path root = gameRootWith(c.root, c.file, c.bytes);
        std::filesystem::current_path(root);
        std::string output;
        // The bound only keeps a hanging start-up from holding the tests.
        const int status = testsupport::runProgram({"timeout", "120", programPath()}, programEnvironment, &output);
        std::filesystem::current_path(work);
        EXPECT_EQ(status, 1) << c.root << ": " << output;
        EXPECT_EQ(occurrences(output, c.message), 1u) << c.root << ": " << output;
        EXPECT_NE(testsupport::readFile(data / "usererrs.log").find(c.message), std::string::npos) << c.root;
        EXPECT_EQ(filesUnder(data / "savedgames"), saves) << c.root;
    }
}
