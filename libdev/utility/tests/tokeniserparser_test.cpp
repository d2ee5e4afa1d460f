/*
 * Checks the parser that turns tokens of a line into numbers, coordinates, item counts and brace
 * checks, and the messages it writes when a token does not fit. The fixture's open() builds a
 * tokeniser over a text, makes its first line current and starts capturing stderr; the test then
 * calls the parser, and messages() ends the capture and returns what was written. The parser
 * object lives through a whole test, so error text left pending by one case would show up in the
 * next. The cases check result, stored value and message together.
 */
#include "utility/tokeniserparser.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// One line of text with the standard tokens, and the messages it caused.
class ParserFixture : public ::testing::Test
{
protected:
    // The first line is repeated and parsed again after the standard tokens are set, so that it is
    // split by them. Capturing starts last and thus holds only what the parser calls write. Google
    // Test allows one stderr capture at a time, so messages() must be called before the next
    // open().
    void open(const std::string& text)
    {
        in_ = std::make_unique<std::istringstream>(text);
        tokeniser_ = std::make_unique<UtlLineTokeniser>(*in_, "parse.txt");
        parser_.setStandardTokens(*tokeniser_);
        tokeniser_->repeatCurrentLine();
        tokeniser_->parseNextLine();
        testing::internal::CaptureStderr();
    }
    // Ends the capture begun by open(), so it can be called once for each open(); a test that
    // needs the text twice keeps a copy.
    std::string messages() { return testing::internal::GetCapturedStderr(); }

    // Declared before the tokeniser built on it: members are destroyed in reverse order, so the
    // stream outlives the tokeniser at the end of a test.
    std::unique_ptr<std::istringstream> in_;
    std::unique_ptr<UtlLineTokeniser> tokeniser_;
    UtlTokeniserParser parser_;
};

const std::string floatFormat = "Expected format is [sign][digits][.digits][{d|D|e|E}[sign]digits]";
const std::string intFormat = "Expected format is [{+|-}][0[{x|X}]][digits]";
} // namespace

TEST_F(ParserFixture, FloatConversions)
{
    struct Case
    {
        const char* token;
        bool ok;
        double value;
    } cases[] = {{"1.5e3", true, 1500.0}, {"2d2", true, 200.0}, {"-0.25D-1", true, -0.025}, {"+7", true, 7.0},
                 {"1.5x", false, 0}, {"1e999", true, std::numeric_limits<double>::infinity()}, {"abc", false, 0}};
    for (const Case& c : cases)
    {
        // The word in front makes the token under test number 1, as token indices start at 0.
        open(std::string("value ") + c.token + "\n");
        double value = -1.0;
        EXPECT_EQ(parser_.parseFloat(*tokeniser_, 1, value), c.ok) << c.token;
        const std::string errors = messages();
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.token;
            EXPECT_EQ(errors, "");
        }
        else
        {
            EXPECT_EQ(value, -1.0) << "nothing stored";
            EXPECT_EQ(errors, "parse.txt(1): '" + std::string(c.token) +
                                  "' is not a valid representation of a floating-point number. " + floatFormat + "\n");
        }
        // Holds after a failure too: the parser has already reported its message, and nothing
        // stays pending.
        EXPECT_FALSE(parser_.errorOccurred());
    }
}

TEST_F(ParserFixture, EmptyTokenIsZeroAndLeadingBlankFails)
{
    open("a \"\" b\n");
    // Changing the whitespace set does not split the current line anew, so the line is repeated
    // and parsed again.
    tokeniser_->removeWhitespaceCharacter(' ');
    tokeniser_->repeatCurrentLine();
    tokeniser_->parseNextLine();
    // Tokens: [a ] [] [ b]: without the blank as whitespace it stays in the tokens.
    ASSERT_EQ(tokeniser_->tokens().size(), 3u);
    double value = -1.0;
    // The quoted empty token exists and converts to 0, whereas index 7 below lies past the last
    // token and fails.
    EXPECT_TRUE(parser_.parseFloat(*tokeniser_, 1, value));
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(parser_.parseFloat(*tokeniser_, 2, value));
    EXPECT_FALSE(parser_.parseFloat(*tokeniser_, 7, value)) << "a missing token is not a number";
    EXPECT_NE(messages(), "");
}

