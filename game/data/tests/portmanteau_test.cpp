/*
 * Checks how portmanteau entries are read into a shelf of ingredient names, three talisman banks
 * and three alignment weights. Entries come from the demo's file or from text that
 * readRepository() writes to a file and loads. The helpers turn shelf and banks into plain lists
 * or name counts, so that a whole entry can be compared at once. The tests cover fixed and
 * randomised entries, the defaults of bank lines and weights, files with a faulty entry, and
 * look-ups that ignore case.
 */
#include "game/data/portmanteaudata.hpp"
#include "game/data/portmanteaudatarepository.hpp"
#include "game/data/tests/datafixture.hpp"
#include "testsupport/testfolder.hpp"

#include <cmath>
#include <map>
#include <string>
#include <vector>

using gdtest::DataTest;

namespace
{
// Keeps the stored order, so fixed entries can be compared name by name. For randomised ones use
// allNames().
std::vector<std::string> shelfOf(const VLPhysPortmanteauData& data)
{
    std::vector<std::string> names;
    for (int i = 0; i < data.shelfCount(); ++i)
        names.emplace_back(data.shelfItem(i));
    return names;
}

std::vector<std::string> bankOf(const VLPhysPortmanteauData& data, int bank)
{
    std::vector<std::string> names;
    for (int i = 0; i < data.bankCount(bank); ++i)
        names.emplace_back(data.bankItem(bank, i));
    return names;
}

// Every name of the entry, shelf and banks, counted.
std::map<std::string, int> allNames(const VLPhysPortmanteauData& data)
{
    // The bank a randomised name lands in is not fixed, so tests compare how often each name
    // occurs and not where. A name given twice counts 2.
    std::map<std::string, int> names;
    for (const std::string& name : shelfOf(data))
        ++names[name];
    for (int bank = 0; bank < VLPhysPortmanteauData::nBanks; ++bank)
        for (const std::string& name : bankOf(data, bank))
            ++names[name];
    return names;
}

// An entry with a name list of n names ("i0" ...) in its shelf.
std::string randomisedEntry(int n)
{
    // The names go into the shelf list, and RANDOMIZED has them dealt from there. The left bank
    // asks for 3 empty talismans, to show what becomes of them when the bank fills up.
    std::string text = "Portmanteau pile\n{\nRANDOMIZED\nINGREDIENT_SHELF\n{\n";
    for (int i = 0; i < n; ++i)
        text += "i" + std::to_string(i) + "\n";
    return text + "}\nLEFT_TALISMAN_BANK 3\n{\n}\n}\n";
}

VLPhysPortmanteauDataRepository readRepository(const std::string& text)
{
    return VLPhysPortmanteauDataRepository(gdtest::writeData("portmanteau.dat", text));
}

// Stands before each faulty entry, so its survival shows that what was read earlier is kept.
const char* const goodEntry = "Portmanteau first\n{\nINGREDIENT_SHELF\n{\ntoadstool\n}\n}\n";
} // namespace

