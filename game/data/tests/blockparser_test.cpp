/*
 * Checks how a block of "name value" lines is read into variables, first with the block parser
 * itself and then with the invisibility data, which is read from such blocks. Text held in memory
 * goes through a tokeniser into the parser, which fills the variables registered with it and stops
 * on the closing brace. Standard error is captured around the reads, because silence about unknown
 * names is part of what is checked.
 */
#include "game/data/blockparser.hpp"
#include "game/data/invisibilitydata.hpp"
#include "game/data/tests/datafixture.hpp"
#include "utility/linetokeniser.hpp"

#include <sstream>

using gdtest::DataTest;

namespace
{
// A tokeniser over text, in lower-case mode, as the data readers open their files.
class TextTokeniser
{
public:
    explicit TextTokeniser(const std::string& text)
        : stream_(text), tokeniser_(stream_, SysPathName("block.dat"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE)
    {
    }
    UtlLineTokeniser& operator*() { return tokeniser_; }

private:
    // Must stay declared before tokeniser_, which is built on a reference to it: members are
    // initialised in the order of their declaration.
    std::istringstream stream_;
    UtlLineTokeniser tokeniser_;
};

// "colour" is registered by neither parser below, and the capital in "Label" matches "label" only
// because the tokeniser lowers the text.
const char* const mixedBlock = "entry\n"
                               "{\n"
                               "speed 3.5\n"
                               "colour blue\n"
                               "Label gate\n"
                               "}\n"
                               "after\n";
} // namespace

TEST(VLPhysBlockParserTest, PassesOverUnknownNamesWithoutAWord)
{
    TextTokeniser tokeniser(mixedBlock);
    float speed = 0;
    string label;
    VLPhysBlockParser parser(*tokeniser, false);
    parser.addFloat("speed", &speed, 1.0f);
    parser.addString("label", &label, "none");
    testing::internal::CaptureStderr();
    parser.parse();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FLOAT_EQ(speed, 3.5f);
    EXPECT_EQ(label, "gate");
    // The parser stops on the closing brace without stepping past it, so the caller moves on to
    // "after" itself.
    EXPECT_EQ((*tokeniser).tokens()[0], "}");

    // The base reader reports the same lines.
    TextTokeniser again(mixedBlock);
    UtilityParser loud(*again, false);
    loud.addFloat("speed", &speed, 1.0f);
    loud.addString("label", &label, "none");
    testing::internal::CaptureStderr();
    loud.parse();
    const std::string reports = testing::internal::GetCapturedStderr();
    EXPECT_NE(reports.find("Invalid token found in input file: colour"), std::string::npos) << reports;
}

TEST(VLPhysBlockParserTest, AWrongItemCountChangesNothing)
{
    // "label two words" has one item too many and the bare "speed" one too few. Both lines are
    // passed over and the block goes on, so the later "speed 2" still counts.
    TextTokeniser tokeniser("entry\n{\nlabel two words\nspeed\nspeed 2\n}\n");
    float speed = 0;
    string label;
    VLPhysBlockParser parser(*tokeniser, false);
    parser.addFloat("speed", &speed, 1.0f);
    parser.addString("label", &label, "none");
    testing::internal::CaptureStderr();
    parser.parse();
    testing::internal::GetCapturedStderr();
    // The variable began empty, so "none" shows that the registered default is stored even when
    // the only line for it is refused.
    EXPECT_EQ(label, "none");
    EXPECT_FLOAT_EQ(speed, 2.0f);
}

TEST(InvisibilityDataTest, DefaultsAndAnEmptyBlock)
{
    InvisibilityData data;
    TextTokeniser tokeniser("invisibility\n{\n}\n");
    data.read(*tokeniser);
    EXPECT_FALSE(data.canBecomeInvisible);
    EXPECT_TRUE(data.avoidsCombatIfInvisible);
    EXPECT_FALSE(data.stationaryOnly);
    EXPECT_FALSE(data.onlyVisibleInCombat);
    EXPECT_FLOAT_EQ(data.maximumEnemyDetectionRange, 2.0f);
    EXPECT_FLOAT_EQ(data.overrideMaximumEnemyDetectionRange, 0.0f);
}

TEST(InvisibilityDataTest, ASecondBlockStartsFromTheFirst)
{
    TextTokeniser tokeniser("invisibility\n"
                            "{\n"
                            "can_become_invisible 1\n"
                            "avoids_combat no\n"
                            "maximum_detection_range 7.5\n"
                            "shimmer yes\n"
                            "}\n"
                            "invisibility\n"
                            "{\n"
                            "STATIONARY_ONLY yes\n"
                            "only_visible_in_combat true\n"
                            "override_detection_range 4\n"
                            "}\n");
    InvisibilityData data;
    testing::internal::CaptureStderr();
    data.read(*tokeniser);
    (*tokeniser).parseNextLine();
    // The first read ended on its block's "}", so the step above is needed to put the tokeniser on
    // the second "invisibility" line.
    data.read(*tokeniser);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(data.canBecomeInvisible);
    // Set only by the first block. The second read keeps what the object already held for names it
    // does not mention: "avoids_combat" stays off and the range stays 7.5 instead of going back to
    // true and 2.
    EXPECT_FALSE(data.avoidsCombatIfInvisible);
    EXPECT_TRUE(data.stationaryOnly);
    EXPECT_TRUE(data.onlyVisibleInCombat);
    EXPECT_FLOAT_EQ(data.maximumEnemyDetectionRange, 7.5f);
    EXPECT_FLOAT_EQ(data.overrideMaximumEnemyDetectionRange, 4.0f);

    std::ostringstream out;
    // The printed form leaves out stationaryOnly and onlyVisibleInCombat, though both are true
    // here.
    out << data;
    EXPECT_EQ(out.str(), "InvisibilityData: canBecomeInvisible 1 avoidsCombatIfInvisible 0 "
                         "maximumEnemyDetectionRange 7.5 overrideMaximumEnemyDetectionRange 4");
}
