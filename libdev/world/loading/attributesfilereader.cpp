/*
 * Turns the text lines of an attributes file into calls of placement(), made in file order. read()
 * opens the source, steps the tokeniser and stops at the first line that fails; parseLine() checks
 * one line's shape before it converts anything. Errors travel through the base class: parseLine()
 * writes its message to errorStream(), and read() notices this through errorOccurred() and reports
 * it while the tokeniser still stands on the failing line.
 */
#include "world/loading/attributesfilereader.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/linetokeniser.hpp"
#include "world/manager.hpp"

#include <charconv>
#include <numbers>
#include <ostream>
#include <string_view>

namespace
{
// As the C library's atof reads a token in the "C" locale: the longest leading number, 0 when
// the token does not begin with one.
double leadingReal(std::string_view text)
{
    bool negative = false;
    // from_chars accepts a leading minus but no plus, so the sign is taken off by hand: "+2.5"
    // gives 2.5 and "-90x" gives -90.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
        // A second sign is no number.
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return 0.0;
    }
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    return negative ? -value : value;
}

// The line as it was written, without its line end.
std::string_view lineText(const UtlLineTokeniser& tokeniser)
{
    std::string_view line(tokeniser.currentLine());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}
} // namespace

bool AttributesFileReader::read(const SysPathName& path)
{
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
    {
        // reportError() needs a tokeniser, and no file is open yet, so one on an empty path
        // serves.
        UtlLineTokeniser none(SysPathName{});
        errorStream() << "Attributes file not found: " << path.pathname();
        reportError(none);
        return false;
    }
    // Declared before the tokeniser, which reads from it, so that it is destroyed after it.
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path);
    startWithStandardTokens(tokeniser);

    bool result = true;
    while (!tokeniser.finished())
    {
        result = parseLine(tokeniser);
        if (errorOccurred() || !result)
            break;
        tokeniser.parseNextLine();
    }
    if (errorOccurred())
    {
        reportError(tokeniser);
        return false;
    }
    return result;
}

bool AttributesFileReader::parseLine(const UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() < 7)
    {
        errorStream() << "Invalid number of tokens in: '" << lineText(tokeniser) << "'\n";
        return false;
    }
    if (!match(tokens[1], "position") || !match(tokens[5], "orientation"))
    {
        errorStream() << "Invalid keyword(s) in: '" << lineText(tokeniser) << "'\n";
        return false;
    }

    bool result = true;
    std::uint32_t bits = 0;
    // A line without this keyword, or with the keyword but no name after it, is still placed, with
    // no bits set.
    if (tokens.size() >= 9 && match(tokens[7], "attributes"))
    {
        const UtlAttributeMaskSet& set = W4dManager::instance().attributeMaskSet();
        for (std::size_t i = 8; i < tokens.size(); ++i)
        {
            if (!set.isNameDefined(tokens[i]))
            {
                errorStream() << "Attribute '" << tokens[i] << "' not defined in attributes file!";
                // Ends the read, yet the placement below is still delivered with the bits of the
                // names before this one.
                result = false;
                break;
            }
            bits |= set.mask(tokens[i]);
        }
    }

    // Degrees to radians: 90 becomes about 1.5708.
    const double heading = leadingReal(tokens[6]) * std::numbers::pi / 180.0;
    const MexPoint3d position(static_cast<float>(leadingReal(tokens[2])), static_cast<float>(leadingReal(tokens[3])),
                              static_cast<float>(leadingReal(tokens[4])));
    const MexTransform3d transform(MexEulerAngles(static_cast<float>(heading), 0.0f, 0.0f), position);
    placement(tokens[0], transform, bits);
    return result;
}
