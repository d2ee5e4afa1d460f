// Fuzz harness of the block readers of class data: every "invisibility" line opens an
// invisibility block, every other line a silent block of a few named values.

#include "game/data/blockparser.hpp"
#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/invisibilitydata.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    const auto pStream = sysOpenDataFile(*path);
    UtlLineTokeniser tokeniser(*pStream, *path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    InvisibilityData invisibility;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokeniser.tokens()[0] == "invisibility")
        {
            invisibility.read(tokeniser);
            continue;
        }
        float speed = 0;
        bool found = false;
        string name;
        std::int32_t count = 0;
        VLPhysBlockParser parser(tokeniser, false);
        parser.addFloat("speed", &speed, &found);
        parser.addString("name", &name, "none");
        parser.addRequiredInt("count", &count);
        parser.parse();
    }
    return invisibility.canBecomeInvisible ? 0 : 0;
}
