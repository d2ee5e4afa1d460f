// Test main shared by every test program: each test process runs in a fresh temporary folder,
// with the registry hives, the runtime folder and the user's data and cache folders inside it,
// removed again at exit.

#include "testsupport/ports.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Libraries of the machine (SDL, Mesa, OpenAL Soft) keep a few allocations until exit on purpose.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libGLX_mesa\nleak:libGLX\nleak:swrast_dri\nleak:libgallium\nleak:libLLVM\n"
           "leak:libEGL_mesa\nleak:libdbus\nleak:libX11\nleak:libopenal\nleak:libasound\nleak:libglapi\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
// Mesa's software rasteriser synchronises its worker threads in code that ThreadSanitizer does
// not see, so it reports races there (around context creation) that are none.
extern "C" __attribute__((used)) const char* __tsan_default_suppressions()
{
    return "race:swrast_dri\nrace:libgallium\nrace:libLLVM\nrace:libGLX_mesa\n";
}
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Libraries that SDL opens and closes again with the video subsystem stay mapped, so that reports
// from inside them keep their names (and the suppressions above apply).
void keepGraphicsLibrariesLoaded()
{
    for (const char* name : {"libGL.so.1", "libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0",
                             "libgallium_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}
#else
void keepGraphicsLibrariesLoaded() {}
#endif

namespace
{
std::string makeTestRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vl2test.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    keepGraphicsLibrariesLoaded();

    // A child started by a death test (or any program the test starts) inherits the folder.
    const char* inherited = std::getenv("VL2_TEST_ROOT");
    const bool owner = !(inherited && *inherited && std::filesystem::is_directory(inherited));
    // A program that a test started ends with it: one left behind by a test that was stopped
    // would hold its sessions and ports on into the tests after it.
    if (!owner)
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string root = owner ? makeTestRoot() : std::string(inherited);
    if (root.empty())
    {
        std::fprintf(stderr, "cannot create a temporary test folder\n");
        return 2;
    }
    const std::filesystem::path rootPath(root);
    std::filesystem::create_directories(rootPath / "work");
    std::filesystem::create_directories(rootPath / "config");
    std::filesystem::create_directories(rootPath / "run");
    std::filesystem::permissions(rootPath / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(rootPath / "data");
    std::filesystem::create_directories(rootPath / "cache");
    // Headless defaults; a caller's own choice wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Mesa's software rasteriser draws in the thread that draws: tests run beside each other, and
    // a test's processes beside each other, where its worker threads (one for each core) cost
    // several times the processor time of drawing alone.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("VL2_SOURCE_DIR", VL2_SOURCE_DIR_DEFAULT, 0);
    setenv("VL2_DEMO_DIR", VL2_SOURCE_DIR_DEFAULT "/demo", 0);
    setenv("VL2_BUILD_DIR", VL2_BUILD_DIR_DEFAULT, 0);
    setenv("VL2_TEST_ROOT", root.c_str(), 1);
    setenv("VELMORA2_CONFIG_DIR", (rootPath / "config").c_str(), 1);
    setenv("VELMORA2_RUNTIME_DIR", (rootPath / "run").c_str(), 1);
    setenv("VELMORA2_DATA_DIR", (rootPath / "data").c_str(), 1);
    setenv("VELMORA2_CACHE_DIR", (rootPath / "cache").c_str(), 1);
    // Network tests send to 127.0.0.1 only, whatever the caller set, each program (with the children
    // it starts) on a port range of its own.
    setenv("VELMORA2_NET_LOOPBACK", "1", 1);
    if (!std::getenv("VELMORA2_NET_PORT_BASE"))
        setenv("VELMORA2_NET_PORT_BASE", testsupport::reservePortBase().c_str(), 1);
    if (chdir((rootPath / "work").c_str()) != 0)
        return 2;

    const int result = RUN_ALL_TESTS();

    if (owner && !std::getenv("VL2_KEEP_TEST_DIR"))
    {
        std::error_code ignored;
        std::filesystem::remove_all(rootPath, ignored);
    }
    return result;
}
