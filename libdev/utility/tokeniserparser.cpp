/*
 * Collects an error message piece by piece in one fixed character array, then hands it over with
 * the file and line it belongs to; the checks and conversions on tokens all fail through this
 * channel. A failing check writes into `errorStream`, which makes the stream on first use;
 * `reportError` passes the text to `parseError`, destroys the stream and empties the array.
 * Pending text is shared state: `errorOccurred` sees whatever was written since the last report,
 * whoever wrote it. The brace checks also move the tokeniser on, so their place in a reader's
 * sequence matters.
 */
#include "utility/tokeniserparser.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <locale>
#include <streambuf>

namespace
{
const char* const integerFormat = "Expected format is [{+|-}][0[{x|X}]][digits]";
} // namespace

// Writes straight into the parser's error text; what does not fit is dropped.
class UtlTokeniserParser::ErrorStream : public std::ostream
{
public:
    // The base is built before `buffer_` exists, so it starts with a null buffer, which sets
    // badbit. `rdbuf` attaches the real buffer and clears that state; without it every write would
    // fail.
    explicit ErrorStream(char* pText) : std::ostream(nullptr)
    {
        buffer_.start(pText);
        rdbuf(&buffer_);
        // The classic locale keeps the digit grouping of a global locale out of the numbers in a
        // message.
        imbue(std::locale::classic());
    }
    std::size_t written() const { return buffer_.written(); }

private:
    class Buffer : public std::streambuf
    {
    public:
        // The inherited `overflow` refuses characters once this area is full: the stream goes bad
        // and ignores further output until `reportError` discards it.
        void start(char* pText) { setp(pText, pText + UtlTokeniserParser::errorTextSize); }
        std::size_t written() const { return static_cast<std::size_t>(pptr() - pbase()); }
    };
    Buffer buffer_;
};

UtlTokeniserParser::UtlTokeniserParser()
{
    errorText_[0] = '\0';
}

UtlTokeniserParser::~UtlTokeniserParser()
{
    delete pErrorStream_;
}

std::ostream& UtlTokeniserParser::errorStream()
{
    if (!pErrorStream_)
        pErrorStream_ = new ErrorStream(errorText_);
    return *pErrorStream_;
}

bool UtlTokeniserParser::errorOccurred() const
{
    // Looks at the first character alone, because the terminator is only written in `reportError`;
    // until then the array is not a complete C string.
    return errorText_[0] != '\0';
}

void UtlTokeniserParser::reportError(const UtlLineTokeniser& tokeniser)
{
    // The buffer can fill all 2,048 characters, so the length is cut to 2,047 to leave room for
    // the terminator. Without a stream the length is 0.
    const std::size_t length = pErrorStream_ ? std::min(pErrorStream_->written(), errorTextSize - 1) : 0;
    errorText_[length] = '\0';
    parseError(std::string_view(errorText_, length), tokeniser);
    // The view handed to `parseError` points into the array, so emptying has to come after that
    // call. With the stream gone, the next message starts at the first character again.
    delete pErrorStream_;
    pErrorStream_ = nullptr;
    errorText_[0] = '\0';
}

void UtlTokeniserParser::parseError(std::string_view text, const UtlLineTokeniser& tokeniser)
{
    std::cerr << tokeniser.fileName() << "(" << tokeniser.lineNumber() << "): " << text << std::endl;
}

