// Fuzz harness of the font file reader: the input read as a font file, then every glyph measured.

#include "gui/font.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    SysMetaFile::setUseMetaFile(false);
    const GuiFont font(SysPathName(fuzzsupport::writeInput("input.fnt", pData, size)));
    std::int32_t sum = font.fontHeight();
    for (int c = 0; c < 256; ++c)
        if (const GuiFontCharacter* pCharacter = font.character(static_cast<unsigned char>(c)))
            sum += pCharacter->displayWidth() + pCharacter->spacingAfter('a');
    return sum == 123456789 ? 1 : 0;
}
