#pragma once
// What the data table harnesses share: each input becomes the data file a store reads, written
// into a private folder that is also the working folder (the data root), with the packed
// archive switched off.

#include "system/pathname.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>

// The input as a file; nothing for an input that names an included file, since "#include" is
// the tokeniser's own concern.
std::optional<SysPathName> gdFuzzDataFile(const std::uint8_t* pData, std::size_t size);

// A stream that swallows what it is given, for harnesses that run a store's debug print, which
// visits every entry.
std::ostream& gdFuzzNullStream();
