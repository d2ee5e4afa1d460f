// The texture layout (.txw) reader: the input is a layout file, parsed by name.

#include "render/txwlayout.hpp"
#include "render/txwlayoutparser.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    renderfuzz::useDiskFiles();
    const std::string name = fuzzsupport::writeInput("layout.txw", pData, size);
    RenTXWLayoutParser parser{SysPathName(name)};
    const std::unique_ptr<RenTXWLayout> pLayout = parser.parse();
    (void)pLayout;
    return 0;
}
