// Replays a fuzz corpus through the persistence reader: every file of the folders given is read
// once (a crash or a sanitizer report fails the run). With --write-seeds <folder> it writes the
// valid seed inputs instead. The seeds (files ending in ".seed") must read without a fault.

#include "persistence/fuzz/fuzzgraph.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--write-seeds")
    {
        const std::filesystem::path folder(argv[2]);
        std::ofstream(folder / "repository.seed", std::ios::binary) << perFuzzRepositorySeed();
        std::ofstream(folder / "graph.seed", std::ios::binary) << perFuzzGraphSeed();
        return 0;
    }
    std::size_t files = 0;
    std::size_t clean = 0;
    int result = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
            if (entry.is_regular_file())
                paths.push_back(entry.path());
        for (const auto& path : paths)
        {
            std::ifstream file(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const bool ok = perFuzzRead(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++files;
            clean += ok ? 1 : 0;
            if (!ok && path.extension() == ".seed")
            {
                std::fprintf(stderr, "the seed %s does not read\n", path.c_str());
                result = 1;
            }
        }
    }
    std::printf("replayed %zu inputs, %zu read without a fault\n", files, clean);
    return files > 0 ? result : 1;
}
