// The simple environment reader, as a screen calls it: each input is the environment file of a
// scene over a root of its own, read from the working folder with the packed archive off.

#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/simpleenvironment.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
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
    if (namesAnInclude(std::string_view(reinterpret_cast<const char*>(pData), size)))
        return 0;
    SysMetaFile::setUseMetaFile(false);
    const std::string name = fuzzsupport::writeInput("input.env", pData, size);
    W4dRoot root(1);
    W4dScene scene(&root);
    W4dSimpleEnvironment* pEnvironment = nullptr;
    if (readSimpleEnvironment(name, &pEnvironment, &scene))
    {
        // One light, and the fog's density within 0 to 1.
        if (root.lights().size() != 1 || pEnvironment->fogDensity() < 0.0f || pEnvironment->fogDensity() > 1.0f)
            std::abort();
        delete pEnvironment;
    }
    else if (!root.lights().empty() || scene.environment())
        std::abort();
    return 0;
}
