// The line tokeniser, as the readers built on it open a file: the input (after one byte that picks
// the case mode and the standard special tokens) is a file of the data folder, read to its end.

#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include "includes.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzzsupport::readFromDisk();
    const std::string name = fuzzsupport::writeInput("input.txt", pData + 1, size - 1);
    const auto caseMode = static_cast<UtlLineTokeniser::CaseMode>(pData[0] % 3);
    UtlLineTokeniser tokeniser(SysPathName(name), caseMode);
    if (pData[0] & 4)
    {
        UtlTokeniserParser parser;
        parser.setStandardTokens(tokeniser);
    }
    // A file of n bytes has at most n lines, and each may include at most the few lines of the
    // include files: the tokeniser must have finished by then.
    const std::size_t most = 8 * (size + 1);
    for (std::size_t line = 0; line < most && !tokeniser.finished(); ++line)
    {
        tokeniser.parseNextLine();
        if ((pData[0] & 8) && line == 1)
            tokeniser.repeatCurrentLine();
    }
    if (!tokeniser.finished())
    {
        std::fprintf(stderr, "the tokeniser does not finish after %zu lines\n", most);
        std::abort();
    }
    return 0;
}
