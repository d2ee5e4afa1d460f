#include "game/data/fuzz/datafilefuzz.hpp"

#include "system/metafile.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace
{
std::filesystem::path dataRoot()
{
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vl2-gamedata-fuzz-XXXXXX").string();
        const char* pMade = mkdtemp(pattern.data());
        const std::filesystem::path folder = pMade ? std::filesystem::path(pMade) : std::filesystem::temp_directory_path();
        std::filesystem::current_path(folder);
        SysMetaFile::setUseMetaFile(false);
        return folder;
    }();
    return root;
}

bool namesAnInclude(std::string_view text)
{
    constexpr std::string_view word = "#include";
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return found != text.end();
}
} // namespace

std::optional<SysPathName> gdFuzzDataFile(const std::uint8_t* pData, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(pData), size);
    if (namesAnInclude(text))
        return std::nullopt;
    const std::filesystem::path path = dataRoot() / "input.dat";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    return SysPathName(path.string());
}
