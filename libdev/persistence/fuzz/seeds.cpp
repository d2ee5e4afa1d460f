// The seed inputs of the persistence corpus, written by the program: a valid file of each graph.
//   persistence_fuzz_seeds <folder>   writes them (repository.seed, graph.seed) into the folder
//   persistence_fuzz_seeds            checks that both read without a fault (a test)

#include "persistence/fuzz/fuzzgraph.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
bool readsClean(const char* name, const std::string& bytes)
{
    const bool ok = perFuzzRead(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!ok)
        std::fprintf(stderr, "the seed %s does not read\n", name);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2)
    {
        const std::filesystem::path folder(argv[1]);
        std::ofstream(folder / "repository.seed", std::ios::binary) << perFuzzRepositorySeed();
        std::ofstream(folder / "graph.seed", std::ios::binary) << perFuzzGraphSeed();
        return 0;
    }
    const bool repository = readsClean("repository.seed", perFuzzRepositorySeed());
    const bool graph = readsClean("graph.seed", perFuzzGraphSeed());
    return repository && graph ? 0 : 1;
}
