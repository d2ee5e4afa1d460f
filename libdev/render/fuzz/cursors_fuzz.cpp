// The cursor definition (.ccf) reader: the input is a definition, loaded by name into a cursor
// list of its own (its frames come from the demo cursors).

#include "render/animatedcursor.hpp"
#include "render/cursorlist.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    renderfuzz::device();
    const std::string name = fuzzsupport::writeInput("cursor.ccf", pData, size);
    RenCursorList cursors;
    if (cursors.load(SysPathName(name)))
        (void)cursors.cursor(0);
    return 0;
}
