#pragma once
// The benchmarks' flat planet of 8 x 8 greenvale grass tiles (80 x 80) with one walkers' beacon
// graph, written from the demo into the current folder, and a world on it.

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/physpersistence.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>

namespace benchplanet
{
constexpr int TILES = 8;
constexpr float TILE = 10.0f;

// The flat planet: the grass tile 64 times, no props, and a .nav of one graph over the field.
inline void writePlanet(const std::filesystem::path& demo)
{
    const std::filesystem::path planet = "models/planets/field";
    std::filesystem::create_directories(planet / "tiles");
    std::filesystem::copy_file(demo / "models/ground.tqm", "models/ground.tqm",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(demo / "models/planets/greenvale/tiles/flat.lod", planet / "tiles/flat.lod",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy(demo / "models/planets/greenvale/texture32", planet / "texture32",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::ofstream psf(planet / "field.psf", std::ios::trunc);
    psf << "TILES " << TILES << ' ' << TILES << "\nTILE_SIZE " << TILE << "\nCELLS 10 10\nEXTENT -5 -5 5 5\n"
        << "BACKGROUND_FILE sky.tga\nGRAVITY 9.81\nGROUND_LEVEL_HEIGHT -1\n";
    for (int i = 0; i < TILES * TILES; ++i)
        psf << "\nROTATION 0\nHEIGHT 0\nMODEL tiles\\flat.lod\n";
    psf.close();
    std::ofstream(planet / "field.eif", std::ios::trunc) << "";
    std::ofstream(planet / "artifacts.lst", std::ios::trunc) << "..\\..\\props.enf\n";
    std::ofstream nav(planet / "field.nav", std::ios::trunc);
    nav << "beacongraph ground\n{\n";
    int n = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            nav << "    beacon " << ++n << " at (" << 10 + 20 * x << ", " << 10 + 20 * y << ") radius 4\n";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int b = 1 + x + 4 * y;
            if (x < 3)
                nav << "    arc " << b << ' ' << b + 1 << '\n';
            if (y < 3)
                nav << "    arc " << b << ' ' << b + 4 << '\n';
        }
    nav << "}\n";
}

// The planet's world: the demo's data copied into a fresh temporary folder of the name (the cycle's
// least budget raised so that every due actor update runs in its frame), the demo's models, the
// planet on an offscreen device, and the scenario the writer gives loaded as a single-player game.
struct FieldWorld
{
    FieldWorld(const char* folderName, const std::function<void(std::ostream&)>& writeScenario)
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path() / folderName;
        fs::remove_all(root);
        fs::create_directories(root / "config");
        setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
        const fs::path demo = fs::path(VL2_SOURCE_DIR) / "demo";
        fs::copy(demo / "data", root / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::current_path(root);
        std::ofstream("data/simstats.ini", std::ios::trunc)
            << "minComputationTime 10.0\ntargetRenderInterval 0.03\nminProcessUpdateTime 0.001\n";
        fs::create_directories("pdata");
        writePlanet(demo);
        SysMetaFile::setUseMetaFile(false);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        for (const char* models : {"models/creatures.enf", "models/props.enf", "models/effects.enf"})
            W4dEntityRepository::instance().load(SysPathName((demo / models).string()), true);
        fs::copy_file(demo / "models/props.enf", "models/props.enf", fs::copy_options::overwrite_existing);
        pDevice = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        pRoot = std::make_unique<W4dRoot>(1);
        pScene = std::make_unique<W4dScene>(pRoot.get());
        const SysPathName planet("models\\planets\\field\\field.psf");
        pLevel = std::make_unique<LevelInGame>(pScene.get(), makeTerrainFileSet(planet, "mesh_set_low", 0));
        if (!pLevel->hasTerrain())
            std::abort();
        VLPhysPersistence::instance().setLevel(pLevel.get());
        {
            std::ofstream scn("field.scn", std::ios::trunc);
            writeScenario(scn);
        }
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        VLLogGameData data;
        data.setPlanetPath(planet);
        data.setScenarioPath(SysPathName("field.scn"));
        data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
        data.setLevel(pLevel.get());
        data.setSceneRoot(pRoot.get());
        scenario.setCastOfCharacters(&cast);
        if (!scenario.load(data))
            std::abort();
    }

    std::unique_ptr<RenDevice> pDevice;
    std::unique_ptr<W4dRoot> pRoot;
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    VLLogCastOfCharacters cast;
};

} // namespace benchplanet
