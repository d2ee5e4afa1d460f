#pragma once
// The race maps of "data/racemaps.dat": each line names the race-1 texture of a texture that
// every race shows in a variant of its own. A name's race digit stands just before its ending
// ("goblin1_b.bmp" gives "goblin1_b.bmp" to "goblin8_b.bmp").

#include "containers/string.hpp"
#include "render/texture.hpp"

#include <array>
#include <string_view>
#include <vector>

class SysPathName;

// The textures of races 1 to 8.
using VLPhysRaceMapRow = std::array<RenTexture, 8>;

// The names of the eight race variants of the name; a name without one of the known endings
// gives the single digits.
std::array<string, 8> vlPhysRaceTextureNames(std::string_view name);

// The rows of the file, in file order, each texture made by the texture manager; a file that
// cannot be read gives none.
std::vector<VLPhysRaceMapRow> vlPhysReadRaceMaps(const SysPathName& path);

// The rows of "data/racemaps.dat", read on the first call and kept to the end of the run.
const std::vector<VLPhysRaceMapRow>& vlPhysRaceMapTable();
// The race-1 texture of each row, in the same order.
const std::vector<RenTexture>& vlPhysRaceMapKeys();
