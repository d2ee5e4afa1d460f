// The value-block reader, as the configuration readers use it: the input is a file whose blocks
// ("name" then "{" ... "}") are each read by a parser that knows a value of every kind, required
// and with defaults, and a nested block handler.

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"

#include "includes.hpp"

namespace
{
// "list <label>" then names up to "end".
class ListHandler : public UtilityParserHandler
{
public:
    bool parse(UtlLineTokeniser& tokeniser) override
    {
        tokeniser.parseNextLine();
        while (!tokeniser.finished() && tokeniser.tokens()[0] != "end")
            tokeniser.parseNextLine();
        return !tokeniser.finished();
    }
};

void readBlock(UtlLineTokeniser& tokeniser, bool caseSensitive)
{
    UtilityParser parser(tokeniser, caseSensitive);
    bool flag = false;
    std::int32_t count = 0;
    float gain = 0;
    double ratio = 0;
    RenColour tint;
    string file;
    MexTransform3d place;
    MexRadians turn;
    MexRadians spin;
    MexVec3 direction;
    MexPoint2d spot;
    MexPoint3d where;
    bool found[12] = {};
    parser.addRequiredBool("loud", &flag);
    parser.addRequiredInt("count", &count);
    parser.addRequiredFloat("gain", &gain);
    parser.addDouble("ratio", &ratio, 0.5);
    parser.addColour("tint", &tint, &found[0]);
    parser.addString("file", &file, "none.wav");
    parser.addTransform("place", &place, &found[1]);
    parser.addDegrees("turn", &turn, MexRadians(0));
    parser.addRequiredRadians("spin", &spin);
    parser.addVec3("dir", &direction, &found[2]);
    parser.addPoint2d("spot", &spot, MexPoint2d(0, 0));
    parser.addRequiredPoint3d("where", &where);
    ListHandler list;
    parser.addCustom("list", &list);
    parser.parse();
    (void)parser.allRequiredFound();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzzsupport::readFromDisk();
    const std::string name = fuzzsupport::writeInput("input.txt", pData + 1, size - 1);
    UtlLineTokeniser tokeniser(SysPathName(name), UtlLineTokeniser::CaseMode(pData[0] % 3));
    // Each block starts on its keyword line and ends on its closing line (or at the end).
    for (std::size_t block = 0; block < size + 1 && !tokeniser.finished(); ++block)
    {
        readBlock(tokeniser, pData[0] & 4);
        tokeniser.parseNextLine();
    }
    return 0;
}
