#pragma once

// Reader of the attribute names list ("data/attributes.lst"), read in lower case:
//     attributes
//     {
//     name index        (index 1 to 32 binds the name to bit index - 1)
//     }
// Every bad line is reported with its line and skipped, so one pass reports them all;
// a missing "}" is not an error.

#include "utility/tokeniserparser.hpp"

#include <iosfwd>

class SysPathName;
class UtlAttributeMaskSet;
class UtlLineTokeniser;

class UtlAttributeMaskSetParser : public UtlTokeniserParser
{
public:
    // From a tokeniser the caller opened (in lower-case mode); false when an error was reported.
    bool parse(UtlLineTokeniser& tokeniser, UtlAttributeMaskSet& set);
    // Opens the file from disk, never from the packed archive.
    bool parse(const SysPathName& fileName, UtlAttributeMaskSet& set);

    friend std::ostream& operator<<(std::ostream& out, const UtlAttributeMaskSetParser& parser);
};
