/*
 * Exercises a parser that binds keywords to variables and fills them from the lines of a braced
 * block. The fixture builds a stream, a tokeniser on it and a parser on that; a test registers its
 * variables on the parser from open(), then calls parse(), which returns whatever went to stderr.
 * Lines that no registration accepts go through invalidLine(), where the recording subclass notes
 * their keyword. A custom handler is given the tokeniser itself and reads lines until its own end
 * mark.
 */
#include "utility/parser.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Records the lines that nothing took.
class RecordingParser : public UtilityParser
{
public:
    using UtilityParser::UtilityParser;
    // Keeps the keyword of the refused line, then passes on to the base class so that its normal
    // handling still takes place.
    void invalidLine(UtlLineTokeniser& tokeniser) override
    {
        invalid.push_back(std::string(tokeniser.tokens()[0]));
        UtilityParser::invalidLine(tokeniser);
    }
    std::vector<std::string> invalid;
};

// A block read from text; the keyword line is current when the parse starts.
class BlockFixture : public ::testing::Test
{
protected:
    // Replaces the stream, tokeniser and parser of an earlier call, so a reference returned before
    // is no longer valid. Variables must be registered before parse() is called.
    RecordingParser& open(const std::string& block, bool caseSensitive = false)
    {
        in_ = std::make_unique<std::istringstream>(block);
        tokeniser_ = std::make_unique<UtlLineTokeniser>(*in_, "block.txt");
        parser_ = std::make_unique<RecordingParser>(*tokeniser_, caseSensitive);
        return *parser_;
    }
    // An empty result means the parser had nothing to complain about.
    std::string parse()
    {
        testing::internal::CaptureStderr();
        parser_->parse();
        return testing::internal::GetCapturedStderr();
    }

    // Each member uses the one above it. Destruction runs in reverse, so the parser goes first and
    // the stream last.
    std::unique_ptr<std::istringstream> in_;
    std::unique_ptr<UtlLineTokeniser> tokeniser_;
    std::unique_ptr<RecordingParser> parser_;
};

// Reads "name {" ... "}" lines after its own line into a list.
class NestedHandler : public UtilityParserHandler
{
public:
    // Expects its keyword line to be current and to hold a second token, which becomes the label.
    bool parse(UtlLineTokeniser& tokeniser) override
    {
        label = tokeniser.tokens()[1];
        tokeniser.parseNextLine();
        // finished() is tested first because there is no token 0 to look at once the input has
        // ended.
        while (!tokeniser.finished() && tokeniser.tokens()[0] != "end")
        {
            items.push_back(std::string(tokeniser.tokens()[0]));
            tokeniser.parseNextLine();
        }
        // The "end" line is still current here. The parser moves past it, so "end" is not reported
        // as invalid and the next line is read normally.
        return false;
    }
    string label;
    std::vector<std::string> items;
};
} // namespace

