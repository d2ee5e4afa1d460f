#pragma once
// The reader of one brace block of named values that passes over a line it does not recognise
// (an unregistered name, a wrong item count) without a word. Everything else is UtilityParser's.
//
// The reading rule of the small data files: a store opens its file with sysOpenDataFile (the
// packed archive when it is on, else disk) and reads it with a UtlLineTokeniser in lower-case
// mode, so keywords, names and values reach it lower case; a file that cannot be read yields
// no lines and the store keeps its initial contents, reporting nothing.

#include "utility/parser.hpp"

#include <iosfwd>

class VLPhysBlockParser : public UtilityParser
{
public:
    // The tokeniser's current line names the block. With caseSensitive false (every caller)
    // the registered names are compared in lower case.
    VLPhysBlockParser(UtlLineTokeniser& tokeniser, bool caseSensitive);

    void invalidLine(UtlLineTokeniser& tokeniser) override;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysBlockParser& parser);
};
