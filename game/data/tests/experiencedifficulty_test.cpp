/*
 * Checks two readers of data files, one for experience values and one for difficulty factors,
 * against the demo files and small texts written on the spot. Both start from built-in defaults
 * and change only what the text gives, so each test states what must have changed and what must
 * have stayed. A missing file leaves the defaults in place. The factor tables are compared cell by
 * cell through a shared helper.
 */
#include "game/data/difficultymodifiers.hpp"
#include "game/data/experiencedata.hpp"
#include "game/data/tests/datafixture.hpp"
#include "testsupport/testfolder.hpp"

using gdtest::DataTest;

namespace
{
using Table = VLPhysDifficultyModifiers::Table;

// Every factor of the table is 1.0 but the cells listed as {row, level, factor}.
struct Cell
{
    // Row 0 holds the "friend" factor of a file and row 1 the "enemy" factor.
    int row;
    int level;
    double factor;
};

// Walks the whole table and not just the listed cells, so a factor stored in the wrong row or
// level fails as well. An empty list therefore means that the entire table is 1.0.
void expectTable(const Table& table, std::initializer_list<Cell> cells, const char* name)
{
    for (int row = 0; row < 2; ++row)
        for (int level = 0; level < N_DIFFICULTY_LEVELS; ++level)
        {
            double expected = 1.0;
            for (const Cell& cell : cells)
                if (cell.row == row && cell.level == level)
                    expected = cell.factor;
            EXPECT_DOUBLE_EQ(table[row][level], expected) << name << "[" << row << "][" << level << "]";
        }
}

// Leaves out maxMana, which the callers check on its own because their text may change it.
void expectAllOne(const VLPhysDifficultyModifiers& modifiers)
{
    expectTable(modifiers.manaIncrement(), {}, "manaIncrement");
    expectTable(modifiers.manaDecrement(), {}, "manaDecrement");
    expectTable(modifiers.creatureCount(), {}, "creatureCount");
    expectTable(modifiers.heal(), {}, "heal");
}

const char* const onlyMaxMana = "max_mana\n"
                                "{\n"
                                "adept\n"
                                "{\n"
                                "friend 0.5\n"
                                "enemy 1.5\n"
                                "}\n"
                                "}\n";
} // namespace

TEST_F(DataTest, DemoExperienceLoadsFromTheGameRoot)
{
    // Has to stand before the shared data is asked for, since the demo files are found from the
    // game root.
    gdtest::InDemoRoot root;
    const VLPhysExperienceData& data = VLPhysExperienceData::instance();
    EXPECT_EQ(data.epsRequiredForChief(), 120);
    EXPECT_EQ(data.epsRequiredForLord(), 300);
    EXPECT_EQ(data.standardKillBonus(), 40);
}

TEST_F(DataTest, ExperienceKeepsWhatABlockLeavesOut)
{
    // The third text has two blocks: the second replaces the bonus 5 by 7 and adds the lord's 20,
    // while the chief's 10 from the first survives. In the last one letter case does not matter, a
    // keyword without a number keeps the default 200, and an unknown keyword is passed over.
    const struct
    {
        const char* text;
        std::int32_t chief, lord, bonus;
    } cases[] = {
        {"", 100, 200, 50},
        {"experience\n{\nepsrequiredforlord 300\n}\n", 100, 300, 50},
        {"experience\n{\nepsrequiredforchief 10\nstandardkillbonus 5\n}\n"
         "other\n"
         "experience\n{\nstandardkillbonus 7\nepsrequiredforlord 20\n}\n",
         10, 20, 7},
        {"EXPERIENCE\n{\nEpsRequiredForChief 1\nepsrequiredforlord\nunknown 3\n}\n", 1, 200, 50},
    };
    for (const auto& c : cases)
    {
        // Keeps messages about the faulty texts out of the test output; what they say is not
        // checked.
        testing::internal::CaptureStderr();
        const VLPhysExperienceDataImpl data(gdtest::writeData("experience.dat", c.text));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(data.epsRequiredForChief(), c.chief) << c.text;
        EXPECT_EQ(data.epsRequiredForLord(), c.lord) << c.text;
        EXPECT_EQ(data.standardKillBonus(), c.bonus) << c.text;
    }
    const VLPhysExperienceDataImpl missing(SysPathName((testsupport::workDir() / "absent.dat").string()));
    EXPECT_EQ(missing.epsRequiredForLord(), 200);
}