TEST_F(ParserFixture, IntegerConversions)
{
    // Token 0 is the "n", so the indices below begin with 0x1F at 1 and reach -99999999999 at 6.
    open("n 0x1F 017 9.5 -1 99999999999 -99999999999 12\n");
    std::int32_t i = 0;
    EXPECT_TRUE(parser_.parseInt(*tokeniser_, 1, i));
    EXPECT_EQ(i, 31);
    EXPECT_TRUE(parser_.parseInt(*tokeniser_, 2, i));
    EXPECT_EQ(i, 15);
    EXPECT_FALSE(parser_.parseInt(*tokeniser_, 3, i));
    // The failed read of 9.5 leaves the 15 from the call before.
    EXPECT_EQ(i, 15);
    EXPECT_TRUE(parser_.parseInt(*tokeniser_, 5, i));
    EXPECT_EQ(i, 2147483647);
    EXPECT_TRUE(parser_.parseInt(*tokeniser_, 6, i));
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest value
    // cannot be written as one negated int literal.
    EXPECT_EQ(i, -2147483647 - 1);
    std::uint32_t u = 0;
    // "-1" is accepted as unsigned and wraps to the largest 32-bit value; the next token reaches
    // the same value by being cut at the limit.
    EXPECT_TRUE(parser_.parseUnsigned(*tokeniser_, 4, u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(parser_.parseUnsigned(*tokeniser_, 5, u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(parser_.parseUnsigned(*tokeniser_, 3, u));
    // Only the two reads of 9.5 leave a message; values cut at a limit count as successes and stay
    // silent.
    EXPECT_EQ(messages(), "parse.txt(1): '9.5' is not a valid representation of an integer. " + intFormat +
                              "\nparse.txt(1): '9.5' is not a valid representation of an unsigned integer. " +
                              intFormat + "\n");
}

TEST_F(ParserFixture, TwoDimensionalCoordinates)
{
    // The expected point of each failing case. "( 1 , 2" fails after two readable numbers, and
    // even then neither may be stored.
    const MexPoint2d untouched(7, 7);
    struct Case
    {
        const char* line;
        bool ok;
        MexPoint2d point;
        const char* message;
    } cases[] = {
        {"( 1 2 )", true, MexPoint2d(1, 2), ""},
        {"(1.2,3.4)", true, MexPoint2d(1.2f, 3.4f), ""},
        {"( 1 , 2", false, untouched,
         "Not enough/invalid tokens detected for 2D coordinate. Expect (1.2,3.4) or (1.2 3.4) \n"},
        // A number that fails to read fails the coordinate.
        {"( a , 2 )", false, untouched, "'a' is not a valid representation of a floating-point number. "},
    };
    for (const Case& c : cases)
    {
        open(c.line);
        MexPoint2d point = untouched;
        EXPECT_EQ(parser_.parse2dCoordinate(*tokeniser_, 0, point), c.ok) << c.line;
        EXPECT_EQ(point, c.point) << c.line;
        const std::string errors = messages();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        // Needed beside the search above: an empty expected message is found in any text, so only
        // this check notices an unwanted message.
        EXPECT_EQ(errors.empty(), *c.message == '\0') << errors;
        EXPECT_FALSE(parser_.errorOccurred());
    }
}

TEST_F(ParserFixture, ThreeDimensionalCoordinates)
{
    const MexPoint3d untouched(7, 7, 7);
    struct Case
    {
        const char* line;
        bool ok;
        MexPoint3d point;
        const char* message;
    } cases[] = {
        {"at ( 1 , 2 , 3 )", true, MexPoint3d(1, 2, 3), ""},
        {"at ( 1 , 2 , 3 ]", false, untouched, "')' expected"},
        {"at ( 1 2 3 )", false, untouched, "Expecting form eg (1.2, 3.4, 5.6)"},
        {"at [ 1 , 2 , 3 )", false, untouched, "'(' expected"},
        {"at ( 1 ; 2 , 3 )", false, untouched, "',' expected"},
        {"at ( 1 , 2 , x )", false, untouched, "'x' is not a valid representation of a floating-point number. "},
    };
    // A wrong character is answered by naming the one expected in its place, while the line
    // without commas, which has too few tokens, gets an example of the whole form.
    for (const Case& c : cases)
    {
        open(c.line);
        MexPoint3d point = untouched;
        EXPECT_EQ(parser_.parse3dCoordinate(*tokeniser_, 1, point), c.ok) << c.line;
        EXPECT_EQ(point, c.point) << c.line;
        const std::string errors = messages();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(errors.empty(), *c.message == '\0') << errors;
    }
}

TEST_F(ParserFixture, ItemCountMessages)
{
    // An empty message marks a count that is accepted. Too few items name the minimum, too many
    // name the maximum, and when both are equal the message names the exact count: three items
    // against 2 and 2 give "2 items expected".
    struct Case
    {
        const char* line;
        std::size_t min, max;
        const char* message;
    } cases[] = {
        {"a b c", 2, 2, "parse.txt(1): 2 items expected\n"},
        {"1 2 3 4 5 6 7 8 9", 2, 8, "parse.txt(1): Too many items: only 8 expected\n"},
        {"a b c", 4, 5, "parse.txt(1): 4 items expected\n"},
        {"a b c", 1, 3, ""},
    };
    for (const Case& c : cases)
    {
        open(c.line);
        EXPECT_EQ(parser_.checkItemCount(*tokeniser_, c.min, c.max), *c.message == '\0') << c.line;
        EXPECT_EQ(messages(), c.message);
    }
}

TEST_F(ParserFixture, BracesMoveAsTheyShould)
{
    open("block\n{ extra\nnext\n");
    EXPECT_FALSE(parser_.checkOpenBrace(*tokeniser_));
    EXPECT_EQ(tokeniser_->tokens().size(), 2u) << "the offending line stays current";
    EXPECT_FALSE(parser_.checkCloseBrace(*tokeniser_));
    EXPECT_EQ(tokeniser_->tokens()[0], "{") << "no advance on failure";
    EXPECT_EQ(messages(), "parse.txt(2): Line containing only '{' expected\n"
                          "parse.txt(2): Line containing only '}' expected\n");

    open("block\n{\nfirst\n}\nafter\n");
    EXPECT_TRUE(parser_.checkOpenBrace(*tokeniser_));
    EXPECT_EQ(tokeniser_->tokens()[0], "first");
    // The closing check looks at the current line, unlike the opening one, which first moves to
    // the next. The test therefore steps onto the "}" itself; success then moves on to "after".
    tokeniser_->parseNextLine();
    EXPECT_TRUE(parser_.checkCloseBrace(*tokeniser_));
    EXPECT_EQ(tokeniser_->tokens()[0], "after");
    EXPECT_EQ(messages(), "");
}

TEST_F(ParserFixture, ErrorTextIsPendingUntilReportedAndCutAt2047)
{
    open("x");
    EXPECT_FALSE(parser_.errorOccurred());
    parser_.errorStream() << "own message";
    EXPECT_TRUE(parser_.errorOccurred());
    parser_.reportError(*tokeniser_);
    EXPECT_FALSE(parser_.errorOccurred());
    // Of the 3000 characters 2047 are reported. The second report has nothing pending, so it
    // writes only the file name, the line number and an empty text.
    parser_.errorStream() << std::string(3000, 'm');
    parser_.reportError(*tokeniser_);
    parser_.reportError(*tokeniser_);
    EXPECT_EQ(messages(), "parse.txt(1): own message\nparse.txt(1): " + std::string(2047, 'm') + "\nparse.txt(1): \n");
}

TEST_F(ParserFixture, NumbersIgnoreTheUsersLocale)
{
    // A locale with a decimal comma and grouping of every digit.
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The character with value 1 sets groups of one digit: a stream using this locale would
        // write 12 as "1.2".
        std::string do_grouping() const override { return "\1"; }
    };
    // Set before open(), so that streams created from here on take it up. The new locale owns the
    // facet and deletes it with its last reference.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    open("v 1.5 2,5 a b c d e f g h i j k l");
    double value = 0;
    EXPECT_TRUE(parser_.parseFloat(*tokeniser_, 1, value));
    EXPECT_EQ(value, 1.5);
    // Expects a number of two digits on purpose, since a single digit would not show any grouping
    // in the message.
    EXPECT_FALSE(parser_.checkItemCount(*tokeniser_, 12, 12));
    // The global locale belongs to the whole process, so later tests would otherwise run with the
    // comma.
    std::locale::global(previous);
    EXPECT_EQ(messages(), "parse.txt(1): 12 items expected\n");
}

TEST(UtlTokeniserParserTest, MatchIgnoresCase)
{
    EXPECT_TRUE(UtlTokeniserParser::match("Attributes", "attributes"));
    // The texts differ by one final letter, so a matching beginning is not enough.
    EXPECT_FALSE(UtlTokeniserParser::match("attribute", "attributes"));
}
