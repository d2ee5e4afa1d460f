#pragma once

// Reader of one brace block of named values:
//     keyword          (current when `parse` is called)
//     {
//     name value...    (one entry per line)
//     }
// Each accepted name is registered beforehand with a variable of the reader's and a value
// kind; `parse` converts each entry's values by that kind and stores them into the variable.
// A name is required, optional with a found flag, optional with a default, or bound to a
// handler that reads its line (and any lines after it) itself. Names compare without regard
// to case unless the parser is case-sensitive; the first registration of a name in a kind
// wins. The variables, flags and handlers must outlive the parse.
//
// Kinds and their token counts (the name included): Float 2, Double 2, RenColour 4 or 5
// (0 to 255 each, divided by 255, alpha 1 when absent, not clamped), String 2, Bool 2 ("true",
// "yes", "false", "no" in any case, or an integer), Int 2 (base from the prefix), MexTransform3d
// 7 (x y z azimuth elevation roll, angles in degrees), MexDegrees 2 (stored in radians),
// MexRadians 2, MexVec3 4, MexPoint2d 3, MexPoint3d 4.
//
// A line that no kind and no handler takes goes to `invalidLine`. A block without its "}"
// ends at the end of the file.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class UtlLineTokeniser;
class UtilityParserImpl;
class RenColour;
class MexTransform3d;
class MexRadians;
class MexVec3;
class MexPoint2d;
class MexPoint3d;

class UtilityParserHandler
{
public:
    virtual ~UtilityParserHandler() = default;
    // Called while the line that starts with the handler's name is current; leaves the
    // tokeniser on the last line it used. The answer is not consulted.
    virtual bool parse(UtlLineTokeniser& tokeniser) = 0;
};

class UtilityParser
{
public:
    UtilityParser(UtlLineTokeniser& tokeniser, bool caseSensitive);
    // Not virtual: parsers are short-lived local objects of their readers.
    ~UtilityParser();

    UtilityParser(const UtilityParser&) = delete;
    UtilityParser& operator=(const UtilityParser&) = delete;

    // Optional with a found flag: the flag is set false, the variable keeps its value.
    void addBool(std::string_view name, bool* pVariable, bool* pFound);
    void addInt(std::string_view name, std::int32_t* pVariable, bool* pFound);
    void addFloat(std::string_view name, float* pVariable, bool* pFound);
    void addDouble(std::string_view name, double* pVariable, bool* pFound);
    void addColour(std::string_view name, RenColour* pVariable, bool* pFound);
    void addString(std::string_view name, string* pVariable, bool* pFound);
    void addTransform(std::string_view name, MexTransform3d* pVariable, bool* pFound);
    void addDegrees(std::string_view name, MexRadians* pVariable, bool* pFound);
    void addRadians(std::string_view name, MexRadians* pVariable, bool* pFound);
    void addVec3(std::string_view name, MexVec3* pVariable, bool* pFound);
    void addPoint2d(std::string_view name, MexPoint2d* pVariable, bool* pFound);
    void addPoint3d(std::string_view name, MexPoint3d* pVariable, bool* pFound);

    // Optional with a default: the variable is set to the default first.
    void addBool(std::string_view name, bool* pVariable, bool defaultValue);
    void addInt(std::string_view name, std::int32_t* pVariable, std::int32_t defaultValue);
    void addFloat(std::string_view name, float* pVariable, float defaultValue);
    void addDouble(std::string_view name, double* pVariable, double defaultValue);
    void addColour(std::string_view name, RenColour* pVariable, const RenColour& defaultValue);
    void addString(std::string_view name, string* pVariable, std::string_view defaultValue);
    void addTransform(std::string_view name, MexTransform3d* pVariable, const MexTransform3d& defaultValue);
    void addDegrees(std::string_view name, MexRadians* pVariable, const MexRadians& defaultValue);
    void addRadians(std::string_view name, MexRadians* pVariable, const MexRadians& defaultValue);
    void addVec3(std::string_view name, MexVec3* pVariable, const MexVec3& defaultValue);
    void addPoint2d(std::string_view name, MexPoint2d* pVariable, const MexPoint2d& defaultValue);
    void addPoint3d(std::string_view name, MexPoint3d* pVariable, const MexPoint3d& defaultValue);

    // Required: the variable keeps its value until the name is read.
    void addRequiredBool(std::string_view name, bool* pVariable);
    void addRequiredInt(std::string_view name, std::int32_t* pVariable);
    void addRequiredFloat(std::string_view name, float* pVariable);
    void addRequiredDouble(std::string_view name, double* pVariable);
    void addRequiredColour(std::string_view name, RenColour* pVariable);
    void addRequiredString(std::string_view name, string* pVariable);
    void addRequiredTransform(std::string_view name, MexTransform3d* pVariable);
    void addRequiredDegrees(std::string_view name, MexRadians* pVariable);
    void addRequiredRadians(std::string_view name, MexRadians* pVariable);
    void addRequiredVec3(std::string_view name, MexVec3* pVariable);
    void addRequiredPoint2d(std::string_view name, MexPoint2d* pVariable);
    void addRequiredPoint3d(std::string_view name, MexPoint3d* pVariable);

    void addCustom(std::string_view name, UtilityParserHandler* pHandler);

    // Reads the block; the tokeniser is left on its "}" line (or finished).
    void parse();
    bool allRequiredFound() const;

    // A line that nothing took; this one reports "Invalid token found in input file: " and
    // the line's first token, and the line is skipped.
    virtual void invalidLine(UtlLineTokeniser& tokeniser);

    friend std::ostream& operator<<(std::ostream& out, const UtilityParser& parser);

private:
    UtilityParserImpl* pImpl_;
};
