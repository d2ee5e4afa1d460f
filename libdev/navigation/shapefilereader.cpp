/*
 * Turns a text file of named shape blocks into entries of a shape table. read opens the file and
 * hands a tokeniser to parse, which walks the top-level keywords and gives each block to
 * parseBlock. Errors gather in the base class's error stream and parse reports them once, after
 * its loop has stopped.
 */
#include "navigation/shapefilereader.hpp"

#include "navigation/impl/numbers.hpp"
#include "navigation/shapetable.hpp"

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

bool NavShapeFileReader::read(const SysPathName& path, NavShapeTable& table)
{
    // The check for a file on disk applies only when no metafile is in use; otherwise opening the
    // stream decides.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return false;
    const std::unique_ptr<std::istream> pIn = sysOpenDataFile(path);
    if (!pIn || !pIn->good())
        return false;
    UtlLineTokeniser tokeniser(*pIn, path);
    return parse(tokeniser, table);
}

bool NavShapeFileReader::parse(UtlLineTokeniser& tokeniser, NavShapeTable& table)
{
    setStandardTokens(tokeniser);
    bool ok = true;
    while (ok && !tokeniser.finished())
    {
        const string& keyword = tokeniser.tokens()[0];
        if (match(keyword, "sphere_slice"))
            ok = parseBlock(tokeniser, table);
        else
            errorStream() << "Unrecognised keyword: " << keyword;
        // An unknown keyword leaves ok true and doesn't advance the tokeniser, so the recorded
        // error is what ends the loop here.
        ok = ok && !errorOccurred();
    }
    if (errorOccurred())
    {
        reportError(tokeniser);
        ok = false;
    }
    return ok;
}

bool NavShapeFileReader::parseBlock(UtlLineTokeniser& tokeniser, NavShapeTable& table)
{
    if (!checkItemCount(tokeniser, 2, 2))
        return false;
    // A copy, because the tokens change as the lines of the block are read.
    const string name = tokeniser.tokens()[1];
    if (!checkOpenBrace(tokeniser))
        return false;

    bool hasHeight = false;
    bool hasRadius = false;
    float height = 0.0f;
    float radius = 0.0f;
    // Height and radius may come in either order, and a repeated one overwrites the earlier value.
    // The loop also stops at the end of the input, leaving checkCloseBrace to judge a missing
    // brace.
    while (!tokeniser.finished() && !(tokeniser.tokens().size() == 1 && tokeniser.tokens()[0] == "}"))
    {
        if (!checkItemCount(tokeniser, 2, 2))
            return false;
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (match(tokens[0], "height"))
        {
            height = static_cast<float>(navLeadingReal(tokens[1]));
            hasHeight = true;
        }
        else if (match(tokens[0], "radius"))
        {
            radius = static_cast<float>(navLeadingReal(tokens[1]));
            hasRadius = true;
        }
        else
        {
            errorStream() << "Unrecognised keyword\n";
            return false;
        }
        tokeniser.parseNextLine();
    }
    if (!checkCloseBrace(tokeniser))
        return false;

    // Written as negated comparisons so that a NaN fails too. Height 1 with radius 3 passes;
    // height 3 with radius 3 does not. The table is touched only after these checks.
    if (!hasHeight || !(height > 0.0f))
        errorStream() << "Height greater than zero required\n";
    else if (!hasRadius || !(radius > height))
        errorStream() << "Radius greater than height required\n";
    if (errorOccurred())
        return false;
    table.add(name, height, radius);
    return true;
}
