/*
 * Checks the parser of the game's parameter data, chiefly its general block, with the demo files
 * and with short texts written to a file. Reading answers nothing on success and the number of the
 * failing line otherwise. Part of the result lands in the parser's own general data, the rest in
 * shared objects: the saving throws, the font colours, the network options and the attribute
 * masks. Attributes have to be loaded before a block that names them.
 */
#include "game/data/dataparserimpl.hpp"
#include "game/data/key.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/tests/datafixture.hpp"
#include "gui/fontmanager.hpp"
#include "navigation/shapetable.hpp"
#include "network/network.hpp"
#include "utility/attributemaskset.hpp"
#include "world/manager.hpp"

#include <cmath>

using gdtest::DataTest;
using gdtest::readParmData;
using gdtest::writeData;

namespace
{
// The general block of the text, or the failing line.
std::optional<int> readGeneral(VLPhysDataParserImpl& parser, const std::string& body)
{
    return readParmData(parser, writeData("parm.dat", "general\n{\n" + body + "}\n"));
}

// A new parser for each text, so no case sees general data left by another. Shared tables are not
// reset here.
bool fails(const std::string& body)
{
    VLPhysDataParserImpl parser;
    return readGeneral(parser, body).has_value();
}
} // namespace

TEST_F(DataTest, DemoGeneralBlockLoadsWithItsNestedBlocks)
{
    gdtest::InDemoRoot root;
    VLPhysDataParserImpl parser;
    // Must come before the parameter data: its death_falling block names attributes, and a name
    // the set does not know makes the block fail.
    parser.loadAttributes();
    ASSERT_EQ(readParmData(parser, SysPathName("data/parmdata.dat")), std::nullopt);
    const VLPhysGeneralData& data = parser.generalData();
    EXPECT_FLOAT_EQ(data.placeOfPowerActivationDistance(), 9.0f);
    EXPECT_FLOAT_EQ(data.placeOfPowerAttractionDistance(), 36.0f);
    EXPECT_FLOAT_EQ(data.potentialSpellCostChangePercentage(), 0.25f);
    EXPECT_DOUBLE_EQ(data.armyDeathDelay(), 3.0);
    EXPECT_DOUBLE_EQ(data.armyDeathDelayVariation(), 1.5);
    EXPECT_EQ(data.healthBarTexture(), "healthbar.tga");
    ASSERT_EQ(data.nWizardNames(), 2u);
    EXPECT_EQ(data.wizardName(1).name(), "wizard_chaos");
    ASSERT_EQ(data.fonts().size(), 5u);
    ASSERT_EQ(data.persistedModels().size(), 1u);
    EXPECT_DOUBLE_EQ(data.raceColour(2).hue, 240.0);
    const UtlAttributeMaskSet& attributes = W4dManager::instance().attributeMaskSet();
    EXPECT_EQ(data.deathFallingIgnoreAttributes(), attributes.mask("fly") | attributes.mask("hidden"));
    // Without this the comparison above would also hold if both sides were 0.
    EXPECT_NE(data.deathFallingIgnoreAttributes(), 0u);
    EXPECT_EQ(data.fogOfWarCellSize(), 16);
    // Colour channels are given up to 255 and kept as fractions, so 64 becomes about 0.251.
    EXPECT_FLOAT_EQ(data.exploredColour().r(), 64.0f / 255.0f);
    EXPECT_EQ(data.defaultMagicItemsType(), 2) << "in character";
    EXPECT_EQ(data.livesSetting().minimum, 1);
    EXPECT_EQ(data.livesSetting().maximum, 5);
    EXPECT_EQ(data.livesSetting().defaultValue, 3);
    EXPECT_EQ(data.manaSpritesSetting().maximum, 10);
    EXPECT_EQ(data.statisticRule(3)->stepSize, 20);
    // Compares addresses: the rule by index is the very object the named getter returns, not a
    // copy. An index without a rule gives null, so callers have to check.
    EXPECT_EQ(data.statisticRule(4), &data.controlLimitStat());
    EXPECT_EQ(data.statisticRule(6), nullptr);
    EXPECT_FLOAT_EQ(data.manaRingsWorthOfSpritesOnReentry(), 0.5f);
    // These two values are not kept in the general data; reading the block passes them on to
    // shared objects.
    EXPECT_EQ(VLPhysSavingThrowTable::instance().value(vlPhysKey("fire")), 20);
    EXPECT_EQ(NetNetwork::instance().connectionOptions().second, "2302");

    // The race scanner colours name the races' text colours; race 1 is hue 0 at saturation 0.6, a
    // light red that reads on dark bands.
    GuiFontManager& fonts = GuiFontManager::instance();
    for (const char* name : {"nr", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"})
        EXPECT_TRUE(fonts.hasColour(name)) << name;
    EXPECT_FLOAT_EQ(fonts.colour("r1").r(), 1.0f);
    // At full brightness the weaker channels of a pure hue are 1 - saturation, here 1 - 0.6 = 0.4.
    EXPECT_FLOAT_EQ(fonts.colour("r1").g(), 0.4f);
    EXPECT_FLOAT_EQ(fonts.colour("r1").b(), 0.4f);
    EXPECT_FLOAT_EQ(fonts.colour("nr").r(), 0.5f);
}

TEST_F(DataTest, ASecondScannerBlockKeepsTheFirstMarkupColour)
{
    VLPhysDataParserImpl parser;
    ASSERT_EQ(readGeneral(parser, "race_scanner_colours\n{\nrace_1 0 1 1\nn_races 0 1 1\n}\n"
                                  "race_scanner_colours\n{\nrace_1 120 1 1\n}\n"
                                  "ally_scanner_colours\n{\nrace_2 120 1 1\n}\n"),
              std::nullopt);
    // Hue 120 is green and hue 0 is red. The general data takes the later block's green, while the
    // markup colour "r1" stays at the first block's red. Ally colours name no markup colour, so
    // "r2" is not there.
    EXPECT_FLOAT_EQ(parser.generalData().raceScannerColour(1).g(), 1.0f);
    EXPECT_FLOAT_EQ(GuiFontManager::instance().colour("r1").r(), 1.0f);
    EXPECT_FLOAT_EQ(GuiFontManager::instance().colour("r1").g(), 0.0f);
    EXPECT_FALSE(GuiFontManager::instance().hasColour("r2"));
}

TEST_F(DataTest, GeneralBlockRefusesWhatItsRulesForbid)
{
    // Neighbouring cases mark the borders: 100 percent passes, 101 and -1 do not. Not every odd
    // value is an error, though: unreadable fog sizes and a re-entry amount of "lots" are let
    // through, whereas an unknown keyword in the general, skirmish or statistics block is refused.
    const struct
    {
        const char* body;
        bool error;
    } cases[] = {
        {"potential_spell_cost_change_percentage 100\n", false},
        {"potential_spell_cost_change_percentage 101\n", true},
        {"potential_spell_cost_change_percentage -1\n", true},
        {"spell_cost_rounding_system bias_away_from_average\n", false},
        {"spell_cost_rounding_system sometimes\n", true},
        {"army_death_on_wizard_death_delay 3 2\n", true},
        {"army_death_on_wizard_death_delay 3\n", false},
        {"colours\n{\nn_races 1 1 1\n}\n", true},
        {"colours\n{\nrace_1 1 1\n}\n", true},
        {"wizard names\n{\nwizard_law models/w.lod\n}\n", true},
        {"wizard\n", false},
        {"wizard others\n", true},
        {"fonts\n}\n", true},
        {"persisted\n{\ntextures a.lst\n}\n", true},
        {"line_of_sight\n{\nsight 3\n}\n", true},
        {"death_falling\n{\nignore_attributes wings\n}\n", true},
        {"fog_of_war\n{\nsize_in_cells x y\nnonsense\n}\n", false},
        {"tooltip_delay 1 2\n", true},
        {"unknown_setting 1\n", true},
        {"skirmish\n{\ndefault_magic_items_type random\n}\n", true},
        {"skirmish\n{\nlives 1 5\n}\n", true},
        {"skirmish\n{\nmana_rings_worth_of_sprites_on_reentry lots\n}\n", false},
        {"skirmish\n{\nnew_option 1\n}\n", true},
        {"character_stat\n{\nmana 100 20 300 50\n}\n", true},
        {"character_stat\n{\nstrength 1 2 3 4 5\n}\n", true},
        {"saving_throws\n{\nfire 20 30\n}\n", true},
        {"tcpip_connection_options\n{\nport\n}\n", true},
    };
    // Only asks whether some line was refused, not which one.
    for (const auto& c : cases)
        EXPECT_EQ(fails(c.body), c.error) << c.body;
}

TEST_F(DataTest, GeneralValuesAsTheBlockGivesThem)
{
    VLPhysDataParserImpl parser;
    ASSERT_EQ(readGeneral(parser, "persisted\n{\nmodels a.lst deferred\nmodels b.lst later\nmodels c.lst\n}\n"
                                  "army_death_on_wizard_death_delay 5\n"
                                  "v_mail_catalogue_file sounds/none.dat\n"
                                  "no_of_free_talismans_increments_in_a_configurable_skirmish 0x10\n"
                                  "skirmish\n{\nmana_rings_worth_of_sprites_on_reentry lots\n}\n"),
              std::nullopt);
    const VLPhysGeneralData& data = parser.generalData();
    // Only the word "deferred" sets a model list apart. "later" is not refused but counts like no
    // word at all, which leaves two persisted lists.
    EXPECT_EQ(data.deferredModels().size(), 1u);
    EXPECT_EQ(data.persistedModels().size(), 2u);
    EXPECT_DOUBLE_EQ(data.armyDeathDelay(), 5.0);
    // The single number 5 sets the delay and leaves the variation at its default.
    EXPECT_DOUBLE_EQ(data.armyDeathDelayVariation(), 1.5);
    EXPECT_FALSE(data.vMailCatalogueFile().has_value());
    // Numbers may be written in hexadecimal: 0x10 is 16.
    EXPECT_EQ(data.freeTalismanIncrements(), 16);
    EXPECT_FLOAT_EQ(data.manaRingsWorthOfSpritesOnReentry(), 1.0f);
    EXPECT_DOUBLE_EQ(data.tooltipDuration(), 1.0);
    // The skirmish block was read but gave no lives, so the limits stay at zero.
    EXPECT_EQ(data.livesSetting().maximum, 0);
}

TEST_F(DataTest, BlockEndsAndOpenings)
{
    VLPhysDataParserImpl parser;
    // A closing line before the opening one is an error; a block cut off by the end is read.
    EXPECT_EQ(readParmData(parser, writeData("a.dat", "general\n}\n")), 2);
    // The text ends with both the fonts and the general block open. What came before the end
    // counts: the delay and the one font.
    EXPECT_EQ(readParmData(parser, writeData("b.dat", "general\n{\ntooltip_delay 2\nfonts\n{\nf.fnt\n")), std::nullopt);
    EXPECT_DOUBLE_EQ(parser.generalData().tooltipDelay(), 2.0);
    EXPECT_EQ(parser.generalData().fonts().size(), 1u);
}

TEST_F(DataTest, SavingThrowsReplaceEarlierBasesAndRollWithModifiers)
{
    VLPhysSavingThrowTable& table = VLPhysSavingThrowTable::instance();
    // Setting a name twice replaces the base, so 60 is left and not 90.
    table.set("firebolt", 30);
    table.set("firebolt", 60);
    EXPECT_EQ(table.value(vlPhysKey("firebolt")), 60);
    // The limits are tried many times because a roll is random. 60 + 40 = 100 must succeed each
    // time and 60 - 60 = 0 must fail each time. A name without a base fails even with a modifier
    // of 100, so the modifier alone is not enough.
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_TRUE(table.roll(vlPhysKey("firebolt"), 40));
        EXPECT_FALSE(table.roll(vlPhysKey("firebolt"), -60));
        EXPECT_FALSE(table.roll(vlPhysKey("unknown"), 100));
    }
    EXPECT_EQ(table.value(vlPhysKey("unknown")), 0);

    VLPhysDataParserImpl parser;
    ASSERT_EQ(readGeneral(parser, "saving_throws\n{\nfire 20\nfear x\n"), std::nullopt);
    // Reading a saving_throws block drops the earlier entries, so firebolt falls from 60 to 0.
    // "fear x" has no readable number and also gives 0, the same answer as for an unknown name.
    EXPECT_EQ(table.value(vlPhysKey("firebolt")), 0);
    EXPECT_EQ(table.value(vlPhysKey("fire")), 20);
    EXPECT_EQ(table.value(vlPhysKey("fear")), 0);
}

TEST_F(DataTest, TcpipBlockSetsThePortOnly)
{
    NetNetwork& network = NetNetwork::instance();
    // Known values first, so that a host changed by the block would show.
    network.setConnectionOptions({"localhost", "1"});
    VLPhysDataParserImpl parser;
    ASSERT_EQ(readGeneral(parser, "tcpip_connection_options\n{\nport 2302\nanything 2400\n}\n"), std::nullopt);
    EXPECT_EQ(network.connectionOptions().first, "localhost");
    // The word before the number is not looked at: "anything 2400" replaces the 2302 of the line
    // before.
    EXPECT_EQ(network.connectionOptions().second, "2400");
}

TEST_F(DataTest, AttributesListFeedsTheWorldManagerAndAMissingOneKeepsTheSet)
{
    VLPhysDataParserImpl parser;
    parser.loadAttributes(writeData("attributes.lst", "attributes\n{\nwings 3\n}\n"));
    // The number in the list is a bit position counted from 1, so 3 gives 1 << 2 = 4.
    EXPECT_EQ(W4dManager::instance().attributeMaskSet().mask("wings"), 4u);
    parser.loadAttributes(SysPathName("missing.lst"));
    EXPECT_EQ(W4dManager::instance().attributeMaskSet().mask("wings"), 4u);
    // The same block is refused in the table of rules above, where "wings" has not been loaded.
    ASSERT_EQ(readGeneral(parser, "death_falling\n{\nignore_attributes wings\n}\n"), std::nullopt);
    EXPECT_EQ(parser.generalData().deathFallingIgnoreAttributes(), 4u);
}

TEST_F(DataTest, PlaceOfPowerShapesLoadWithTheParameterData)
{
    gdtest::InDemoRoot root;
    VLPhysDataParserImpl parser;
    EXPECT_TRUE(parser.popShapes().shapes().empty());
    ASSERT_TRUE(parser.loadPopShapes());
    EXPECT_TRUE(parser.popShapes().contains("knoll"));
    const std::size_t demoShapes = parser.popShapes().shapes().size();
    EXPECT_GE(demoShapes, 3u);

    // Broken copies: the shapes before the fault stay, the load answers false.
    const struct
    {
        const char* text;
        std::size_t shapes;
        const char* message;
    } cases[] = {
        {"sphere_slice a\n{\nheight 1\nradius 3\n}\nsphere_slice b\n{\nheight 2\nradius 1\n}\n", 1,
         "Radius greater than height required"},
        {"sphere_slice a\n{\nheight 0\nradius 3\n}\n", 0, "Height greater than zero required"},
        {"hill a\n{\nheight 1\nradius 3\n}\n", 0, "Unrecognised keyword: hill"},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(parser.loadPopShapes(writeData("pop.dat", c.text))) << c.text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.text;
        EXPECT_EQ(parser.popShapes().shapes().size(), c.shapes) << c.text;
    }
    // Unlike a missing attributes list, which keeps the earlier set, a missing shapes file leaves
    // no shapes and answers false.
    EXPECT_FALSE(parser.loadPopShapes(SysPathName("missing.dat")));
    EXPECT_TRUE(parser.popShapes().shapes().empty());
}
