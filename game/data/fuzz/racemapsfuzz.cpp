// Fuzz harness of the race maps reader ("data/racemaps.dat"): every row's eight textures are
// asked of the texture manager.

#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/racemaps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    std::size_t loaded = 0;
    for (const VLPhysRaceMapRow& row : vlPhysReadRaceMaps(*path))
        for (const RenTexture& texture : row)
            loaded += texture.isNull() ? 0 : 1;
    return loaded == 1000000 ? 0 : 0;
}
