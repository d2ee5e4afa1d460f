// Tokenising a generated 10 MB data file with the line tokeniser opened by path, against a plain
// getline-and-split over the same file. utility_bench holds both on the program allocator;
// utility_bench_getline (VL2_BENCH_ANCHOR_ONLY) holds the getline side alone, on glibc's malloc,
// as a plain C++ program builds it. Bytes per second are the file's size per pass.

#ifndef VL2_BENCH_ANCHOR_ONLY
#include "utility/linetokeniser.hpp"
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A data file in the readers' style: keyword blocks, entries, comments and CR LF line ends.
const std::filesystem::path& dataFile()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("vl2_tokeniser_bench_" + std::to_string(getpid()) + ".txt");
        std::ofstream out(file, std::ios::binary);
        std::size_t written = 0;
        for (int block = 0; written < 10u * 1024u * 1024u; ++block)
        {
            std::ostringstream text;
            text << "// block " << block << "\r\n"
                 << "sound explosion_" << block << "\r\n{\r\n"
                 << "    file     \"sounds/explosion" << block % 17 << ".wav\"\r\n"
                 << "    volume   0.75   /* loud */\r\n"
                 << "    colour   255 128 0 64\r\n"
                 << "    position 12.5 -3.25 100.0 90 0 0\r\n"
                 << "    radius   " << block % 100 << ".5  // metres\r\n"
                 << "}\r\n\r\n";
            const std::string chunk = text.str();
            out << chunk;
            written += chunk.size();
        }
        return file;
    }();
    return path;
}

struct RemoveFile
{
    ~RemoveFile()
    {
        std::error_code ignored;
        std::filesystem::remove(dataFile(), ignored);
    }
} removeFile;

#ifndef VL2_BENCH_ANCHOR_ONLY
void lineTokeniser(benchmark::State& state)
{
    const auto size = static_cast<int64_t>(std::filesystem::file_size(dataFile()));
    for (auto _ : state)
    {
        UtlLineTokeniser tokeniser(string(dataFile().string()));
        std::size_t tokens = 0;
        while (!tokeniser.finished())
        {
            tokens += tokeniser.tokens().size();
            tokeniser.parseNextLine();
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
#endif

// The baseline: std::getline and a split at blanks and tabs into a reused vector.
void getlineAndSplit(benchmark::State& state)
{
    const auto size = static_cast<int64_t>(std::filesystem::file_size(dataFile()));
    for (auto _ : state)
    {
        std::ifstream in(dataFile());
        std::string line;
        std::vector<std::string> tokens;
        std::size_t count = 0;
        while (std::getline(in, line))
        {
            tokens.clear();
            std::size_t at = 0;
            while (at < line.size())
            {
                const std::size_t start = line.find_first_not_of(" \t\r", at);
                if (start == std::string::npos)
                    break;
                std::size_t end = line.find_first_of(" \t\r", start);
                if (end == std::string::npos)
                    end = line.size();
                tokens.emplace_back(line, start, end - start);
                at = end;
            }
            count += tokens.size();
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

#ifndef VL2_BENCH_ANCHOR_ONLY
BENCHMARK(lineTokeniser)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(getlineAndSplit)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