TEST_F(DataTest, DemoPortmanteausLoadFromTheGameRoot)
{
    // Must be in place before instance() is first asked for, as the repository loads the demo's
    // file.
    gdtest::InDemoRoot root;
    const VLPhysPortmanteauDataRepository& repository = VLPhysPortmanteauDataRepository::instance();
    EXPECT_EQ(repository.size(), 4u);
    EXPECT_TRUE(repository.contains("multiplayer_ai_wizard"));

    const VLPhysPortmanteauData* pStart = repository.data("start");
    ASSERT_NE(pStart, nullptr);
    EXPECT_EQ(shelfOf(*pStart), (std::vector<std::string>{"toadstool", "mandrake"}));
    EXPECT_EQ(bankOf(*pStart, 0), std::vector<std::string>{"emberroot"});
    EXPECT_EQ(bankOf(*pStart, 1), std::vector<std::string>{});
    EXPECT_EQ(bankOf(*pStart, 2), (std::vector<std::string>{"toadstool", "moonpetal"}));
    EXPECT_EQ(pStart->emptyTalismans(0), 1);
    EXPECT_EQ(pStart->emptyTalismans(2), 0);
    EXPECT_EQ(pStart->bankAlignment(0), CHAOS);
    EXPECT_EQ(pStart->bankAlignment(1), NEUTRAL);
    EXPECT_EQ(pStart->bankAlignment(2), LAW);
    // Equal weights brought to length 1: each is divided by the root of 1 + 1 + 1, giving about
    // 0.577. An entry without weights would have 1.0 here.
    EXPECT_FLOAT_EQ(pStart->alignmentWeight(0), 1.0f / std::sqrt(3.0f));

    const VLPhysPortmanteauData* pWarden = repository.data("WARDEN");
    ASSERT_NE(pWarden, nullptr);
    EXPECT_FLOAT_EQ(pWarden->alignmentWeight(0), 0.6f);
    EXPECT_FLOAT_EQ(pWarden->alignmentWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(pWarden->alignmentWeight(2), 0.8f);
    EXPECT_EQ(pWarden->bankAlignment(0), NEUTRAL);

    // Seven names dealt: every one lands in a bank, none on the shelf.
    const VLPhysPortmanteauData* pRaider = repository.data("raider");
    ASSERT_NE(pRaider, nullptr);
    EXPECT_TRUE(pRaider->isRandomised());
    EXPECT_EQ(pRaider->shelfCount(), 0);
    // How many names each bank gets is left open, so the sum is checked.
    EXPECT_EQ(pRaider->bankCount(0) + pRaider->bankCount(1) + pRaider->bankCount(2), 7);
    EXPECT_EQ(allNames(*pRaider), (std::map<std::string, int>{
                                      {"emberroot", 2}, {"frostmoss", 1}, {"mandrake", 1}, {"ravenfeather", 2},
                                      {"toadstool", 1}}));
}

TEST_F(DataTest, RandomisedEntriesAreDealtIntoBanksOfSix)
{
    // Three banks of six take 18 of the 20 names, and the other two stay on the shelf.
    const VLPhysPortmanteauDataRepository twenty = readRepository(randomisedEntry(20));
    const VLPhysPortmanteauData* pTwenty = twenty.data("pile");
    ASSERT_NE(pTwenty, nullptr);
    for (int bank = 0; bank < VLPhysPortmanteauData::nBanks; ++bank)
    {
        EXPECT_EQ(pTwenty->bankCount(bank), 6) << bank;
        EXPECT_TRUE(pTwenty->isBankFull(bank));
        // The entry asked for 3 empty talismans in the left bank, but a bank with six names has no
        // room for them.
        EXPECT_EQ(pTwenty->emptyTalismans(bank), 0) << bank;
    }
    EXPECT_FALSE(pTwenty->anyBankNotFull());
    EXPECT_EQ(pTwenty->shelfCount(), 2);
    // The counts above add up to 20, so 20 different names mean that none was lost or dealt twice.
    EXPECT_EQ(allNames(*pTwenty).size(), 20u);

    // Fewer names than one bank holds: the shelf is emptied, and at least two banks must have room
    // left, however the names fall.
    const VLPhysPortmanteauDataRepository five = readRepository(randomisedEntry(5));
    const VLPhysPortmanteauData* pFive = five.data("pile");
    ASSERT_NE(pFive, nullptr);
    EXPECT_EQ(pFive->shelfCount(), 0);
    EXPECT_EQ(pFive->bankCount(0) + pFive->bankCount(1) + pFive->bankCount(2), 5);
    EXPECT_TRUE(pFive->anyBankNotFull());
    EXPECT_EQ(allNames(*pFive).size(), 5u);
}

TEST_F(DataTest, BankLinesAndAlignmentWeights)
{
    // The central bank is opened twice, the second time in lower case and without an alignment.
    // Other lines hold a word in place of the number, extra words, and an "alignment" with nothing
    // after it.
    const VLPhysPortmanteauDataRepository repository = readRepository(
        "Portmanteau banks\n{\n"
        "LEFT_TALISMAN_BANK\n{\na\n}\n"
        "CENTRAL_TALISMAN_BANK 2 spare alignment law\n{\nb extra words\n}\n"
        "RIGHT_TALISMAN_BANK x alignment neutral\n{\n}\n"
        "central_talisman_bank 4\n{\nc\n}\n"
        "LEFT_TALISMAN_BANK 1 alignment\n{\n}\n"
        "ALIGNMENT law 3 neutral 0 chaos 4\n"
        "}\n"
        "Portmanteau unweighted\n{\n}\n"
        "Portmanteau zero\n{\nALIGNMENT law 0 neutral 0 chaos 0\n}\n");
    const VLPhysPortmanteauData* pBanks = repository.data("banks");
    ASSERT_NE(pBanks, nullptr);
    EXPECT_EQ(pBanks->emptyTalismans(0), 1);
    EXPECT_EQ(pBanks->bankAlignment(0), CHAOS) << "a line ending in 'alignment' keeps the bank's";
    // The second block adds its name to the first one's, and "extra words" behind b is ignored.
    EXPECT_EQ(bankOf(*pBanks, 1), (std::vector<std::string>{"b", "c"}));
    // The count is replaced and not added: 2, then 4, gives 4. The alignment from the first line
    // stays, as the second names none.
    EXPECT_EQ(pBanks->emptyTalismans(1), 4);
    EXPECT_EQ(pBanks->bankAlignment(1), LAW);
    // The x is no number and counts as 0, yet the alignment behind it is still read.
    EXPECT_EQ(pBanks->emptyTalismans(2), 0);
    EXPECT_EQ(pBanks->bankAlignment(2), NEUTRAL);
    // The weights stand in the order law, neutral, chaos, whatever alignment the banks have. The
    // length of 3, 0, 4 is 5, which gives 0.6, 0 and 0.8.
    EXPECT_FLOAT_EQ(pBanks->alignmentWeight(0), 0.6f);
    EXPECT_FLOAT_EQ(pBanks->alignmentWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(pBanks->alignmentWeight(2), 0.8f);

    // No ALIGNMENT line, or weights that give no direction: 1.0 each, not normalised.
    for (const char* name : {"unweighted", "zero"})
    {
        const VLPhysPortmanteauData* pData = repository.data(name);
        ASSERT_NE(pData, nullptr) << name;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(pData->alignmentWeight(i), 1.0f) << name << " " << i;
    }
}

TEST_F(DataTest, AFaultyEntryEndsTheFile)
{
    const struct
    {
        const char* second;
        const char* why;
    } cases[] = {
        {"Portmanteau first\n{\n}\n", "a repeated name"},
        {"Portmanteau other\n{\nSPARE_BANK\n}\n", "an unknown keyword"},
        {"Portmanteau\n{\n}\n", "no name"},
        {"Portmanteau other\nINGREDIENT_SHELF\n", "no opening brace"},
        {"Portmanteau other\n{\nINGREDIENT_SHELF\ntoadstool\n}\n}\n", "a list without its brace"},
        {"Portmanteau other\n{\nALIGNMENT law 1 neutral 1\n}\n", "a short ALIGNMENT line"},
        {"Spellbook other\n{\n}\n", "a line that opens no entry"},
        {"Portmanteau other\n{\nINGREDIENT_SHELF\n{\ntoadstool\n", "the end inside a list"},
        {"Portmanteau other\n{\n", "the end inside a block"},
    };
    for (const auto& c : cases)
    {
        // The file is a good entry, the faulty one and another good one. A size of 1 shows that
        // the faulty entry leaves nothing behind and that reading does not pick up again after it.
        // In the last two cases the block is still open, so the lines of "last" are read inside
        // it.
        const VLPhysPortmanteauDataRepository repository =
            readRepository(std::string(goodEntry) + c.second + "Portmanteau last\n{\n}\n");
        EXPECT_TRUE(repository.contains("first")) << c.why;
        EXPECT_FALSE(repository.contains("other")) << c.why;
        EXPECT_FALSE(repository.contains("last")) << c.why;
        EXPECT_EQ(repository.size(), 1u) << c.why;
    }
}

TEST_F(DataTest, MissingFilesAndLookUps)
{
    // A file that is not there gives an empty repository, and look-ups in it give null.
    const VLPhysPortmanteauDataRepository missing(SysPathName((testsupport::workDir() / "absent.dat").string()));
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.data("start"), nullptr);

    // Keyword and name are written in mixed case on purpose: both are matched without regard to
    // case.
    const VLPhysPortmanteauDataRepository repository =
        readRepository("// the first line after comments\nPORTMANTEAU Mixed\n{\n}\n");
    EXPECT_TRUE(repository.contains("mixed"));
    EXPECT_TRUE(repository.contains("MIXED"));
    // The whole name must match, not just its beginning.
    EXPECT_FALSE(repository.contains("mixe"));
}
