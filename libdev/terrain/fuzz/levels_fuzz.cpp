// The level's text readers as a level is built: the input read as the planet's level description,
// or as its tiles.lst or artifacts.lst beside the demo planet's own description (the first byte
// chooses), in a copy of the demo planet with its tile models and textures.

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "demoplanet.hpp"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    // No "pdata" for the text readers: nothing is written.
    static W4dScene* pScene = fuzzDemoPlanetScene(false);
    if (size == 0)
        return 0;
    const char* const names[] = {"models/planets/greenvale/fuzz.psf", "models/planets/greenvale/tiles.lst",
                                 "models/planets/greenvale/artifacts.lst"};
    const int choice = pData[0] % 3;
    const std::string path = fuzzsupport::writeInput(names[choice], pData + 1, size - 1);
    const SysPathName planet(choice == 0 ? path : std::string("models/planets/greenvale/greenvale.psf"));
    {
        LevelInGame level(pScene, makeTerrainFileSet(planet, "mesh_set_low", TERRAIN_PARSE_TEXT));
        level.terrainHeight(7.0f, 3.0f);
    }
    fs::remove(fuzzsupport::workDir() / names[choice]);
    RenMeshManager::clear();
    return 0;
}
