/*
 * These tests pin down how string ids are read from #define lines and looked up by name, together
 * with the lenient number readings applied to single words. Small files written on the spot show
 * which lines define an id, which definition wins and where reading stops. The demo data then ties
 * the two ends together: the shared table supplies the ids, and the string table must hold a text
 * for each of them.
 */
#include "game/data/textvalues.hpp"
#include "game/data/stringidtable.hpp"
#include "game/data/tests/datafixture.hpp"
#include "gui/stringtable.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <fstream>
#include <sstream>
#include <string>

using gdtest::DataTest;

TEST(VLPhysNumbersTest, LeadingNumbersOfATokenAsTheCConversionsReadThem)
{
    // Each text is read by both conversions, so a row also shows where they part: "1.5e2" is 1 as
    // an integer, which stops at the dot, but 150 as a real. Beyond 32 bits the integer takes the
    // nearest limit while the real keeps its value. The lowest integer is written as -2147483647 -
    // 1 because 2147483648 does not fit an int literal.
    const struct
    {
        const char* text;
        std::int32_t integer;
        double real;
    } cases[] = {
        {"12", 12, 12.0},           {"7x", 7, 7.0},          {"x7", 0, 0.0},        {"-4", -4, -4.0},
        {"+3", 3, 3.0},             {"", 0, 0.0},            {"-", 0, 0.0},         {"0.75", 0, 0.75},
        {".5", 0, 0.5},             {"-.25x", 0, -0.25},     {"1.5e2", 1, 150.0},   {"2e", 2, 2.0},
        {"3.", 3, 3.0},             {"1e+1z", 1, 10.0},      {"0x10", 0, 0.0},      {"inf", 0, 0.0},
        {"99999999999", 2147483647, 99999999999.0},           {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(vlPhysLeadingInt(c.text), c.integer) << "'" << c.text << "'";
        EXPECT_DOUBLE_EQ(vlPhysLeadingDouble(c.text), c.real) << "'" << c.text << "'";
    }
}

TEST_F(DataTest, DemoStringIdsLoadFromTheGameRoot)
{
    gdtest::InDemoRoot root;
    VLPhysStringIdTable& table = VLPhysStringIdTable::instance();
    EXPECT_TRUE(table.contains("ids_spell_description_none"));
    EXPECT_EQ(table.id("ids_spell_description_none"), 1010);
    EXPECT_EQ(table.id("IDS_WIZARD_LAW"), 1100);
    // Compares addresses: a second call must hand out the same table, not another one with equal
    // contents.
    EXPECT_EQ(&VLPhysStringIdTable::instance(), &table);
    EXPECT_GE(table.size(), 30u);
}

TEST_F(DataTest, TheDemoStringTableHoldsATextForEveryDemoStringId)
{
    gdtest::InDemoRoot root;
    const VLPhysStringIdTable& ids = VLPhysStringIdTable::instance();
    const GuiStringTable texts(SysPathName("vl2strings.dll"));
    ASSERT_TRUE(texts.loaded());
    std::ifstream file("data/strings.dat");
    std::string word, name;
    std::size_t checked = 0;
    // Scans the file word by word, independently of the table's own reading, so that the table is
    // checked against the raw text.
    while (file >> word)
    {
        // The name is taken from the stream only after a #define, and names the table does not
        // hold are passed over.
        if (word != "#define" || !(file >> name) || !ids.contains(name))
            continue;
        const std::int32_t id = ids.id(name);
        EXPECT_FALSE(texts.string(static_cast<std::uint32_t>(id)).empty()) << name << " " << id;
        ++checked;
    }
    // Equal counts prove that no id of the table escaped the loop. This relies on the demo file
    // defining each name once, since a repeated name would be counted twice here but held once in
    // the table.
    EXPECT_EQ(checked, ids.size());
}

TEST_F(DataTest, FirstDefinitionOfANameWinsWhateverItsCase)
{
    // The two lines differ only in case, so they name one id: the first value, 12, stays and the
    // size is 1.
    const VLPhysStringIdTable table(gdtest::writeData("strings.dat", "#define IDS_QUIT 12\n"
                                                                     "#define ids_quit 13\n"));
    for (const char* name : {"IDS_QUIT", "ids_quit", "Ids_Quit"})
    {
        EXPECT_TRUE(table.contains(name)) << name;
        EXPECT_EQ(table.id(name), 12) << name;
    }
    EXPECT_EQ(table.size(), 1u);
}

TEST_F(DataTest, OnlyThreeItemDefinitionsOfIdsNamesDefine)
{
    // A defining line has exactly three items: the keyword in either case, a name with something
    // after IDS_, and a value. A trailing comment does not count as an item, and an opening brace
    // on a line of its own does not disturb what follows.
    const VLPhysStringIdTable table(gdtest::writeData("strings.dat", "#define IDS_ 1\n"
                                                                     "#define QUIT 2\n"
                                                                     "#define IDS_TWO\n"
                                                                     "#define IDS_FOUR 4 4\n"
                                                                     "define IDS_WORD 5\n"
                                                                     "#DEFINE IDS_CAPS 6\n"
                                                                     "#define IDS_SEVEN 7x\n"
                                                                     "#define IDS_ZERO x7\n"
                                                                     "#define IDS_MINUS -4\n"
                                                                     "{\n"
                                                                     "#define IDS_AFTER_BRACE 8 // comment\n"));
    for (const char* name : {"IDS_", "QUIT", "IDS_TWO", "IDS_FOUR", "IDS_WORD"})
        EXPECT_FALSE(table.contains(name)) << name;
    EXPECT_EQ(table.id("IDS_CAPS"), 6);
    EXPECT_EQ(table.id("IDS_SEVEN"), 7);
    // The value x7 has no leading digits and reads as 0, yet the name is defined; contains() is
    // what tells that apart from a name that is absent.
    EXPECT_TRUE(table.contains("IDS_ZERO"));
    EXPECT_EQ(table.id("IDS_ZERO"), 0);
    EXPECT_EQ(table.id("IDS_MINUS"), -4);
    EXPECT_EQ(table.id("IDS_AFTER_BRACE"), 8);
    // The file defines QUIT but never IDS_QUIT, so this lookup takes the path for unknown names.
    EXPECT_EQ(table.id("IDS_QUIT"), VLPhysStringIdTable::undefinedId);
}

TEST_F(DataTest, AClosingBraceEndsTheStringsFile)
{
    // The closing brace ends the reading whether or not an opening one came before it.
    for (const char* opening : {"", "{\n"})
    {
        const VLPhysStringIdTable table(gdtest::writeData("strings.dat", std::string(opening) +
                                                                             "#define IDS_BEFORE 1\n"
                                                                             "}\n"
                                                                             "#define IDS_AFTER 2\n"));
        EXPECT_TRUE(table.contains("IDS_BEFORE")) << "opening '" << opening << "'";
        EXPECT_FALSE(table.contains("IDS_AFTER")) << "opening '" << opening << "'";
    }
}

TEST_F(DataTest, AMissingOrEmptyStringsFileDefinesNothing)
{
    // Constructing a table from a path without a file must not fail; it gives the same empty table
    // as a file without text.
    const VLPhysStringIdTable missing(SysPathName((testsupport::workDir() / "absent.dat").string()));
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_FALSE(missing.contains("IDS_SPELL_DESCRIPTION_NONE"));
    const VLPhysStringIdTable empty(gdtest::writeData("empty.dat", ""));
    EXPECT_EQ(empty.size(), 0u);
    std::ostringstream out;
    out << empty;
    EXPECT_NE(out.str().find("VLPhysStringIdTableImpl "), std::string::npos) << out.str();
}
