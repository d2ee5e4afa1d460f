// Replays fuzz corpora through a harness's LLVMFuzzerTestOneInput: every regular file of the
// folders (or files) given is fed once, in name order. A crash or a sanitizer report fails the run;
// the input being read is named on the error stream first.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* pArgc, char*** pArgv);

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i)
    {
        // Absolute: the harness may work in a folder of its own.
        const std::filesystem::path given = std::filesystem::absolute(argv[i]);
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
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
        {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "fuzz replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        // A buffer of exactly the input's size, as libFuzzer gives it: a read past its end is caught.
        const std::unique_ptr<std::uint8_t[]> pData(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), pData.get());
        LLVMFuzzerTestOneInput(pData.get(), bytes.size());
    }
    std::printf("replayed %zu inputs\n", paths.size());
    return paths.empty() ? 1 : 0;
}
