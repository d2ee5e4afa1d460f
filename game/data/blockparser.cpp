/*
 * Implements a block parser whose handler for unrecognised lines does nothing, so such a line
 * changes no value, and whose stream output wraps the base parser's own.
 */
#include "game/data/blockparser.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLPhysBlockParser::VLPhysBlockParser(UtlLineTokeniser& tokeniser, bool caseSensitive)
    : UtilityParser(tokeniser, caseSensitive)
{
}

void VLPhysBlockParser::invalidLine(UtlLineTokeniser&) {}

std::ostream& operator<<(std::ostream& out, const VLPhysBlockParser& parser)
{
    baseWriteDebugStart(out, "VLPhysBlockParser", &parser);
    out << static_cast<const UtilityParser&>(parser);
    baseWriteDebugEnd(out, "VLPhysBlockParser", &parser);
    return out;
}
