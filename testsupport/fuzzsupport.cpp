/*
 * Gives a fuzzing process its own temporary folder tree and points the program at it through
 * environment variables and the current directory. The first call of workDir() does all of this,
 * and the functions that write or copy files go through it, so they need no setup call. A handler
 * registered at that time deletes the tree at normal exit. Under AddressSanitizer the file also
 * supplies the leak checker's suppression list.
 */
#include "testsupport/fuzzsupport.hpp"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VL2_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a compiler without __has_feature could not parse it in the same
// condition as the defined() check.
#define VL2_FUZZ_ASAN 1
#endif
#endif

#if defined(VL2_FUZZ_ASAN)
// Libraries of the machine (SDL, Mesa, OpenAL Soft, FFmpeg) keep a few allocations until exit on purpose.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libGLX_mesa\nleak:libGLX\nleak:swrast_dri\nleak:libgallium\nleak:libLLVM\n"
           "leak:libEGL_mesa\nleak:libdbus\nleak:libX11\nleak:libopenal\nleak:libasound\nleak:libglapi\n";
}
#endif

namespace fuzzsupport
{
namespace
{
std::filesystem::path& rootPath()
{
    // Built on first use, before makeWorkDir registers removeRoot; exit work runs in reverse
    // order, so the path still exists when removeRoot reads it.
    static std::filesystem::path root;
    return root;
}

void removeRoot()
{
    if (!rootPath().empty() && !std::getenv("VL2_KEEP_TEST_DIR"))
    {
        // With an error code the removal does not throw, which would end the process from inside
        // an exit handler.
        std::error_code ignored;
        std::filesystem::remove_all(rootPath(), ignored);
    }
}

std::filesystem::path makeWorkDir()
{
    // mkdtemp replaces the six X in place, so the string holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vl2fuzz.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
        std::fprintf(stderr, "cannot create a temporary fuzz folder\n");
        std::abort();
    }
    const std::filesystem::path root(pattern);
    rootPath() = root;
    std::atexit(removeRoot);
    std::filesystem::create_directories(root / "work");
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "cache");
    // The last argument 0 keeps a driver already chosen in the environment; the folder variables
    // below pass 1 and are always replaced, so inherited settings cannot lead outside the tree.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
    setenv("VELMORA2_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("VELMORA2_DATA_DIR", (root / "data").c_str(), 1);
    setenv("VELMORA2_CACHE_DIR", (root / "cache").c_str(), 1);
    if (chdir((root / "work").c_str()) != 0)
        std::abort();
    return root / "work";
}
} // namespace

const std::filesystem::path& workDir()
{
    static const std::filesystem::path work = makeWorkDir();
    return work;
}

std::filesystem::path demoDir()
{
    if (const char* given = std::getenv("VL2_DEMO_DIR"); given && *given)
        return given;
    return VL2_SOURCE_DIR_DEFAULT "/demo";
}

void copyDemoFolder(std::string_view folder)
{
    const std::filesystem::path target = workDir() / folder;
    if (std::filesystem::exists(target))
        return;
    // For a nested name such as "a/b" the copy needs "a" to exist already.
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy(demoDir() / folder, target, std::filesystem::copy_options::recursive);
}

void keepGraphicsLibrariesLoaded()
{
    // RTLD_NODELETE keeps a library mapped after its last dlclose, so the handles need not be
    // stored; a name that does not load is passed over.
    for (const char* name : {"libGL.so.1", "libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0",
                             "libgallium_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

std::string writeInput(std::string_view name, const std::uint8_t* pData, std::size_t size)
{
    const std::filesystem::path path = workDir() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(size));
    // The bare name is enough for opening the file because workDir() made the work folder current;
    // the stream is closed by the time the caller has the name.
    return std::string(name);
}
} // namespace fuzzsupport
