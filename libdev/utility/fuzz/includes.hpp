#pragma once
// Data files are read from disk, and a fuzzed text may include two small files of the data
// folder, one of which includes the other, so that the fuzzer meets nesting, and a folder (data)
// among the names.

#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>

namespace fuzzsupport
{
inline void readFromDisk()
{
    static const bool written = [] {
        SysMetaFile::setUseMetaFile(false);
        const std::filesystem::path data = workDir() / "data";
        std::filesystem::create_directories(data);
        std::ofstream(data / "inc_a.txt") << "alpha 1 2\n/* note */ beta \"x y\"\n";
        std::ofstream(data / "inc_b.txt") << "gamma\n#include \"data/inc_a.txt\"\ndelta\n";
        return true;
    }();
    (void)written;
}
} // namespace fuzzsupport
