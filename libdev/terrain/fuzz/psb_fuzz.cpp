// The pre-processed terrain file as a level is built from it: the input stands for the demo
// planet's ".psb"; one that cannot be read is replaced by the level built from the text, whose
// heights are then asked. What a damaged read made stays where it lies (the replay does not
// count it as a leak).

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "demoplanet.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static W4dScene* pScene = fuzzDemoPlanetScene(true);
    fuzzsupport::writeInput("pdata/greenvale.mesh_set_low.psb", pData, size);
    {
        LevelInGame level(pScene, makeTerrainFileSet(SysPathName("models\\planets\\greenvale\\greenvale.psf"),
                                                     "mesh_set_low", TERRAIN_USE_PERSISTED));
        for (float x = -1.0f; x < 22.0f; x += 3.7f)
            level.terrainHeight(x, 21.0f - x);
        float distance = 0.0f;
        level.intersectsTerrain(MexLine3d(MexPoint3d(1, 2, 9), MexPoint3d(19, 17, -3)), &distance);
        level.domainAt(MexPoint3d(11, 3, 0));
    }
    RenMeshManager::clear();
    return 0;
}