bool UtlTokeniserParser::match(std::string_view token, std::string_view keyword)
{
    // Sizes are compared first because `std::equal` reads as many characters of the keyword as the
    // token has.
    return token.size() == keyword.size() &&
           std::equal(token.begin(), token.end(), keyword.begin(), [](char a, char b) {
               // `std::tolower` takes values of unsigned char; a negative plain char would be
               // undefined behaviour.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool UtlTokeniserParser::parseFloat(const UtlLineTokeniser& tokeniser, std::size_t index, double& result)
{
    const auto& tokens = tokeniser.tokens();
    // A token that is not there is not a number either.
    if (index < tokens.size() && utlStringToDouble(tokens[index], &result))
        return true;
    // A missing token is shown as '' in the message, so the index is tested again before the token
    // is read.
    errorStream() << "'" << (index < tokens.size() ? tokens[index].view() : std::string_view())
                  << "' is not a valid representation of a floating-point number. "
                  << "Expected format is [sign][digits][.digits][{d|D|e|E}[sign]digits]";
    reportError(tokeniser);
    return false;
}

bool UtlTokeniserParser::parseInt(const UtlLineTokeniser& tokeniser, std::size_t index, std::int32_t& result)
{
    const auto& tokens = tokeniser.tokens();
    if (index < tokens.size() && utlStringToLong(tokens[index], &result, 0))
        return true;
    errorStream() << "'" << (index < tokens.size() ? tokens[index].view() : std::string_view())
                  << "' is not a valid representation of an integer. " << integerFormat;
    reportError(tokeniser);
    return false;
}

bool UtlTokeniserParser::parseUnsigned(const UtlLineTokeniser& tokeniser, std::size_t index, std::uint32_t& result)
{
    const auto& tokens = tokeniser.tokens();
    if (index < tokens.size() && utlStringToUnsigned(tokens[index], &result, 0))
        return true;
    errorStream() << "'" << (index < tokens.size() ? tokens[index].view() : std::string_view())
                  << "' is not a valid representation of an unsigned integer. " << integerFormat;
    reportError(tokeniser);
    return false;
}

bool UtlTokeniserParser::parse2dCoordinate(const UtlLineTokeniser& tokeniser, std::size_t index, MexPoint2d& point)
{
    const auto& tokens = tokeniser.tokens();
    double x = 0.0;
    double y = 0.0;
    bool found = false;
    // A number that fails to read fails the coordinate: it is never taken as 0.
    bool numbersRead = true;
    // With "(1.2,3.4)" and index 0, token 1 gives x = 1.2, token 2 is a skipped comma, token 3
    // gives y = 3.4 and token 4 ends the loop.
    for (std::size_t i = index + 1; i < tokens.size(); ++i)
    {
        if (tokens[i] == ")")
        {
            found = true;
            break;
        }
        if (tokens[i] == ",")
            continue;
        double value = 0.0;
        if (parseFloat(tokeniser, i, value))
            (i == index + 1 ? x : y) = value;
        else
            numbersRead = false;
    }
    if (!found)
        errorStream() << "Not enough/invalid tokens detected for 2D coordinate. Expect (1.2,3.4) or (1.2 3.4) "
                      << std::endl;
    // `parseFloat` has already reported a bad number and emptied the text. The second test
    // therefore keeps a coordinate with only a bad number from causing an extra, empty report.
    if (found && numbersRead && !errorOccurred())
        point = MexPoint2d(static_cast<float>(x), static_cast<float>(y));
    else if (errorOccurred())
        reportError(tokeniser);
    return found && numbersRead;
}

bool UtlTokeniserParser::parse3dCoordinate(const UtlLineTokeniser& tokeniser, std::size_t index, MexPoint3d& point)
{
    const auto& tokens = tokeniser.tokens();
    // Two brackets, two commas and three numbers make seven tokens, so the last one read is index
    // + 6. This test makes the fixed positions below valid.
    if (tokens.size() < index + 7)
    {
        errorStream() << "Expecting form eg (1.2, 3.4, 5.6)";
        reportError(tokeniser);
        return false;
    }
    if (tokens[index] != "(")
        errorStream() << "'(' expected";
    else if (tokens[index + 2] != ",")
        errorStream() << "',' expected";
    else if (tokens[index + 4] != ",")
        errorStream() << "',' expected";
    else if (tokens[index + 6] != ")")
        errorStream() << "')' expected";
    if (errorOccurred())
    {
        reportError(tokeniser);
        return false;
    }
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Evaluation stops at the first bad number, which `parseFloat` has reported itself. The point
    // is assigned only after all three were read.
    if (!parseFloat(tokeniser, index + 1, x) || !parseFloat(tokeniser, index + 3, y) ||
        !parseFloat(tokeniser, index + 5, z))
        return false;
    point = MexPoint3d(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return true;
}

void UtlTokeniserParser::setStandardTokens(UtlLineTokeniser& tokeniser)
{
    tokeniser.addSeparator('"');
    for (const char* special : {"(", ")", ",", "{", "}"})
        tokeniser.addSpecialToken(special);
}

void UtlTokeniserParser::startWithStandardTokens(UtlLineTokeniser& tokeniser)
{
    setStandardTokens(tokeniser);
    // A finished tokeniser has no current line to split again.
    if (tokeniser.finished())
        return;
    // The first line was split before the special tokens were known. Split again, it may give
    // no token (the rest of an unclosed comment): then the next line is the first.
    tokeniser.repeatCurrentLine();
    tokeniser.parseNextLine();
    while (!tokeniser.finished() && tokeniser.tokens().empty())
        tokeniser.parseNextLine();
}

bool UtlTokeniserParser::checkOpenBrace(UtlLineTokeniser& tokeniser)
{
    // Advances first, unlike `checkCloseBrace`, which expects the reader to stand on the brace
    // line already. On failure the offending line stays current.
    tokeniser.parseNextLine();
    const auto& tokens = tokeniser.tokens();
    if (tokens.size() == 1 && tokens[0] == "{")
    {
        tokeniser.parseNextLine();
        return true;
    }
    errorStream() << "Line containing only '{' expected";
    reportError(tokeniser);
    return false;
}

bool UtlTokeniserParser::checkCloseBrace(UtlLineTokeniser& tokeniser)
{
    const auto& tokens = tokeniser.tokens();
    if (tokens.size() == 1 && tokens[0] == "}")
    {
        tokeniser.parseNextLine();
        return true;
    }
    errorStream() << "Line containing only '}' expected";
    reportError(tokeniser);
    return false;
}

bool UtlTokeniserParser::checkItemCount(const UtlLineTokeniser& tokeniser, std::size_t min, std::size_t max)
{
    const std::size_t count = tokeniser.tokens().size();
    if (count >= min && count <= max)
        return true;
    // With 2 to 4 items allowed, 1 token gives "2 items expected" and 5 give "only 4 expected". An
    // exact count has one message for both directions.
    if (min == max || count < min)
        errorStream() << min << " items expected";
    else
        errorStream() << "Too many items: only " << max << " expected";
    reportError(tokeniser);
    return false;
}

std::ostream& operator<<(std::ostream& out, const UtlTokeniserParser& parser)
{
    out << "UtlTokeniserParser " << static_cast<const void*>(&parser) << " start" << std::endl;
    out << "UtlTokeniserParser " << static_cast<const void*>(&parser) << " end" << std::endl;
    return out;
}
