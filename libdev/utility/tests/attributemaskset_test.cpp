/*
 * Checks how an attribute list becomes named bits: a header line, a brace block, and lines of a
 * name and an index from 1 to 32, stored as bit 0 to 31. The first three tests pass lists as text
 * through a helper that captures standard error, so messages are compared word for word. The last
 * two read the demo list, once from its folder and once through the archive; their expected
 * numbers follow that data and must change with it.
 */
#include "utility/attributemaskset.hpp"
#include "utility/attributemasksetparser.hpp"

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Parses a list given as text, in lower-case mode as the game reads it.
bool parseList(const std::string& text, UtlAttributeMaskSet& set, std::string& errors)
{
    std::istringstream in(text);
    // The name given here is the one that opens each expected message, before the line number.
    UtlLineTokeniser tokeniser(in, "attributes.lst", UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    UtlAttributeMaskSetParser parser;
    // Capture has to begin before the parse, since the messages are written to standard error
    // while it runs.
    testing::internal::CaptureStderr();
    const bool ok = parser.parse(tokeniser, set);
    errors = testing::internal::GetCapturedStderr();
    return ok;
}
} // namespace

TEST(UtlAttributeMaskSetTest, MasksIndexesAndNames)
{
    UtlAttributeMaskSet set;
    std::string errors;
    EXPECT_TRUE(parseList("Attributes\n{\nfly 1\nswim 32\n}\n", set, errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(set.mask("fly"), 1u);
    // Index 32 in the list is bit 31, and 2^31 is 2147483648.
    EXPECT_EQ(set.mask("swim"), 2147483648u);
    EXPECT_EQ(set.index("swim"), 31u);
    // An unknown name gives index 32, one past the last bit, and an empty mask.
    EXPECT_EQ(set.index("dig"), 32u);
    EXPECT_EQ(set.mask("dig"), 0u);
    EXPECT_EQ(set.mask("FLY"), 0u) << "names compare exactly";
    EXPECT_EQ(set.nAttributes(), 2u);

    UtlAttributeMaskSet gaps;
    gaps.define("fly", 0);
    gaps.define("dig", 5);
    // The argument is a position among the defined names, not a bit: "dig" has bit 5 but is
    // second.
    EXPECT_EQ(gaps.attributeName(1), "dig");
    string text;
    // Mask 5 is bits 0 and 2. Bit 2 has no name yet, so it is passed over until "swim" is defined
    // there.
    gaps.names(5, text);
    EXPECT_EQ(text, "fly");
    gaps.define("swim", 2);
    text = "";
    gaps.names(5, text);
    EXPECT_EQ(text, "fly swim");
    EXPECT_TRUE(gaps.isIndexUsed(2));
    EXPECT_FALSE(gaps.isIndexUsed(3));
}

TEST(UtlAttributeMaskSetTest, EveryBadLineIsReportedAndSkipped)
{
    UtlAttributeMaskSet set;
    std::string errors;
    EXPECT_FALSE(parseList("attributes\n{\nfly 0\nfly 33\nfly -1\nfly 3x\n"
                           "fly 4\nswim 3\nlonely\ntoo many tokens\ndig 5\n}\n",
                           set, errors));
    EXPECT_EQ(errors, "attributes.lst(3): Index in range 1 to 32 expected\n"
                      "attributes.lst(4): Index in range 1 to 32 expected\n"
                      "attributes.lst(5): Index in range 1 to 32 expected\n"
                      "attributes.lst(7): Attribute name already defined\n"
                      "attributes.lst(8): Index is already used\n"
                      "attributes.lst(9): 2 items expected\n"
                      "attributes.lst(10): 2 items expected\n");
    EXPECT_EQ(set.index("fly"), 2u) << "3x reads as 3";
    EXPECT_EQ(set.mask("dig"), 16u) << "lines after bad ones are still read";
    EXPECT_FALSE(set.isNameDefined("swim"));
}

TEST(UtlAttributeMaskSetTest, HeaderAndBraceAreChecked)
{
    UtlAttributeMaskSet set;
    std::string errors;
    EXPECT_FALSE(parseList("names\n{\nfly 1\n}\n", set, errors));
    EXPECT_EQ(errors, "attributes.lst(1): Expected line 'attributes'\n");
    EXPECT_FALSE(parseList("attributes\nfly 1\n}\n", set, errors));
    EXPECT_EQ(errors, "attributes.lst(2): Line containing only '{' expected\n");
    // Neither refused list left anything in the shared set, although both contain a good "fly 1"
    // line.
    EXPECT_EQ(set.nAttributes(), 0u);
    EXPECT_TRUE(parseList("attributes\n{\nfly 1\n", set, errors)) << "a missing '}' is not an error";
    EXPECT_TRUE(set.isNameDefined("fly"));
}

TEST(UtlAttributeMaskSetTest, DemoListLoads)
{
    UtlAttributeMaskSet set;
    UtlAttributeMaskSetParser parser;
    testing::internal::CaptureStderr();
    const bool ok = parser.parse(string((testsupport::demoDir() / "data" / "attributes.lst").string()), set);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(set.nAttributes(), 13u);
    EXPECT_EQ(set.mask("fly"), 1u);
    EXPECT_EQ(set.mask("glow"), 16u);
    EXPECT_EQ(set.mask("water"), 1u << 10);
    EXPECT_EQ(set.mask("interior"), 1u << 11);
    EXPECT_EQ(set.mask("sacred"), 0x80000000u);
    std::ostringstream out;
    out << set;
    // Printing shows the bit number counted from 0, so the name with mask 0x80000000 appears as
    // 31.
    EXPECT_NE(out.str().find("31 sacred"), std::string::npos) << out.str();
}

TEST(UtlAttributeMaskSetTest, DemoListLoadsThroughTheDemoArchive)
{
    // As the game reads it: "data/attributes.lst" from the packed demo game root.
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    const SysPathName path("data/attributes.lst");
    std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    // The tokeniser reads from the stream it is given, so `pStream` has to live until the parse is
    // done.
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    UtlAttributeMaskSet set;
    UtlAttributeMaskSetParser parser;
    EXPECT_TRUE(parser.parse(tokeniser, set));
    // The same count as in the folder test, so the packed list has to hold as many names as the
    // loose one.
    EXPECT_EQ(set.nAttributes(), 13u);
    EXPECT_EQ(set.mask("swim"), 2u);
}
