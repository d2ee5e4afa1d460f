#pragma once

// Base of the keyword file readers: one error channel and the checks and conversions on the
// tokens of a tokeniser's current line, each with a fixed message.
//
// A failing check writes its message into the 2,048-character error text and reports it at
// once through `parseError`, then returns false; the reader decides whether to go on. Readers
// write their own messages into `errorStream` and call `reportError`. Output beyond the buffer
// is lost: a reported text holds at most 2,047 characters. Numbers read in the "C" locale.

#include "containers/string.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

class UtlLineTokeniser;
class MexPoint2d;
class MexPoint3d;

class UtlTokeniserParser
{
public:
    static constexpr std::size_t errorTextSize = 2048;

    UtlTokeniserParser();
    ~UtlTokeniserParser();

    UtlTokeniserParser(const UtlTokeniserParser&) = delete;
    UtlTokeniserParser& operator=(const UtlTokeniserParser&) = delete;

    // Writes into the error text, from its start after each report.
    std::ostream& errorStream();
    // Error text is pending: written and not yet reported.
    bool errorOccurred() const;
    // Hands the pending text (or an empty one) to `parseError` and empties it.
    void reportError(const UtlLineTokeniser& tokeniser);
    // Every reader's message passes here, with the tokeniser whose file and line locate it:
    // written to the standard error stream as "file(line): text".
    void parseError(std::string_view text, const UtlLineTokeniser& tokeniser);

    // Equal ignoring case.
    static bool match(std::string_view token, std::string_view keyword);

    // The token at index converted whole; d and D are exponent letters beside e and E.
    bool parseFloat(const UtlLineTokeniser& tokeniser, std::size_t index, double& result);
    // Base from the prefix: 0x hexadecimal, a leading 0 octal, else decimal.
    bool parseInt(const UtlLineTokeniser& tokeniser, std::size_t index, std::int32_t& result);
    bool parseUnsigned(const UtlLineTokeniser& tokeniser, std::size_t index, std::uint32_t& result);

    // "(1.2,3.4)" or "(1.2 3.4)" from the opening bracket at index; the point changes only on success.
    bool parse2dCoordinate(const UtlLineTokeniser& tokeniser, std::size_t index, MexPoint2d& point);
    // Exactly "(" x "," y "," z ")" from index.
    bool parse3dCoordinate(const UtlLineTokeniser& tokeniser, std::size_t index, MexPoint3d& point);

    // The double quote as separator; "(", ")", ",", "{" and "}" as special tokens.
    void setStandardTokens(UtlLineTokeniser& tokeniser);
    // The same for a tokeniser just opened on a file: its first line is split again with them.
    void startWithStandardTokens(UtlLineTokeniser& tokeniser);

    // Advances; the line must hold only "{", and is then passed too.
    bool checkOpenBrace(UtlLineTokeniser& tokeniser);
    // The current line must hold only "}"; it is then passed.
    bool checkCloseBrace(UtlLineTokeniser& tokeniser);
    // The current line holds min to max tokens.
    bool checkItemCount(const UtlLineTokeniser& tokeniser, std::size_t min, std::size_t max);

    friend std::ostream& operator<<(std::ostream& out, const UtlTokeniserParser& parser);

private:
    class ErrorStream;

    char errorText_[errorTextSize];
    ErrorStream* pErrorStream_ = nullptr;
};
