// Fuzz harness of the scroll's text file: each input is read from a file as the scroll screen
// reads one, and the text it gives is checked against the file's bytes.

#include "game/screens/campaign/ingamescrolldisplay.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    SysMetaFile::setUseMetaFile(false);
    const string text = VLGuiIngameScrollDisplay::readText(SysPathName(fuzzsupport::writeInput("scroll.txt", pData, size)));
    // Never more than the file or the bound, and never a line feed at the end.
    if (text.size() > size || text.size() > VLGuiIngameScrollDisplay::maximumTextBytes)
        __builtin_trap();
    if (!text.empty() && text.view().back() == '\n')
        __builtin_trap();
    return 0;
}
