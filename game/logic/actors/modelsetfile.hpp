#pragma once
// The pre-built model-set file of a model path: the path with its extension replaced by the name
// of the chosen model set and ".bin" (models/actors/orc.lod with set 1 gives
// models\actors\orc.mesh_set_high.bin). The set is chosen by one of three game options, by the
// path's text (compared with case): 8 when it holds "actors", else 9 when it holds "visualfx",
// else 10.

#include <cstddef>

class SysPathName;

inline constexpr std::size_t modelSetNameCount = 4;
// "mesh_set_low", "mesh_set_high", "skinned_set_low", "skinned_set_high"; null beyond the table.
const char* modelSetName(std::size_t choice);

// 8, 9 or 10, as above.
int modelSetOptionId(const SysPathName& modelPath);

// The current choice number of a model-set option (VLLogOptions::stringValue).
int modelSetChoice(int optionId);

// The file of the model path for the current choice of its option.
void modelSetFileName(SysPathName* pModelSetFile, const SysPathName& modelPath);
// The file of the model path for a given choice; a choice beyond the table gives the first set.
void modelSetFileName(SysPathName* pModelSetFile, const SysPathName& modelPath, int choice);
