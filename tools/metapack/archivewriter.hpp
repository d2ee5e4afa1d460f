#pragma once
// Builds packed archives ("VL2.met") in the layout the game reads: a 4-byte header value, a
// leading text, the entry count and the directory's chain start stored plainly, then the
// directory and the data through the byte chain of the given scramble mode.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct MetaPackEntry
{
    std::string name; // the path inside the archive, "\" between components
    std::string bytes;
};

// The files under folder, recursively, named relative to it; names that start with '.' and the
// file skip are left out. Sorted by name without regard to case.
bool metaPackCollect(const std::filesystem::path& folder, const std::filesystem::path& skip,
                     std::vector<MetaPackEntry>* pEntries, std::string* pError);

// The archive's bytes.
std::string metaPackBytes(const std::vector<MetaPackEntry>& entries, int mode);

// Writes the archive through a temporary file renamed into place.
bool metaPackWrite(const std::filesystem::path& archive, const std::vector<MetaPackEntry>& entries, int mode,
                   std::string* pError);