TEST_F(BlockFixture, EveryKindReadsItsValues)
{
    // One line for each kind of value. The six numbers of "place" are a position followed by three
    // angles in degrees, and "count" is given in hexadecimal.
    RecordingParser& p = open("sound\n{\n"
                              "gain 0.5\nratio 0.125\ntint 255 128 0\nfile boom.wav\nloud YES\ncount 0x10\n"
                              "place 1 2 3 90 0 0\nturn 180\nspin 180\ndir 1 0 -1\nspot 4 5\nwhere 6 7 8\n"
                              "}\nafter\n");
    float gain = 0;
    double ratio = 0;
    RenColour tint;
    string file;
    bool loud = false;
    std::int32_t count = 0;
    MexTransform3d place;
    MexRadians turn, spin;
    MexVec3 dir;
    MexPoint2d spot;
    MexPoint3d where;
    p.addRequiredFloat("gain", &gain);
    p.addRequiredDouble("ratio", &ratio);
    p.addRequiredColour("tint", &tint);
    p.addRequiredString("file", &file);
    p.addRequiredBool("loud", &loud);
    p.addRequiredInt("count", &count);
    p.addRequiredTransform("place", &place);
    p.addRequiredDegrees("turn", &turn);
    p.addRequiredRadians("spin", &spin);
    p.addRequiredVec3("dir", &dir);
    p.addRequiredPoint2d("spot", &spot);
    p.addRequiredPoint3d("where", &where);
    // Nothing has been read yet, so the required entries are still missing; the same call must
    // turn true after the parse.
    EXPECT_FALSE(p.allRequiredFound());
    EXPECT_EQ(parse(), "");
    EXPECT_TRUE(p.allRequiredFound());
    EXPECT_TRUE(p.invalid.empty());
    EXPECT_EQ(tokeniser_->tokens()[0], "}") << "the parse ends on the closing line";

    EXPECT_EQ(gain, 0.5f);
    EXPECT_EQ(ratio, 0.125);
    EXPECT_EQ(tint.r(), 1.0f);
    // Components are divided by 255: 128 / 255 is about 0.502. With only three given, alpha
    // becomes 1.
    EXPECT_NEAR(tint.g(), 0.502f, 0.0005f);
    EXPECT_EQ(tint.b(), 0.0f);
    EXPECT_EQ(tint.alpha(), 1.0f);
    EXPECT_EQ(file, "boom.wav");
    EXPECT_TRUE(loud);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(place.position(), MexPoint3d(1, 2, 3));
    // Turning the x axis by 90 degrees puts it on the y axis. The absolute value leaves the
    // direction of the turn open; the azimuth below settles the angle.
    MexVec3 forward(1, 0, 0);
    place.transform(forward);
    EXPECT_NEAR(forward.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(std::abs(forward.y()), 1.0f, 1e-6f) << "a quarter turn in azimuth";
    MexEulerAngles angles;
    place.rotation(angles);
    EXPECT_NEAR(angles.azimuth().asScalar(), 1.5707963f, 1e-6f);
    // "turn" is converted from degrees, so 180 becomes pi, while "spin" is taken as radians and
    // stays 180.
    EXPECT_NEAR(turn.asScalar(), 3.14159265f, 1e-6f);
    EXPECT_EQ(spin.asScalar(), 180.0f);
    EXPECT_EQ(dir.x(), 1.0f);
    EXPECT_EQ(dir.z(), -1.0f);
    EXPECT_EQ(spot, MexPoint2d(4, 5));
    EXPECT_EQ(where, MexPoint3d(6, 7, 8));
}

TEST_F(BlockFixture, NamesIgnoreCaseUnlessCaseSensitive)
{
    for (bool caseSensitive : {false, true})
    {
        // Ignoring case, all three lines match and the last one wins; with case kept, only "Volume
        // 3" matches. The value is 3 either way, so the list of invalid lines tells the two apart.
        RecordingParser& p = open("b\n{\nvolume 1\nVOLUME 2\nVolume 3\n}\n", caseSensitive);
        float volume = 0;
        bool found = false;
        p.addFloat("Volume", &volume, &found);
        parse();
        EXPECT_TRUE(found);
        EXPECT_EQ(volume, 3.0f);
        EXPECT_EQ(p.invalid, caseSensitive ? (std::vector<std::string>{"volume", "VOLUME"}) : std::vector<std::string>{});
    }
}

TEST_F(BlockFixture, BoolValues)
{
    struct Case
    {
        const char* value;
        bool ok;
        bool result;
    } cases[] = {{"YES", true, true},  {"1", true, true},    {"0x10", true, true}, {"True", true, true},
                 {"no", true, false},  {"0", true, false},   {"FALSE", true, false}, {"maybe", false, false}};
    for (const Case& c : cases)
    {
        RecordingParser& p = open(std::string("b\n{\nflag ") + c.value + "\n}\n");
        // Starting from the opposite value proves that a successful line really stores its result.
        bool flag = !c.result;
        bool found = false;
        p.addBool("flag", &flag, &found);
        const std::string errors = parse();
        EXPECT_EQ(found, c.ok) << c.value;
        if (c.ok)
            EXPECT_EQ(flag, c.result) << c.value;
        else
        {
            EXPECT_EQ(p.invalid, std::vector<std::string>{"flag"});
            // The value is spelled out in the message because "maybe" is the only row that fails.
            EXPECT_NE(errors.find("'maybe' is not a valid boolean value. Expected 'true', 'false', 'yes', 'no' or an "
                                  "integer."),
                      std::string::npos)
                << errors;
            EXPECT_NE(errors.find("Invalid token found in input file: flag"), std::string::npos) << errors;
        }
    }
}

TEST_F(BlockFixture, ColourValues)
{
    // A fourth number is alpha, 51 / 255 = 0.2, and 510 / 255 gives 2. Two numbers are too few for
    // a colour, so that line is declined.
    RecordingParser& p = open("b\n{\nhalf 255 255 255 51\nbright 510 0 0\nshort 1 2\n}\n");
    RenColour half, bright, shortColour(0.5f);
    // Starts true, so that finding it false shows the parser cleared it.
    bool shortFound = true;
    p.addColour("half", &half, RenColour::black());
    p.addColour("bright", &bright, RenColour::black());
    p.addColour("short", &shortColour, &shortFound);
    const std::string errors = parse();
    EXPECT_NEAR(half.alpha(), 0.2f, 1e-6f);
    EXPECT_EQ(bright.r(), 2.0f) << "no clamping";
    EXPECT_FALSE(shortFound);
    EXPECT_TRUE(shortColour.isNearlyEqual(RenColour(0.5f)));
    EXPECT_NE(errors.find("block.txt(5): 4 items expected"), std::string::npos) << errors;
    EXPECT_EQ(p.invalid, std::vector<std::string>{"short"});
}

TEST_F(BlockFixture, DeclinedLinesStoreNothing)
{
    RecordingParser& p = open("b\n{\nwidth 1 2\nheight abc\nunknown 5\n}\n");
    // The 9s are markers: a declined line must leave them as they are, whether it has too many
    // values or one that is not a number.
    float width = 9;
    std::int32_t height = 9;
    bool widthFound = true;
    p.addFloat("width", &width, &widthFound);
    p.addRequiredInt("height", &height);
    const std::string errors = parse();
    EXPECT_EQ(width, 9.0f);
    EXPECT_FALSE(widthFound);
    EXPECT_EQ(height, 9);
    EXPECT_FALSE(p.allRequiredFound());
    EXPECT_EQ(p.invalid, (std::vector<std::string>{"width", "height", "unknown"}));
    EXPECT_NE(errors.find("Float value has wrong number of parameters: width 1 2 "), std::string::npos) << errors;
    EXPECT_NE(errors.find("'abc' is not a valid representation of an integer."), std::string::npos) << errors;
}

TEST_F(BlockFixture, RegistrationRules)
{
    RecordingParser& p = open("b\n{\nspeed 1\nspeed 2\n}\n");
    // "flagged" has no line in the block and is registered with a flag instead of a default, so
    // its 4 must survive.
    float first = 0, second = 0, absent = 0, flagged = 4;
    bool flaggedFound = true;
    p.addFloat("speed", &first, 10.0f);
    p.addFloat("speed", &second, 20.0f);
    p.addFloat("absent", &absent, 30.0f);
    p.addFloat("flagged", &flagged, &flaggedFound);
    parse();
    EXPECT_EQ(first, 2.0f) << "the first registration stays bound; the last value wins";
    EXPECT_EQ(second, 20.0f) << "the second variable still receives its default";
    EXPECT_EQ(absent, 30.0f);
    EXPECT_EQ(flagged, 4.0f);
    EXPECT_FALSE(flaggedFound);
}

TEST_F(BlockFixture, HandlerReadsItsOwnLines)
{
    RecordingParser& p = open("b\n{\nlist colours\nred\ngreen\nend\nsize 3\n}\n");
    NestedHandler handler;
    std::int32_t size = 0;
    // Registered in upper case although the block has "list": custom keywords ignore case too.
    p.addCustom("LIST", &handler);
    p.addRequiredInt("size", &size);
    parse();
    EXPECT_EQ(handler.label, "colours");
    EXPECT_EQ(handler.items, (std::vector<std::string>{"red", "green"}));
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(p.invalid.empty());
}

TEST_F(BlockFixture, MissingClosingBraceEndsAtEndOfFile)
{
    RecordingParser& p = open("b\n{\nsize 3\n");
    std::int32_t size = 0;
    p.addRequiredInt("size", &size);
    const std::string errors = parse();
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(tokeniser_->finished());
    // Only the mention of the brace is checked, not the whole wording.
    EXPECT_NE(errors.find("'}'"), std::string::npos) << errors;

    // A block that ends before its opening brace must also stop at the end of the input instead of
    // looping.
    open("b\n");
    parse();
    EXPECT_TRUE(tokeniser_->finished());
}

TEST_F(BlockFixture, DebugPrint)
{
    RecordingParser& p = open("b\n{\n}\n");
    std::ostringstream out;
    out << static_cast<const UtilityParser&>(p);
    const std::string text = out.str();
    // rfind() with position 0 tests for a prefix. The addresses differ from run to run, so only
    // the fixed text around them is compared.
    EXPECT_EQ(text.rfind("UtilityParser 0x", 0), 0u) << text;
    EXPECT_NE(text.find(" start\npImpl_ 0x"), std::string::npos) << text;
    EXPECT_NE(text.find(" end\n"), std::string::npos) << text;
}
