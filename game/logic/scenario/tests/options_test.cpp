// The game options: the registry section's values read once and checked against the demo's
// "data/Options.dat" (kept, or replaced by the table's default), the table reader's rules, the
// set operations and write-back, and the values the table lacks.

#include "game/logic/scenario/options.hpp"
#include "game/logic/scenario/regkeymanipulator.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace
{
using Id = VLLogOptions::OptionId;

// Gives the tests the demo's option table and string table under data, and helpers that put values
// straight into the current user's "options" section. An options object reads that section once,
// so a test has to store its values before it first asks for or sets an option. Tests that use
// VLLogOptions::instance() also count on a singleton that has not read yet.
class VLLogOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        std::filesystem::create_directories("data");
        std::filesystem::copy_file(testsupport::demoDir() / "data" / "Options.dat", "data/Options.dat",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(testsupport::demoDir() / "data" / "strings.dat", "data/strings.dat",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static void setInteger(const char* name, std::uint32_t value)
    {
        SysRegistry::instance().setIntegerValue("options", name, value, SysRegistry::CURRENT_USER);
    }
    static void setText(const char* name, const char* text)
    {
        SysRegistry::instance().setStringValue("options", name, text, SysRegistry::CURRENT_USER);
    }
    // Whether the section holds the value at all.
    static bool stored(const char* name)
    {
        SysRegistry& registry = SysRegistry::instance();
        SysRegistry::KeyHandle key = 0;
        if (registry.createKey("options", &key, SysRegistry::CURRENT_USER) != SysRegistry::SUCCESS)
            return false;
        char buffer[64];
        std::uint32_t size = sizeof buffer;
        // Only the result code matters; the buffer is not looked at. The value is asked for as
        // BINARY whatever kind it was stored as, so one helper serves numbers and texts.
        const bool found = registry.queryValue(key, name, SysRegistry::BINARY, buffer, &size) == SysRegistry::SUCCESS;
        registry.closeKey(key);
        return found;
    }
    static std::int32_t integer(VLLogOptions& options, int id)
    {
        // A start value that no test expects: if integerValue leaves its argument alone, the
        // comparison fails instead of passing by chance.
        std::int32_t value = -12345;
        options.integerValue(id, value);
        return value;
    }
    static std::string text(VLLogOptions& options, int id)
    {
        string value("unset");
        // The base class is named because VLLogOptions has a stringValue of its own with one
        // argument, which returns a choice number and would hide this form.
        options.VLLogRegKeyManipulator::stringValue(id, value);
        return value.c_str();
    }
    static SysPathName table(const std::string& contents)
    {
        // Every call writes the same file, so an options object must be done with its table before
        // the next call.
        testsupport::writeFile("data/test-options.dat", contents);
        return SysPathName("data/test-options.dat");
    }
};
} // namespace

TEST_F(VLLogOptionsTest, AnEmptySectionTakesEveryDefaultOfTheDemoTableAndAFreshSingletonWritesNothing)
{
    VLLogOptions& options = VLLogOptions::instance();
    EXPECT_EQ(&VLLogOptions::instance(), &options);
    // Nothing has been read yet, so this write must leave the section alone; otherwise values that
    // were never loaded would replace stored ones.
    options.write();
    EXPECT_FALSE(options.readPerformed());
    EXPECT_FALSE(stored("screen width"));

    const std::int32_t integers[][2] = {{Id::SCREEN_WIDTH, 800},        {Id::SCREEN_HEIGHT, 600},
                                        {Id::SCREEN_BRIGHTNESS, 1000},  {Id::SOUND_SPATIALISATION_QUALITY, 2},
                                        {Id::SOUND_SAMPLES_QUALITY, 1}, {Id::SOUND_TRUE_3D, 0},
                                        {Id::MUSIC_VOLUME, 800},        {Id::SOUNDFX_VOLUME, 1000},
                                        {Id::GAME_SPEED, 1000},         {Id::MIN_FOW_UPDATE_INTERVAL, 250},
                                        {Id::MAXIMUM_LIGHTS, 8},        {Id::PARTICLE_EMISSIONS, 2}};
    // The first call in this loop sets off the read of the section, which is why readPerformed is
    // true afterwards though it was false above.
    for (const auto& [id, value] : integers)
        EXPECT_EQ(integer(options, id), value) << "option " << id;
    EXPECT_TRUE(options.readPerformed());
    EXPECT_EQ(text(options, Id::ACTOR_MODEL_SET), "medium");
    EXPECT_EQ(text(options, Id::VISUALFX_MODEL_SET), "high");
    EXPECT_EQ(text(options, Id::OTHER_MODEL_SET), "low");
    // The model sets' file names take the choice number.
    EXPECT_EQ(options.stringValue(Id::ACTOR_MODEL_SET), 1);
    EXPECT_EQ(options.stringValue(Id::VISUALFX_MODEL_SET), 2);
    // A numeric option has a choice number as well: the height 600 is found in the row of choice
    // 1.
    EXPECT_EQ(options.stringValue(Id::SCREEN_HEIGHT), 1);

    // Once read, write puts every value in the section, texts with their terminating zero.
    options.write();
    EXPECT_EQ(SysRegistry::instance().queryIntegerValue("options", "screen width", SysRegistry::CURRENT_USER), 800u);
    EXPECT_EQ(SysRegistry::instance().queryStringValue("options", "visualfx model set", SysRegistry::CURRENT_USER),
              "high");
    EXPECT_TRUE(stored("particle emissions"));
}

TEST_F(VLLogOptionsTest, ValuesReadAreKeptWhenTheTableAllowsThemAndOthersTakeTheDefault)
{
    // Width and height are checked each on its own column: 800 x 480 is no choice, yet both
    // values are.
    setInteger("screen width", 800);
    setInteger("screen height", 480);
    setInteger("brightness (gamma x 1000)", 500);
    setInteger("music volume x 1000", 1000);
    // Comes back as -1, which lies below the range, so the default 1000 is expected. The 4001 and
    // 49 that follow are refused too and give 1000 and 250.
    setInteger("soundfx volume x 1000", static_cast<std::uint32_t>(-1));
    setInteger("game speed (warp x 1000)", 4001);
    setInteger("min fow update interval (ms)", 49);
    setInteger("maximum lights", 8);
    setInteger("sound spatialisation quality", 4);
    // A stored 0 is a real choice here and must not be mistaken for a missing value, which would
    // give the default 2.
    setInteger("particle emissions", 0);
    setText("actor model set", "HIGH");
    setText("visualfx model set", "ultra");

    VLLogOptions& options = VLLogOptions::instance();
    const std::int32_t integers[][2] = {{Id::SCREEN_WIDTH, 800},
                                        {Id::SCREEN_HEIGHT, 480},
                                        {Id::SCREEN_BRIGHTNESS, 500},
                                        {Id::MUSIC_VOLUME, 1000},
                                        {Id::SOUNDFX_VOLUME, 1000},
                                        {Id::GAME_SPEED, 1000},
                                        {Id::MIN_FOW_UPDATE_INTERVAL, 250},
                                        {Id::MAXIMUM_LIGHTS, 8},
                                        {Id::SOUND_SPATIALISATION_QUALITY, 2},
                                        {Id::PARTICLE_EMISSIONS, 0}};
    for (const auto& [id, value] : integers)
        EXPECT_EQ(integer(options, id), value) << "option " << id;
    // A text matches a choice whatever its letters' case and keeps its own.
    EXPECT_EQ(text(options, Id::ACTOR_MODEL_SET), "HIGH");
    EXPECT_EQ(options.stringValue(Id::ACTOR_MODEL_SET), 2);
    EXPECT_EQ(text(options, Id::VISUALFX_MODEL_SET), "high");
    EXPECT_EQ(text(options, Id::OTHER_MODEL_SET), "low");
    // Width 800 is found in choice 1 and height 480 in choice 0, so the two options of the one
    // resolutions block can point at different rows.
    EXPECT_EQ(options.stringValue(Id::SCREEN_WIDTH), 1);
    EXPECT_EQ(options.stringValue(Id::SCREEN_HEIGHT), 0);
}

TEST_F(VLLogOptionsTest, RangeLimitsAreKeptAndOneBeyondBecomesTheDefault)
{
    // Three options of the same block shape, one value each: the minimum, the maximum, beyond.
    setInteger("brightness (gamma x 1000)", 2000);
    setInteger("music volume x 1000", 0);
    setInteger("soundfx volume x 1000", 1001);
    setInteger("game speed (warp x 1000)", 250);
    setInteger("min fow update interval (ms)", 1000);
    setInteger("maximum lights", 9);
    VLLogOptions& options = VLLogOptions::instance();
    EXPECT_EQ(integer(options, Id::SCREEN_BRIGHTNESS), 2000);
    EXPECT_EQ(integer(options, Id::MUSIC_VOLUME), 0);
    // Here the default equals the upper limit, so 1000 alone does not tell a default from a
    // clamped value. The game speed of 4001 in the test before, which becomes 1000, does.
    EXPECT_EQ(integer(options, Id::SOUNDFX_VOLUME), 1000);
    EXPECT_EQ(integer(options, Id::GAME_SPEED), 250);
    EXPECT_EQ(integer(options, Id::MIN_FOW_UPDATE_INTERVAL), 1000);
    EXPECT_EQ(integer(options, Id::MAXIMUM_LIGHTS), 8);
}

TEST_F(VLLogOptionsTest, SettingBeforeAnyReadReadsTheSectionFirstAndWriteKeepsTheNewValue)
{
    setInteger("screen width", 1024);
    setInteger("screen height", 768);
    {
        VLLogOptions options(SysPathName("data/Options.dat"));
        // The set has to read the section before it stores 640. If the read came later, it would
        // put the stored 1024 back over the new value.
        options.setIntegerValue(Id::SCREEN_WIDTH, 640);
        EXPECT_TRUE(options.readPerformed());
        EXPECT_EQ(integer(options, Id::SCREEN_WIDTH), 640);
        EXPECT_EQ(integer(options, Id::SCREEN_HEIGHT), 768);
        // Choice 0 of the resolutions has the height 480. Only the height changes; the width stays
        // at the 640 set above.
        options.setChoice(Id::SCREEN_HEIGHT, 0);
        options.setChoice(Id::OTHER_MODEL_SET, 2);
        // In a range block, choice 0 is the line with minimum, maximum and default. Choosing it
        // takes the first column, so the speed becomes the minimum 250 and not the default 1000.
        options.setChoice(Id::GAME_SPEED, 0);
        // A choice the block lacks changes nothing.
        options.setChoice(Id::ACTOR_MODEL_SET, 7);
        EXPECT_EQ(integer(options, Id::SCREEN_HEIGHT), 480);
        EXPECT_EQ(text(options, Id::OTHER_MODEL_SET), "high");
        EXPECT_EQ(integer(options, Id::GAME_SPEED), 250);
        EXPECT_EQ(text(options, Id::ACTOR_MODEL_SET), "medium");
        options.write();
    }
    // A second object has to read the section afresh, so the values it gives can only have come
    // through the registry.
    VLLogOptions again(SysPathName("data/Options.dat"));
    EXPECT_EQ(integer(again, Id::SCREEN_WIDTH), 640);
    EXPECT_EQ(integer(again, Id::SCREEN_HEIGHT), 480);
    EXPECT_EQ(text(again, Id::OTHER_MODEL_SET), "high");
    EXPECT_EQ(integer(again, Id::GAME_SPEED), 250);
}

TEST_F(VLLogOptionsTest, TheTableReaderKeepsTheBlocksBeforeTheFirstBadLine)
{
    struct Case
    {
        const char* name;
        std::string contents;
        std::vector<int> present;
        std::vector<int> absent;
    };
    // The three numbers are minimum, maximum and default.
    const std::string speed = "Option gamegamespeed\n{\n0 IDS_OPT_GAME_SPEED 250 4000 1000\n}\n";
    // Complete and valid, with a lower-case keyword and extra words after the name, both of which
    // the reader accepts. Placed after a bad line, its absence shows that reading stopped there.
    const std::string lights = "option gamemaximumlights extra words\n{\n0 IDS_OPT_MAXIMUM_LIGHTS 0 8 8\n}\n";
    // The first error ends the whole reading, not just one block: a repeated speed block keeps the
    // first copy but loses the lights block behind it. A block counts only once its closing brace
    // is read, so the last case loses the lights although their line is complete.
    const Case cases[] = {
        {"all good, any case of Option", speed + lights, {Id::GAME_SPEED, Id::MAXIMUM_LIGHTS}, {}},
        {"a second block of a known name", speed + speed + lights, {Id::GAME_SPEED}, {Id::MAXIMUM_LIGHTS}},
        {"a line that is no Option line", speed + "Choice x\n" + lights, {Id::GAME_SPEED}, {Id::MAXIMUM_LIGHTS}},
        {"an Option line without a name", speed + "Option\n" + lights, {Id::GAME_SPEED}, {Id::MAXIMUM_LIGHTS}},
        {"no brace after the Option line",
         "Option gamegamespeed\n0 IDS_OPT_GAME_SPEED 1 2 3\n}\n" + lights,
         {},
         {Id::GAME_SPEED, Id::MAXIMUM_LIGHTS}},
        {"the file ends inside a block",
         speed + "Option gamemaximumlights\n{\n0 IDS_OPT_MAXIMUM_LIGHTS 0 8 8\n",
         {Id::GAME_SPEED},
         {Id::MAXIMUM_LIGHTS}},
    };
    for (const Case& c : cases)
    {
        // The object is const and only its table is examined. A block that was not read gives an
        // empty set of choices rather than an error.
        const VLLogOptions options(table(c.contents));
        for (const int id : c.present)
            EXPECT_EQ(options.choices(id).size(), 1u) << c.name << ": option " << id;
        for (const int id : c.absent)
            EXPECT_TRUE(options.choices(id).empty()) << c.name << ": option " << id;
    }
}

TEST_F(VLLogOptionsTest, ChoiceLinesTakeTheirTextIdsAndTheDefaultIsTheFirstMarkedElseChoiceZero)
{
    // The lines are out of order and repeat numbers on purpose. Of the two usable lines for choice
    // 1, "medium" comes first and wins over "other"; the short line for 0 is passed over, so "low"
    // fills that choice. That leaves 0, 1, 2 and 3.
    const VLLogOptions options(table("Option modelactorset\n{\n"
                                     "2 IDS_OPT_HIGH high\n"
                                     "1 IDS_NOT_DEFINED medium\n"
                                     "0 IDS_OPT_LOW\n"
                                     "0 IDS_OPT_LOW low DEFAULT\n"
                                     "1 IDS_OPT_MEDIUM other\n"
                                     "3 IDS_OPT_HIGH best Default\n"
                                     "}\n"
                                     "Option modelotherset\n{\n1 IDS_OPT_LOW a\n0 IDS_OPT_HIGH b\n}\n"
                                     "Option gameparticleemissions\n{\n1 IDS_OPT_LOW 1\n2 IDS_OPT_HIGH 2\n}\n"));
    const VLLogOptions::Choices& choices = options.choices(Id::ACTOR_MODEL_SET);
    ASSERT_EQ(choices.size(), 4u);
    // In choice-number order; a line of two tokens is skipped, the first line of a number stays.
    EXPECT_EQ(choices.begin()->first, 0);
    EXPECT_EQ(choices.at(0).textId(), 1806);
    // A text name that cannot be resolved gives the id -1, but the choice itself stays usable.
    EXPECT_EQ(choices.at(1).textId(), -1);
    EXPECT_EQ(choices.at(1).values()[0], "medium");
    EXPECT_EQ(choices.at(2).textId(), 1808);
    // Choices 0 and 3 both carry the mark, in different letter case; the one for 0 stands first in
    // the table.
    EXPECT_EQ(options.defaultChoice("modelactorset"), 0);
    EXPECT_EQ(options.defaultChoice("modelotherset"), 0);
    // This block has no choice 0, and the next name has no block, yet both give 0. The number
    // therefore does not prove that the choice exists; entry() does, by returning nullptr when
    // there is none.
    EXPECT_EQ(options.defaultChoice("gameparticleemissions"), 0);
    EXPECT_EQ(options.defaultChoice("nosuchblock"), 0);
    ASSERT_NE(options.entry("modelotherset", 0), nullptr);
    EXPECT_EQ(options.entry("modelotherset", 0)->values()[0], "b");
    EXPECT_EQ(options.entry("modelotherset", 5), nullptr);
    // Block names must match in letter case, unlike the word Option and the text values.
    EXPECT_EQ(options.entry("ModelOtherSet", 0), nullptr);

    std::int32_t choice = -1;
    EXPECT_TRUE(options.findChoice(Id::ACTOR_MODEL_SET, "BEST", choice));
    EXPECT_EQ(choice, 3);
    // The mark at the end of a choice line is not one of its values, so searching for it finds
    // nothing.
    EXPECT_FALSE(options.findChoice(Id::ACTOR_MODEL_SET, "default", choice));
    EXPECT_TRUE(options.findChoiceOfInteger(Id::PARTICLE_EMISSIONS, 2, choice));
    EXPECT_EQ(choice, 2);
    // A resolution row holds the width in column 0 and the height in column 1, and this tells
    // which column an option takes its value from.
    EXPECT_EQ(VLLogOptions::valueColumn(Id::SCREEN_HEIGHT), 1u);
    EXPECT_EQ(VLLogOptions::valueColumn(Id::SCREEN_WIDTH), 0u);
}

TEST_F(VLLogOptionsTest, AnOptionTheTableCannotCheckKeepsItsValueOrZeroWithAWarningNamingTheBlock)
{
    setInteger("game speed (warp x 1000)", 5000);
    setInteger("screen width", 1600);
    setText("other model set", "mine");
    // No game speed block, a range block without its default, resolutions without choice 0 or
    // "default", choices whose line lacks the height column.
    VLLogOptions options(table("Option gamefowupdateinterval\n{\n0 IDS_OPT_FOW_INTERVAL 50 1000\n}\n"
                               "Option screenresolutions\n{\n1 IDS_OPT_800X600 800\n2 IDS_OPT_1024X768 1024\n}\n"
                               "Option modelactorset\n{\n0 IDS_OPT_LOW low default\n}\n"));
    std::ostringstream log;
    BaseUserError& errors = BaseUserError::instance();
    // The count runs on for the whole process, so the test compares with the number before the
    // read.
    const std::uint32_t warnings = errors.warningCount();
    errors.setStream(&log);
    // One query is enough to collect the warnings of all the options, because the first read
    // checks the whole section. The stream is detached right after it, since log is local to this
    // test.
    const std::int32_t speed = integer(options, Id::GAME_SPEED);
    errors.setStream(nullptr);
    EXPECT_EQ(speed, 5000);
    // Nothing is stored for this option and its range line lacks the third number, so no default
    // exists and the value is 0. The speed of 5000 above was stored, and without a block to check
    // it against it is kept.
    EXPECT_EQ(integer(options, Id::MIN_FOW_UPDATE_INTERVAL), 0);
    EXPECT_EQ(integer(options, Id::SCREEN_WIDTH), 1600);
    EXPECT_EQ(integer(options, Id::SCREEN_HEIGHT), 0);
    EXPECT_EQ(integer(options, Id::MAXIMUM_LIGHTS), 0);
    EXPECT_EQ(text(options, Id::OTHER_MODEL_SET), "mine");
    EXPECT_EQ(text(options, Id::VISUALFX_MODEL_SET), "");
    EXPECT_EQ(text(options, Id::ACTOR_MODEL_SET), "low");
    for (const char* block : {"\"gamegamespeed\"", "\"gamefowupdateinterval\"", "\"screenresolutions\"",
                              "\"modelotherset\"", "\"gamemaximumlights\""})
        EXPECT_NE(log.str().find(block), std::string::npos) << block << " in:\n" << log.str();
    EXPECT_EQ(log.str().find("\"modelactorset\""), std::string::npos) << log.str();
    // One warning for each option of the table's fifteen but the actor model set.
    EXPECT_EQ(errors.warningCount(), warnings + 14);

    // Setting a choice the table lacks changes nothing.
    options.setChoice(Id::SCREEN_WIDTH, 0);
    // Choice 1 exists, but its row has only the width, so there is no height to take. For the
    // width, choice 0 is missing altogether.
    options.setChoice(Id::SCREEN_HEIGHT, 1);
    EXPECT_EQ(integer(options, Id::SCREEN_WIDTH), 1600);
    EXPECT_EQ(integer(options, Id::SCREEN_HEIGHT), 0);
}

namespace
{
// A section of two numbers and a text whose hooks record what they see and change one value.
class Settings : public VLLogRegKeyManipulator
{
public:
    explicit Settings(int hive) : VLLogRegKeyManipulator("test settings", hive)
    {
        addIntegerOption(1);
        addStringOption(2);
        addIntegerOption(3);
        // Ids 3 and 2 are already registered as the other kind. The first registration stands, so
        // 3 stays a number and 2 a text, as the printed maps below show.
        addStringOption(3);
        addIntegerOption(2);
    }
    std::string seen;

protected:
    string valueName(int id) const override { return id == 1 ? "one" : id == 2 ? "two" : "three"; }
    // The value comes by reference, so what the hook changes is what the object keeps. For id 3,
    // missing from the registry, 0 becomes 1.
    void afterReadInteger(int id, std::int32_t& value, bool found) override
    {
        seen += "int " + std::to_string(id) + (found ? " found " : " missing ") + std::to_string(value) + "\n";
        if (id == 3)
            value += 1;
    }
    void afterReadString(int id, string& text, bool found) override
    {
        seen += "text " + std::to_string(id) + (found ? " found " : " missing ") + text.c_str() + "\n";
    }
    void beforeWriteInteger(int id, std::int32_t& value) override
    {
        seen += "write int " + std::to_string(id) + "\n";
        // Doubling makes the hook's effect visible in the registry: whatever is stored must be
        // twice the value held before the write.
        value *= 2;
    }
    void beforeWriteString(int id, string&) override { seen += "write text " + std::to_string(id) + "\n"; }
};
} // namespace

TEST(VLLogRegKeyManipulatorTest, ValuesAreReadOnceThroughTheHooksConvertedAsAtoiAndWrittenBackWhole)
{
    SysRegistry& registry = SysRegistry::instance();
    registry.setIntegerValue("test settings", "one", 7, SysRegistry::LOCAL_MACHINE);
    registry.setStringValue("test settings", "two", "  -42 apples", SysRegistry::LOCAL_MACHINE);

    Settings settings(SysRegistry::LOCAL_MACHINE);
    std::int32_t number = 99;
    // Id 5 is not registered, so number keeps its 99, but the call still sets off the read. The
    // hooks run for the numbers first and then for the texts, each group in id order.
    settings.integerValue(5, number);
    EXPECT_EQ(number, 99);
    EXPECT_EQ(settings.seen, "int 1 found 7\nint 3 missing 0\ntext 2 found   -42 apples\n");
    // Id 2 is a text, converted on request: leading blanks are skipped and the conversion stops at
    // the first character that is no digit, so "  -42 apples" gives -42.
    settings.integerValue(2, number);
    EXPECT_EQ(number, -42);
    settings.integerValue(3, number);
    EXPECT_EQ(number, 1);
    string text("unchanged");
    // The conversion works the other way as well, from the number 7 to "7". The unregistered id 4
    // then leaves the text as it was.
    settings.stringValue(1, text);
    EXPECT_EQ(text, "7");
    settings.stringValue(4, text);
    EXPECT_EQ(text, "7");

    // A set converts to the kind of the option: "12abc" is kept as the number 12, and -5 as the
    // text "-5". Id 9 is unknown and gets no entry, which the print confirms.
    settings.setStringValue(1, "12abc");
    settings.setIntegerValue(2, -5);
    settings.setIntegerValue(9, 1);
    settings.integerValue(1, number);
    EXPECT_EQ(number, 12);
    settings.stringValue(2, text);
    EXPECT_EQ(text, "-5");

    std::ostringstream print;
    print << settings;
    EXPECT_EQ(print.str(), "VLLogRegKeyManipulator:\nread performed 1\nkeyName test settings\n"
                           "Integer map:\n1 12\n3 1\nString map:\n2 -5\n");

    // Drops the notes of the read, so that only the write hooks are compared.
    settings.seen.clear();
    settings.write();
    EXPECT_EQ(settings.seen, "write int 1\nwrite int 3\nwrite text 2\n");
    // 12 doubled by the hook gives 24. "three" was not in the registry before; it is written all
    // the same, as (0 + 1) * 2 = 2.
    EXPECT_EQ(registry.queryIntegerValue("test settings", "one", SysRegistry::LOCAL_MACHINE), 24u);
    EXPECT_EQ(registry.queryIntegerValue("test settings", "three", SysRegistry::LOCAL_MACHINE), 2u);
    EXPECT_EQ(registry.queryStringValue("test settings", "two", SysRegistry::LOCAL_MACHINE), "-5");
    // The other hive was never touched.
    EXPECT_EQ(registry.queryIntegerValue("test settings", "one", SysRegistry::CURRENT_USER), 0u);
}
