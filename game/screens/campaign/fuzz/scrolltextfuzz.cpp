// Fuzz harness of the scroll's text file: each input is read from a file as the scroll screen
// reads one, and the text it gives is checked against the file's bytes.

#include "game/screens/campaign/ingamescrolldisplay.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    SysMetaFile::setUseMetaFile(false);
    const string text = VLGuiIngameScrollDisplay::readText(SysPathName(fuzzsupport::writeInput("scroll.txt", pData, size)));
    // Never more than the file or the bound; without carriage returns, the file's first bytes
    // up to the bound less the last line's line feed.
    if (text.size() > size || text.size() > VLGuiIngameScrollDisplay::maximumTextBytes)
        __builtin_trap();
    std::string_view expected(reinterpret_cast<const char*>(pData),
                              std::min(size, VLGuiIngameScrollDisplay::maximumTextBytes));
    if (expected.find('\r') != std::string_view::npos)
        return 0;
    if (!expected.empty() && expected.back() == '\n')
        expected.remove_suffix(1);
    if (text.view() != expected)
        __builtin_trap();
    return 0;
}
