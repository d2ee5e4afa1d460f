/*
 * Reads the layout in a fixed order: the TextureWelder line, an open brace, Texture, Size, the
 * Allocated and FreeSpace sections, and a closing brace. parse owns the tokeniser, parseStructure
 * walks the order, and parseSection handles both bracketed lists. The checks look at the
 * tokeniser's current line, so each step must leave it on the line that the next one tests.
 * Regions come from Allocated; FreeSpace is checked for form and then dropped.
 */
#include "render/txwlayoutparser.hpp"

#include "render/txwlayout.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

namespace
{
bool isSingle(const UtlLineTokeniser& tokeniser, const char* keyword)
{
    // Keywords are compared through match, whereas isOnly wants the exact text.
    return tokeniser.tokens().size() == 1 && UtlTokeniserParser::match(tokeniser.tokens()[0], keyword);
}

bool isOnly(const UtlLineTokeniser& tokeniser, const char* text)
{
    return tokeniser.tokens().size() == 1 && tokeniser.tokens()[0] == text;
}

// Writes the tokens from position from onwards to pValues, starting at 0. There is no bounds
// check, so callers test the token count first to be sure that the array is large enough.
bool allNumbers(const UtlLineTokeniser& tokeniser, std::size_t from, std::uint32_t* pValues)
{
    for (std::size_t i = from; i < tokeniser.tokens().size(); ++i)
        if (!utlStringToUnsigned(tokeniser.tokens()[i], &pValues[i - from], 0))
            return false;
    return true;
}
} // namespace

RenTXWLayoutParser::RenTXWLayoutParser(const SysPathName& path) : path_(path) {}

RenTXWLayoutParser::~RenTXWLayoutParser() = default;

std::unique_ptr<RenTXWLayout> RenTXWLayoutParser::parse()
{
    pLayout_.reset();
    UtlLineTokeniser tokeniser(path_);
    // A fault can come after some regions were added, so the half-filled layout is discarded here.
    // Moving the pointer out afterwards leaves the member null.
    if (!parseStructure(tokeniser))
        pLayout_.reset();
    return std::move(pLayout_);
}

// Returns false so that a caller can report and give up in one statement.
bool RenTXWLayoutParser::fail(UtlLineTokeniser& tokeniser, const char* text)
{
    errorStream() << text;
    reportError(tokeniser);
    return false;
}

bool RenTXWLayoutParser::parseStructure(UtlLineTokeniser& tokeniser)
{
    // The one fault that parseStructure leaves unreported: an empty file or another first line
    // just gives null.
    if (tokeniser.finished() || !isSingle(tokeniser, "TextureWelder"))
        return false;
    // The Texture line is tested next without a parseNextLine, so this check has to move past the
    // brace itself.
    if (!checkOpenBrace(tokeniser))
        return fail(tokeniser, "Error - expected opening brace line {");

    // Bound once and read again after each parseNextLine, so it must refer to the tokeniser's live
    // list. The texture name is copied because the next line replaces the tokens.
    const auto& tokens = tokeniser.tokens();
    if (tokeniser.finished() || tokens.size() != 2 || !match(tokens[0], "Texture"))
        return fail(tokeniser, "Expected to find the 'Texture  textureName' keyword");
    const string textureName = tokens[1];

    tokeniser.parseNextLine();
    if (tokeniser.finished() || tokens.size() != 3 || !match(tokens[0], "Size"))
        return fail(tokeniser, "Expected to find the 'Size  width  height' keyword");
    std::uint32_t size[2] = {};
    // A zero size would put every offset at infinity.
    if (!allNumbers(tokeniser, 1, size) || size[0] == 0 || size[1] == 0)
        return fail(tokeniser, "Width and/or height parameters are not valid numbers.");
    // Built before the Allocated section because add divides by the size.
    pLayout_ = std::make_unique<RenTXWLayout>(textureName, size[0], size[1]);

    tokeniser.parseNextLine();
    if (tokeniser.finished() || !isSingle(tokeniser, "Allocated"))
        return fail(tokeniser, "Expected to find the 'Allocated' keyword");
    if (!parseSection(tokeniser, 6, "Premature EOF whilst parsing Allocated section",
                      "Invalid line in Allocated section.  Expected 'Id'  x  y  w  h  bpp", true))
        return false;

    if (tokeniser.finished() || !isSingle(tokeniser, "FreeSpace"))
        return fail(tokeniser, "Expected to find the 'Freespace' keyword");
    if (!parseSection(tokeniser, 4, "Premature EOF whilst parsing FreeSpace section",
                      "Invalid line in FreeSpace section.  Expected  x  y  w  h", false))
        return false;

    if (tokeniser.finished() || !isOnly(tokeniser, "}"))
        return fail(tokeniser, "Failed to parse closing brace for TextureWelder structure");
    return true;
}

// From the section's keyword line to the line after its "}".
bool RenTXWLayoutParser::parseSection(UtlLineTokeniser& tokeniser, std::size_t tokenCount, const char* eofText,
                                      const char* invalidText, bool addRegions)
{
    if (!checkOpenBrace(tokeniser))
        return fail(tokeniser, "Expected to find an open brace {");
    const auto& tokens = tokeniser.tokens();
    for (;;)
    {
        if (tokeniser.finished())
            return fail(tokeniser, eofText);
        if (isOnly(tokeniser, "}"))
            break;
        if (tokens.size() != tokenCount)
            return fail(tokeniser, invalidText);
        // Five is the larger need: an Allocated line has six tokens, the first a name, and a
        // FreeSpace line has four numbers and no name.
        std::uint32_t values[5] = {};
        const std::size_t from = addRegions ? 1 : 0;
        if (!allNumbers(tokeniser, from, values))
            return fail(tokeniser, "Syntax error - one (or more) of the numbers is invalid.");
        // Only x and y are kept; the other three numbers must still parse for the line to be
        // accepted.
        if (addRegions)
            pLayout_->add(tokens[0], values[0], values[1]);
        tokeniser.parseNextLine();
    }
    tokeniser.parseNextLine();
    return true;
}

std::ostream& operator<<(std::ostream& out, const RenTXWLayoutParser& parser)
{
    return out << "RenTXWLayoutParser " << parser.path_;
}
