/*
 * Gives the data table tests their files and their working folder, and reads the weapon side of a
 * parameter file without the whole parser. That reader walks the file line by line, steps over
 * class blocks by counting braces, registers body types itself and hands the other blocks to the
 * parser it is given. The archive switch and the current folder are shared by the whole process,
 * so they are set before a test and put back after use.
 */
#include "game/data/tests/datafixture.hpp"

#include "game/data/bodytypes.hpp"
#include "game/data/dataparserimpl.hpp"
#include "game/data/textvalues.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"

namespace gdtest
{
void DataTest::SetUp()
{
    // The switch is static and would carry over from a test that left it on.
    SysMetaFile::setUseMetaFile(false);
}

SysPathName writeData(const std::string& name, const std::string& contents)
{
    const std::filesystem::path path = testsupport::workDir() / name;
    testsupport::writeFile(path, contents);
    return SysPathName(path.string());
}

SysPathName demoData(const std::string& relative)
{
    return SysPathName((testsupport::demoDir() / relative).string());
}

std::optional<int> readParmData(VLPhysDataParserImpl& parser, const SysPathName& path)
{
    const auto pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    // Each "continue" below leaves the tokeniser on a block's closing brace, and the loop's own
    // step then moves past it.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        // The class data's blocks belong to the whole parser: passed over here, but for the body
        // types, which the weapons' multipliers name.
        const string& first = tokeniser.tokens()[0];
        if (first == "registered_body_types")
        {
            // Names are registered in upper case, and one already known is skipped, so the same
            // file can be read again without registering a name twice.
            for (tokeniser.parseNextLine(); !tokeniser.finished() && tokeniser.tokens()[0] != "}";
                 tokeniser.parseNextLine())
                if (const string name = vlPhysUpperCased(tokeniser.tokens()[0]);
                    tokeniser.tokens()[0] != "{" && !isRegisteredBodyType(name))
                    registerBodyType(name);
            continue;
        }
        if (first == "registered_classes" || first == "class")
        {
            // Starts on the keyword line at depth 0. A class with an inner block goes 0, 1, 2, 1,
            // 0 and stops at its own "}", not at the inner one.
            for (int depth = 0; !tokeniser.finished(); tokeniser.parseNextLine())
            {
                const string& token = tokeniser.tokens()[0];
                depth += token == "{" ? 1 : token == "}" ? -1 : 0;
                if (token == "}" && depth == 0)
                    break;
            }
            continue;
        }
        // True means that the block failed.
        const bool failed = parser.readDataBlock(tokeniser);
        if (failed)
            return tokeniser.lineNumber();
    }
    return std::nullopt;
}

InDemoRoot::InDemoRoot() : previous_(std::filesystem::current_path())
{
    // The build's game root: the demo folders with the packed archive beside them.
    std::filesystem::current_path(testsupport::gameRootDir());
}

InDemoRoot::~InDemoRoot()
{
    // Goes back to the folder saved before the change, so nested uses unwind in the right order.
    std::filesystem::current_path(previous_);
}
} // namespace gdtest
