#pragma once
// The benchmarks' flat planet: 8 x 8 greenvale grass tiles of 10 (80 x 80), no props, and one
// walkers' beacon graph over the field, written under "models/planets/field" of the working folder
// from the demo folder's files; and a battle on it: a private folder made afresh under the temporary one
// (removed with the battle) with the demo data, the planet, the demo models, and the scenario text given loaded onto a headless
// device (the cycle's least budget raised so that every due actor update runs in its frame).
// A battle of another kind than single-player sets its game data (and what the load needs with it)
// in a preparer, which runs just before the load.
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
#include <string>

namespace benchfield
{
constexpr int FIELD_TILES = 8;
constexpr float FIELD_TILE = 10.0f;

inline const char* fieldPlanetPath()
{
    return "models\\planets\\field\\field.psf";
}

inline void writeFieldPlanet(const std::filesystem::path& demo)
{
    namespace fs = std::filesystem;
    const fs::path planet = "models/planets/field";
    fs::create_directories(planet / "tiles");
    fs::copy_file(demo / "models/ground.tqm", "models/ground.tqm", fs::copy_options::overwrite_existing);
    // The tile's level-of-detail file with the meshes it names beside it: without its mesh a tile
    // has no ground, and every height query walks its whole search before it gives up.
    fs::copy(demo / "models/planets/greenvale/tiles", planet / "tiles",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(demo / "models/planets/greenvale/texture32", planet / "texture32",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream psf(planet / "field.psf", std::ios::trunc);
    psf << "TILES " << FIELD_TILES << ' ' << FIELD_TILES << "\nTILE_SIZE " << FIELD_TILE
        << "\nCELLS 10 10\nEXTENT -5 -5 5 5\n"
        << "BACKGROUND_FILE sky.tga\nGRAVITY 9.81\nGROUND_LEVEL_HEIGHT -1\n";
    for (int i = 0; i < FIELD_TILES * FIELD_TILES; ++i)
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

// A folder of this process's own, "<temporary folder>/<name>.XXXXXX", removed with everything in it
// when it goes (the working folder left first).
struct PrivateFolder
{
    explicit PrivateFolder(const char* name)
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / name).string() + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~PrivateFolder()
    {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    std::filesystem::path path;
};

struct FieldBattle
{
    // In a private folder named after folder under the temporary one; the demo folder is VL2_SOURCE_DIR's.
    FieldBattle(const char* folder, const std::string& scenarioText,
                const std::function<void(VLLogGameData&)>& prepare = {})
        : home(folder)
    {
        namespace fs = std::filesystem;
        const fs::path& root = home.path;
        fs::create_directories(root / "config");
        setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
        const fs::path demo = fs::path(VL2_SOURCE_DIR) / "demo";
        fs::copy(demo / "data", root / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::current_path(root);
        std::ofstream("data/simstats.ini", std::ios::trunc)
            << "minComputationTime 10.0\ntargetRenderInterval 0.03\nminProcessUpdateTime 0.001\n";
        fs::create_directories("pdata");
        writeFieldPlanet(demo);
        SysMetaFile::setUseMetaFile(false);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        for (const char* models : {"models/creatures.enf", "models/props.enf", "models/effects.enf"})
            W4dEntityRepository::instance().load(SysPathName((demo / models).string()), true);
        fs::copy_file(demo / "models/props.enf", "models/props.enf", fs::copy_options::overwrite_existing);
        pDevice = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        pRoot = std::make_unique<W4dRoot>(1);
        pScene = std::make_unique<W4dScene>(pRoot.get());
        const SysPathName planet(fieldPlanetPath());
        pLevel = std::make_unique<LevelInGame>(pScene.get(), makeTerrainFileSet(planet, "mesh_set_low", 0));
        if (!pLevel->hasTerrain())
            std::abort();
        VLPhysPersistence::instance().setLevel(pLevel.get());
        std::ofstream("field.scn", std::ios::trunc) << scenarioText;
        VLLogGameData data;
        data.setPlanetPath(planet);
        data.setScenarioPath(SysPathName("field.scn"));
        data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
        data.setLevel(pLevel.get());
        data.setSceneRoot(pRoot.get());
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.setCastOfCharacters(&cast);
        if (prepare)
            prepare(data);
        if (!scenario.load(data))
            std::abort();
    }

    // Declared first: the folder outlives everything loaded from it.
    PrivateFolder home;
    std::unique_ptr<RenDevice> pDevice;
    std::unique_ptr<W4dRoot> pRoot;
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    VLLogCastOfCharacters cast;
};
} // namespace benchfield
