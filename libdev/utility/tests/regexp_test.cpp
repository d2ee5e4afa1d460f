/*
 * Checks a regular expression wrapper: matching in the extended syntax, bad patterns, copying, and
 * a cost check made on the pattern text alone. A pattern that does not compile still gives an
 * object, which reports itself invalid and matches nothing. The cost check is a static call that
 * returns a reason for refusal, or null when the pattern is acceptable.
 */
#include "utility/regexp.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(UtlRegExp, MatchesAnywhereInTheExtendedSyntax)
{
    struct Case
    {
        const char* pattern;
        bool ignoreCase;
        const char* text;
        bool matches;
    };
    // A match may start anywhere unless anchored: "^models/" fails on "data/models/x.tga", and "$"
    // rejects the ".bak" ending.
    const Case cases[] = {
        {".*gui.*", true, "models/GUI/menu/panel.tga", true},
        {"gui", true, "models/Gui/panel.tga", true},
        {"gui", false, "models/Gui/panel.tga", false},
        {"^models/", true, "data/models/x.tga", false},
        {"(rock|stone)_a1?\\.tga$", true, "Terrain/Stone_A1.TGA", true},
        {"(rock|stone)_a1?\\.tga$", true, "terrain/stone_a1.tga.bak", false},
        {"[0-9]+x[0-9]+", true, "icons_64x32.tga", true},
        {"a{3}", true, "aa", false},
        {"", true, "anything", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtlRegExp(c.pattern, c.ignoreCase).match(c.text), c.matches)
            << c.pattern << " on " << c.text;
}

TEST(UtlRegExp, ABadPatternMatchesNothing)
{
    const UtlRegExp bad("(unclosed", true);
    EXPECT_FALSE(bad.isValid());
    // Even a text identical to the pattern is no match.
    EXPECT_FALSE(bad.match("(unclosed"));
    EXPECT_FALSE(bad.match(""));
    std::ostringstream text;
    text << bad;
    EXPECT_EQ(text.str(), "UtlRegExp \"(unclosed\" (invalid)");
}

TEST(UtlRegExp, CopiesOutliveTheOriginal)
{
    UtlRegExp* pOriginal = new UtlRegExp("^keep", true);
    const UtlRegExp copy(*pOriginal);
    UtlRegExp assigned("x", false);
    assigned = *pOriginal;
    // Both copies must work without the original, so neither may depend on what it releases.
    delete pOriginal;
    EXPECT_TRUE(copy.match("KEEP/this.tga"));
    EXPECT_TRUE(assigned.match("keep"));
    EXPECT_FALSE(assigned.match("not keep"));
    EXPECT_EQ(copy.pattern(), "^keep");
}

TEST(UtlRegExp, CostlyPatternsAreToldApartBeforeTheyCompile)
{
    struct Case
    {
        std::string pattern;
        bool refused;
    };
    // Nested counts multiply: 16 * 16 * 16 is 4096 copies and is refused. A repeat sign counts
    // only where it acts as one, not inside brackets or after a backslash. Length is limited too,
    // with 256 characters accepted and 257 refused.
    const Case cases[] = {
        {".*gui.*", false},
        {"(rock|stone)_a1?\\.tga$", false},
        {"[]a+]+[[:alpha:]+]{2,8}", false},
        {"a++++++++", false},
        {"a" + std::string(32, '+'), true}, // regcomp takes gigabytes
        {"a" + std::string(12, '+'), true},
        {"a{1,255}{1,255}", true},
        {"(a{255}){255}", true},
        {"((x{16}){16}){16}", true},
        {std::string(256, 'a'), false},
        {std::string(257, 'a'), true},
        {"((((((((a*)*)*)*)*)*)*)*)*", false},
        {"(unclosed{9999}{9999}", true},
        {"[[:alpha:]{9999}", false}, // all one bracket expression
        {"\\{9999}\\+{64}{64}", true},
        // Found by fuzzing: seconds each, though short.
        {"a+++++++C?++++++++++", true},
        {"((a?)*){1000}", true},
        {"((a?b?){30}+){16}", true},
        {"((a?)*){100}", false},
        {"(rock|stone|grass|sand|snow|mud|ice)_(a|b|c)[0-9]?(_[0-9]+)*\\.(tga|bmp)$", false},
    };
    for (const Case& c : cases)
    {
        const char* reason = UtlRegExp::costExceeded(c.pattern);
        EXPECT_EQ(reason != nullptr, c.refused) << c.pattern << ": " << (reason ? reason : "accepted");
    }
}
