// The texture memory manager's work in one frame: every drawn texture noted on its stage, then
// the end-of-frame sums and, over budget, the sort and level drops; and a name lookup of a
// loaded texture. The textures are one 64 by 64 image under many names, so each has a full mip
// chain. Headless; the settings live in a temporary folder.

#include "render/device.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturememorymanager.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// An uncompressed 24-bit image.
void writeImage(const fs::path& path)
{
    unsigned char header[18] = {0, 0, 2};
    header[12] = 64;
    header[14] = 64;
    header[16] = 24;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 64 * 64; ++i)
    {
        const char texel[3] = {char(i), char(i >> 4), char(i >> 8)};
        out.write(texel, 3);
    }
}

struct Scene
{
    std::unique_ptr<RenDevice> device;
    std::vector<RenTexture> textures;

    Scene()
    {
        const fs::path root = fs::temp_directory_path() / "vl2-texturebudget-bench";
        fs::create_directories(root / "tex");
        setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        device = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        ctl_vector<SysPathName> paths;
        paths.push_back(SysPathName((root / "tex").string()));
        RenTexManager::instance().setSearchPaths(paths);
        for (int i = 0; i < 256; ++i)
        {
            const std::string name = "t" + std::to_string(i) + ".tga";
            writeImage(root / "tex" / name);
            textures.push_back(RenTexManager::instance().createTexture(name));
        }
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void frameOfTextures(benchmark::State& state, std::uint32_t available)
{
    Scene& s = scene();
    const auto n = std::size_t(state.range(0));
    RenTextureMemoryManager manager(RenTexManager::instance());
    for (auto _ : state)
    {
        manager.startFrame(available);
        for (std::size_t i = 0; i < n; ++i)
        {
            manager.noteUse(s.textures[i].body());
            manager.noteUse(s.textures[i].body());
        }
        manager.endFrame(nullptr);
    }
    // Leave the bodies as they were.
    for (RenTexture& texture : s.textures)
        while (texture.body().lowerLevelOfDetail())
            ;
    state.SetItemsProcessed(state.iterations() * std::int64_t(n));
}

// Plenty of room: the sums only.
void framesWithinBudget(benchmark::State& state) { frameOfTextures(state, 1u << 30); }
BENCHMARK(framesWithinBudget)->Arg(16)->Arg(256);

// A budget far too small: every frame sorts and drops a level until none is left to drop.
void framesOverBudget(benchmark::State& state) { frameOfTextures(state, 4096); }
BENCHMARK(framesOverBudget)->Arg(16)->Arg(256);

void lookUpALoadedName(benchmark::State& state)
{
    scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenTexManager::instance().createTexture("T128.TGA"));
}
BENCHMARK(lookUpALoadedName);
} // namespace

BENCHMARK_MAIN();
