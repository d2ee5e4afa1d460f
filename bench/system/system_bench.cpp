/*
 * Measures opening a file and reading its first byte, once from packed archives of three sizes and
 * once from loose files through the path resolver. The test data is made on demand in one
 * temporary folder and reused by later calls, since the library may run a benchmark function
 * several times to settle its iteration count. Both benchmarks prepare 64 names before the timed
 * loop and go round them, so that building names costs nothing in the result.
 */
#include "system/metafile.hpp"
#include "system/metafileistream.hpp"
#include "system/pathname.hpp"
#include "system/pathresolver.hpp"

#include "tools/metapack/archivewriter.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A private folder with archives of 1, 100 and 5,000 entries and 5,000 loose files.
const fs::path& benchFolder()
{
    // The initialiser runs once per process. mkdtemp writes the final name over the X characters
    // in place, so it needs a writable string.
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "vl2bench.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::string entryName(int i)
{
    char name[48];
    std::snprintf(name, sizeof name, "data\\models\\Entry%05d.dat", i);
    return name;
}

std::string archiveFor(int n)
{
    const fs::path archive = benchFolder() / ("bench" + std::to_string(n) + ".met");
    // Packed only on the first call for this n; entry i holds 200 copies of one letter, going
    // round the alphabet.
    if (!fs::exists(archive))
    {
        std::vector<MetaPackEntry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({entryName(i), std::string(200, static_cast<char>('a' + i % 26))});
        std::string error;
        if (!metaPackWrite(archive, entries, 1, &error))
            std::abort();
        // A game's archive was packed long before the game starts.
        fs::last_write_time(archive, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    return archive.string();
}

void makeLooseFiles(int n)
{
    const fs::path folder = benchFolder() / "loose" / "data" / "models";
    // The folder's presence alone counts as done, so the first call's n decides how many files
    // there are.
    if (fs::exists(folder))
        return;
    fs::create_directories(folder);
    for (int i = 0; i < n; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Entry%05d.dat", i);
        std::ofstream(folder / name) << std::string(200, 'x');
    }
}

// Opens entries of an archive of range(0) entries, spread over the directory, and reads one byte.
void BM_OpenArchiveEntry(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SysMetaFile::setMetaFileName(SysPathName(archiveFor(n)));
    SysMetaFile::setScrambleMode(1);
    std::vector<SysPathName> names;
    // Stepping by 7919 scatters the picks: for 5,000 entries they start 0, 2919, 838. It shares no
    // factor with 100 or 5,000, so the 64 names differ there; with one entry they are all entry 0.
    for (int i = 0; i < 64; ++i)
        names.emplace_back(std::string_view(entryName((i * 7919) % n)));
    std::size_t next = 0;
    for (auto _ : state)
    {
        SysMetaFileIstream in(SysMetaFile(), names[next++ % names.size()], SysMetaFileIstream::BINARY);
        benchmark::DoNotOptimize(in.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(n) + " entries, items are opens");
}
BENCHMARK(BM_OpenArchiveEntry)->Arg(1)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same through loose files in a folder of 5,000, named with another case than on disk.
void BM_OpenLooseFile(benchmark::State& state)
{
    makeLooseFiles(5000);
    const fs::path root = benchFolder() / "loose";
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i)
    {
        // The first 17 characters of an entry name are the folders and the word Entry, so substr
        // leaves the digits and extension: 2919 gives \DATA\Models\entry02919.dat, with
        // backslashes and altered case for the resolver to match.
        std::string name = root.string() + "\\DATA\\Models\\entry" + entryName((i * 7919) % 5000).substr(17);
        names.push_back(name);
    }
    std::size_t next = 0;
    for (auto _ : state)
    {
        std::ifstream in;
        SysPathResolver::instance().open(in, names[next++ % names.size()]);
        benchmark::DoNotOptimize(in.get());
    }
}
BENCHMARK(BM_OpenLooseFile)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
