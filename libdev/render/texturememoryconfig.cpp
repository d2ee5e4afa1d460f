/*
 * Decides at construction whether the computer is short of memory, and later gives the reduced
 * load size of an image from its path. The constructor starts from the defaults, lets the file
 * replace them and collects the exception patterns. After that sizeFor only reads this state, and
 * leaves both sizes 0 when the rule does not apply.
 */
#include "render/texturememoryconfig.hpp"

#include "render/imagefileinfo.hpp"

#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"

#include <iostream>
#include <ostream>

namespace
{
// The finished test comes first, so tokens are not read past the end. The keyword must be given in
// lower case, as the tokeniser lowers the file's text.
bool lineIs(const UtlLineTokeniser& tokeniser, std::string_view keyword)
{
    return !tokeniser.finished() && tokeniser.tokens().size() == 1 && tokeniser.tokens()[0] == keyword;
}
} // namespace

RenTextureMemoryConfig::RenTextureMemoryConfig(const SysPathName& fileName, std::uint64_t physicalMemory)
{
    exceptions_.reserve(16);
    std::int32_t memoryThreshold = 65;
    std::int32_t dimensionThreshold = 128;
    if (fileName.existsAsFile())
    {
        UtlLineTokeniser tokeniser(fileName, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        if (lineIs(tokeniser, "texturememoryconfig"))
        {
            UtilityParser parser(tokeniser, false);
            parser.addRequiredInt("MemoryThreshold", &memoryThreshold);
            parser.addRequiredInt("DimensionThreshold", &dimensionThreshold);
            parser.parse();
            // Steps on from the settings block, so that the next test sees the line after it.
            tokeniser.parseNextLine();
        }
        if (lineIs(tokeniser, "exceptions:"))
            for (tokeniser.parseNextLine(); !tokeniser.finished(); tokeniser.parseNextLine())
                addExceptions(tokeniser);
    }
    dimensionThreshold_ = static_cast<std::uint32_t>(dimensionThreshold);
    // The shift drops the fraction of a megabyte: 65.9 megabytes count as 65 and are still low
    // memory at the default threshold.
    lowMemory_ = (physicalMemory >> 20) <= static_cast<std::uint32_t>(memoryThreshold);
}

// A line whose patterns would cost too much to compile is refused whole.
void RenTextureMemoryConfig::addExceptions(const UtlLineTokeniser& tokeniser)
{
    // Checks the whole line before storing anything, so a refused third token keeps the first two
    // out as well. Reading goes on with the next line.
    for (const string& token : tokeniser.tokens())
        if (const char* reason = UtlRegExp::costExceeded(token))
        {
            std::cerr << tokeniser.fileName() << "(" << tokeniser.lineNumber() << "): exception \"" << token
                      << "\" refused: " << reason << std::endl;
            return;
        }
    for (const string& token : tokeniser.tokens())
        exceptions_.push_back(UtlRegExp(token, true));
}

void RenTextureMemoryConfig::sizeFor(std::string_view path, std::uint32_t* pWidth, std::uint32_t* pHeight) const
{
    *pWidth = *pHeight = 0;
    if (!lowMemory_)
        return;
    for (const UtlRegExp& exception : exceptions_)
        if (exception.match(path))
            return;
    // Reached only in low memory and without a matching exception, so other calls do not look at
    // the image.
    const RenImageFileInfo info(path);
    // One side at the threshold is enough: with 128, an image of 256 by 64 gives 128 by 32, while
    // one of 127 by 127 keeps the zeros.
    if (info.isValid() && (info.width() >= dimensionThreshold_ || info.height() >= dimensionThreshold_))
    {
        *pWidth = info.width() / 2;
        *pHeight = info.height() / 2;
    }
}

std::ostream& operator<<(std::ostream& out, const RenTextureMemoryConfig& config)
{
    out << "RenTextureMemoryConfig low memory " << config.lowMemory_ << " dimension threshold "
        << config.dimensionThreshold_ << " exceptions";
    for (const UtlRegExp& exception : config.exceptions_)
        out << " " << exception.pattern();
    return out;
}
