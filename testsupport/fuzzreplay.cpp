// Replays fuzz corpora through a harness's LLVMFuzzerTestOneInput: every regular file of the
// folders (or files) given is fed once, in name order. A crash or a sanitizer report fails the run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* pArgc, char*** pArgv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path given(argv[i]);
        if (std::filesystem::is_directory(given))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(given))
                if (entry.is_regular_file())
                    paths.push_back(entry.path());
        }
        else if (std::filesystem::is_regular_file(given))
            paths.push_back(given);
        else
        {
            std::fprintf(stderr, "fuzz replay: no such input %s\n", argv[i]);
            return 1;
        }
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths)
    {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", paths.size());
    return paths.empty() ? 1 : 0;
}