TEST_F(DataTest, ExperienceReloadReadsOverTheCurrentValues)
{
    const SysPathName path = gdtest::writeData("experience.dat", "experience\n{\nepsrequiredforchief 10\n"
                                                                 "epsrequiredforlord 20\n}\n");
    VLPhysExperienceDataImpl data(path);
    gdtest::writeData("experience.dat", "experience\n{\nepsrequiredforlord 25\n}\n");
    // Reads the rewritten file by the path given at construction. Values are not set back first:
    // the chief's 10 is absent from the new text and stays, instead of returning to 100.
    data.reload();
    EXPECT_EQ(data.epsRequiredForChief(), 10);
    EXPECT_EQ(data.epsRequiredForLord(), 25);
    EXPECT_EQ(data.standardKillBonus(), 50);
}

TEST_F(DataTest, DemoDifficultyModifiersLoadFromTheGameRoot)
{
    gdtest::InDemoRoot root;
    const VLPhysDifficultyModifiers& modifiers = VLPhysDifficultyModifiers::instance();
    // Cells not listed must be 1.0, so this also states that the demo file leaves both initiate
    // factors of this table unchanged.
    expectTable(modifiers.maxMana(),
                {{0, DIFFICULTY_APPRENTICE, 1.25}, {1, DIFFICULTY_APPRENTICE, 0.75}, {1, DIFFICULTY_ADEPT, 1.2},
                 {1, DIFFICULTY_WIZARD, 1.5}},
                "maxMana");
    expectTable(modifiers.creatureCount(), {{1, DIFFICULTY_APPRENTICE, 0.75}, {1, DIFFICULTY_WIZARD, 1.5}},
                "creatureCount");
    EXPECT_DOUBLE_EQ(modifiers.manaIncrement()[0][DIFFICULTY_INITIATE], 1.1);
}

TEST_F(DataTest, OnlyTheCellsAFileGivesChange)
{
    const VLPhysDifficultyModifiers modifiers(gdtest::writeData("difficulty.dat", onlyMaxMana));
    expectTable(modifiers.maxMana(), {{0, DIFFICULTY_ADEPT, 0.5}, {1, DIFFICULTY_ADEPT, 1.5}}, "maxMana");
    expectAllOne(modifiers);

    // A level block with one side only: the friend cell of the same level must stay at 1.0.
    const VLPhysDifficultyModifiers enemyOnly(gdtest::writeData("difficulty.dat", "heal\n{\nwizard\n{\nenemy 2\n}\n}\n"));
    expectTable(enemyOnly.heal(), {{1, DIFFICULTY_WIZARD, 2.0}}, "heal");

    const VLPhysDifficultyModifiers missing(SysPathName((testsupport::workDir() / "absent.dat").string()));
    expectAllOne(missing);
    expectTable(missing.maxMana(), {}, "maxMana");
}

TEST_F(DataTest, AnUnknownTableWordHasItsBlockPassedOver)
{
    // Its level blocks are read to their ends and stored nowhere; the next table reads as usual.
    const VLPhysDifficultyModifiers modifiers(gdtest::writeData("difficulty.dat",
                                                                "max_manna\n"
                                                                "{\n"
                                                                "adept\n"
                                                                "{\n"
                                                                "friend 9\n"
                                                                "enemy 9\n"
                                                                "}\n"
                                                                "wizard\n"
                                                                "{\n"
                                                                "friend 9\n"
                                                                "}\n"
                                                                "}\n" +
                                                                    std::string(onlyMaxMana)));
    // The 9s must turn up in no table. The skipped block holds two level blocks, so the reader has
    // to pair the inner braces correctly to be back in step when the real max_mana begins; its 0.5
    // and 1.5 prove that it is.
    expectTable(modifiers.maxMana(), {{0, DIFFICULTY_ADEPT, 0.5}, {1, DIFFICULTY_ADEPT, 1.5}}, "maxMana");
    expectAllOne(modifiers);
}
