// Fuzz harness of the simple environment reader: each input is the environment file of a scene
// over a root of its own, read from a private folder with the packed archive switched off.

#include "system/metafile.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/simpleenvironment.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace
{
class FuzzFolder
{
public:
    FuzzFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vl2-world-fuzz-XXXXXX").string();
        if (const char* pMade = mkdtemp(pattern.data()))
            folder_ = pMade;
        else
            folder_ = std::filesystem::temp_directory_path();
        std::filesystem::current_path(folder_);
        SysMetaFile::setUseMetaFile(false);
    }
    ~FuzzFolder()
    {
        std::error_code ignored;
        if (folder_ != std::filesystem::temp_directory_path())
            std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

const std::filesystem::path& folder()
{
    static const FuzzFolder made;
    return made.folder();
}

// Included files are the tokeniser's own concern.
bool namesAnInclude(std::string_view text)
{
    constexpr std::string_view word = "#include";
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(pData), size);
    if (namesAnInclude(text))
        return 0;
    const std::filesystem::path path = folder() / "input.env";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));

    W4dRoot root(1);
    W4dScene scene(&root);
    W4dSimpleEnvironment* pEnvironment = nullptr;
    if (readSimpleEnvironment(path.string(), &pEnvironment, &scene))
    {
        const bool fog = pEnvironment->fogOn();
        if (fog && !(pEnvironment->fogDensity() >= 0.0f && pEnvironment->fogDensity() <= 1.0f))
            std::abort();
        if (root.lights().size() != 1)
            std::abort();
        delete pEnvironment;
    }
    else if (!root.lights().empty() || scene.environment())
        std::abort();
    return 0;
}
