// Fuzz harness of the simulation cycle's timing constants ("data/simstats.ini"): the input read
// over the defaults. Inputs that name an included file are passed over: "#include" is the line
// tokeniser's own concern.

#include "simulation/simstats.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool once = [] {
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)once;
    const std::string_view text(reinterpret_cast<const char*>(pData), size);
    constexpr std::string_view include = "#include";
    if (std::search(text.begin(), text.end(), include.begin(), include.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        }) != text.end())
        return 0;
    const SimStats stats(SysPathName(fuzzsupport::writeInput("simstats.ini", pData, size)));
    const double sum = stats.minComputationTime() + stats.targetRenderInterval() + stats.minProcessUpdateTime();
    return std::isnan(sum) && sum > 0 ? 1 : 0;
}
