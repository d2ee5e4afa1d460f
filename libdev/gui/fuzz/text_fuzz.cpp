// Fuzz harness of the text markup: the input as a marked text measured and built on entities with
// the demo's small font, centred, then again right-aligned and solid.

#include "gui/font.hpp"
#include "gui/w4dtext.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/root.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    SysMetaFile::setUseMetaFile(false);
    // Kept to the end of the process without the font manager, whose exit-time clean-up would come
    // after the material manager's (the game clears the fonts at its shutdown).
    static GuiFont* pFont = new GuiFont(SysPathName((fuzzsupport::demoDir() / "gui/fonts/small.fnt").string()));
    static W4dRoot root(1);
    const std::string_view marked(reinterpret_cast<const char*>(pData), size);
    GuiW4dText text(pFont, &root, MexPoint3d(0, 0, 0), MexVec3(0, -1, 0), MexVec3(0, 0, -1));
    double width = 0, height = 0;
    text.measure(marked, &width, &height);
    text.setAlignment(GuiW4dText::CENTRED);
    text.setText(marked);
    text.setAlignment(GuiW4dText::RIGHT);
    text.setSolid(true);
    text.buildMeshes();
    return width < 0 || height < 0 || text.entities().size() > size + 1 ? 1 : 0;
}
