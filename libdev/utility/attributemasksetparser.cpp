/*
 * Reads a braced list of name and index pairs into an attribute set, line by line. The overload
 * taking a file name opens a tokeniser and hands it to the other, which does the work. A wrong
 * heading or opening brace ends the read at once, while a bad entry is reported and passed over,
 * so the set keeps the good entries even when the result is false.
 */
#include "utility/attributemasksetparser.hpp"

#include "utility/attributemaskset.hpp"
#include "utility/linetokeniser.hpp"

#include <charconv>
#include <cstdint>
#include <ostream>

namespace
{
// The leading decimal number of a token, trailing characters ignored; 0 when there is none.
std::int64_t leadingDecimal(std::string_view text)
{
    std::size_t at = 0;
    // from_chars takes a minus sign but no plus, so a plus is stepped over here.
    if (at < text.size() && text[at] == '+')
        ++at;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value, 10);
    // A number too large for 64 bits becomes -1, which the caller's range check refuses.
    if (error == std::errc::result_out_of_range)
        return -1;
    return error == std::errc() ? value : 0;
}
} // namespace

bool UtlAttributeMaskSetParser::parse(UtlLineTokeniser& tokeniser, UtlAttributeMaskSet& set)
{
    setStandardTokens(tokeniser);
    const auto& tokens = tokeniser.tokens();
    if (tokens.size() != 1 || !match(tokens[0], "attributes"))
    {
        errorStream() << "Expected line 'attributes'";
        reportError(tokeniser);
        return false;
    }
    if (!checkOpenBrace(tokeniser))
        return false;

    bool ok = true;
    for (; !tokeniser.finished() && tokens[0] != "}"; tokeniser.parseNextLine())
    {
        if (!checkItemCount(tokeniser, 2, 2))
        {
            ok = false;
            continue;
        }
        // Index 1 binds bit 0 and index 32 binds bit 31. The checks against the set also see names
        // and slots defined before this read.
        const std::int64_t index = leadingDecimal(tokens[1]);
        if (index < 1 || index > static_cast<std::int64_t>(UtlAttributeMaskSet::maxAttributes()))
            errorStream() << "Index in range 1 to " << UtlAttributeMaskSet::maxAttributes() << " expected";
        else if (set.isNameDefined(tokens[0]))
            errorStream() << "Attribute name already defined";
        else if (set.isIndexUsed(static_cast<std::size_t>(index - 1)))
            errorStream() << "Index is already used";
        else
            set.define(tokens[0], static_cast<std::size_t>(index - 1));
        if (errorOccurred())
        {
            reportError(tokeniser);
            ok = false;
        }
    }
    return ok;
}

bool UtlAttributeMaskSetParser::parse(const SysPathName& fileName, UtlAttributeMaskSet& set)
{
    // Names are stored in lower case and compared exactly, so a later lookup has to use lower case
    // too.
    UtlLineTokeniser tokeniser(fileName, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    return parse(tokeniser, set);
}

std::ostream& operator<<(std::ostream& out, const UtlAttributeMaskSetParser& parser)
{
    out << "UtlAttributeMaskSetParser " << static_cast<const void*>(&parser) << " start" << std::endl;
    out << "UtlAttributeMaskSetParser " << static_cast<const void*>(&parser) << " end" << std::endl;
    return out;
}
