// Fuzz harness of the subtitle file: each input is read from a file as a conversation's subtitles
// are, and every line of every block is looked at.

#include "game/screens/ingame/subtitlescript.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    SysMetaFile::setUseMetaFile(false);
    const VLGuiSubtitleScript script(SysPathName(fuzzsupport::writeInput("meeting.subtitles", pData, size)));
    std::size_t characters = 0;
    for (std::size_t b = 0; b < script.nBlocks(); ++b)
    {
        if (script.block(b).empty())
            __builtin_trap();
        for (const string& line : script.block(b))
        {
            if (line.empty())
                __builtin_trap();
            characters += line.size();
        }
    }
    if (characters > size)
        __builtin_trap();
    return 0;
}
