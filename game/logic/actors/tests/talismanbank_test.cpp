/*
 * Exercises talismans, the bank that holds them and the ingredients that give them spells, on the
 * demo data copied by the fixture. A bank imposes its alignment on its talismans, and a talisman's
 * spell follows from its alignment together with its ingredient. The saving tests write objects to
 * bytes and read them into objects that already hold something else, so leftovers would show.
 * Ownership moves by raw pointer, which is why whatever is taken out of a bank or talisman is
 * deleted by the test.
 */
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/actors/tests/spellbookfixture.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/ingredientdata.hpp"

#include "persistence/pvector.hpp"
#include "persistence/tests/perfixture.hpp"

#include <regex>

using sbtest::SpellBookTest;

namespace
{
// The caller passes the result on to a bank. Without an ingredient name the talisman stays empty.
VLLogTalisman* talismanOf(Alignment alignment, const char* ingredient = nullptr)
{
    auto* pTalisman = new VLLogTalisman(alignment);
    if (ingredient)
        pTalisman->setIngredient(new VLLogIngredient(ingredient));
    return pTalisman;
}

// A bank in the saved form whose talismans are given as pointers, as a damaged file may hold them.
struct SavedBank
{
    // Gives the bank's class name, so that the reader takes these bytes for a bank.
    static const char* perClassName() { return "VLLogTalismanBank"; }
    // The alignment comes first and the talismans after it, the order in which a bank is read.
    friend void perWrite(PerOstream& out, const SavedBank& bank)
    {
        perWriteRaw(out, bank.alignment);
        out << bank.talismans;
    }
    std::int32_t alignment = LAW;
    ctl_pvector<VLLogTalisman> talismans;
};
} // namespace

// Being full is a state the caller has to ask about, not a limit that add enforces: the seventh
// talisman goes in at index 6. The talismans are made with other alignments than the bank's, so
// finding LAW on all seven shows that add changed them.
TEST_F(SpellBookTest, ABankOfSixIsFullAndAddStillAppendsGivingItsAlignment)
{
    VLLogTalismanBank bank(LAW);
    EXPECT_EQ(VLLogTalismanBank::capacity(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FALSE(bank.isFull()) << i;
        bank.add(talismanOf(CHAOS));
    }
    EXPECT_TRUE(bank.isFull());
    VLLogTalisman* pSeventh = talismanOf(NEUTRAL);
    bank.add(pSeventh);
    EXPECT_EQ(bank.size(), 7u);
    EXPECT_TRUE(bank.isFull());
    for (std::size_t i = 0; i < bank.size(); ++i)
        EXPECT_EQ(bank.at(i).alignment(), LAW) << i;

    EXPECT_TRUE(bank.contains(*pSeventh));
    EXPECT_EQ(bank.indexOf(*pSeventh), 6u);
    // Removal hands the talisman back to the caller, hence the delete below. It also brings the
    // size back to 6, and that same 6 is then the index reported for a talisman that is not found.
    VLLogTalisman* pRemoved = bank.removeAt(6);
    EXPECT_EQ(pRemoved, pSeventh);
    EXPECT_EQ(bank.size(), 6u);
    EXPECT_FALSE(bank.contains(*pRemoved));
    EXPECT_EQ(bank.indexOf(*pRemoved), bank.size()) << "a talisman not in the bank";
    delete pRemoved;
}

TEST_F(SpellBookTest, CycleAlignmentGoesRoundAndCarriesTheTalismansAlong)
{
    VLLogTalismanBank bank(LAW);
    bank.add(talismanOf(LAW));
    bank.add(talismanOf(LAW));
    // Starting from LAW, three steps visit the other two alignments and return to LAW.
    const Alignment expected[] = {CHAOS, NEUTRAL, LAW};
    for (const Alignment alignment : expected)
    {
        EXPECT_EQ(bank.cycleAlignment(), alignment);
        EXPECT_EQ(bank.alignment(), alignment);
        for (std::size_t i = 0; i < bank.size(); ++i)
            EXPECT_EQ(bank.at(i).alignment(), alignment) << i;
    }

    VLLogTalismanBank odd(static_cast<Alignment>(7));
    EXPECT_EQ(odd.cycleAlignment(), static_cast<Alignment>(7)) << "a value outside the three stays";
}

TEST_F(SpellBookTest, ATalismanGivesTheSpellOfItsIngredientAtItsAlignment)
{
    VLLogTalisman talisman(LAW);
    EXPECT_TRUE(talisman.isEmpty());
    EXPECT_FALSE(talisman.hasSpell());
    EXPECT_EQ(talisman.spellName(), "");

    talisman.setIngredient(new VLLogIngredient("emberroot"));
    // Holding an ingredient is not enough for a spell: the same emberroot gives none at LAW and
    // firebolt at CHAOS, with only the alignment changed.
    EXPECT_FALSE(talisman.isEmpty());
    EXPECT_FALSE(talisman.hasSpell()) << "emberroot makes no law spell";
    talisman.setAlignment(CHAOS);
    EXPECT_TRUE(talisman.hasSpell());
    EXPECT_EQ(talisman.spellName(), "firebolt");

    // A name the ingredients file lacks has no record and so no spell.
    talisman.setIngredient(new VLLogIngredient("glowworm"));
    EXPECT_EQ(talisman.ingredient()->data(), nullptr);
    EXPECT_FALSE(talisman.hasSpell());
    EXPECT_EQ(talisman.spellName(), "");

    // Taking the ingredient empties the talisman and leaves the caller to delete what it received.
    VLLogIngredient* pTaken = talisman.takeIngredient();
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(pTaken->name(), "glowworm");
    EXPECT_TRUE(talisman.isEmpty());
    delete pTaken;
}

TEST_F(SpellBookTest, AnIngredientLooksItsRecordUpAgainWhenTheDataAreReadAgain)
{
    VLLogIngredient ingredient("toadstool");
    ASSERT_NE(ingredient.data(), nullptr);
    EXPECT_EQ(ingredient.data()->name(), "toadstool");
    // The reload renews the records, so a pointer kept from before must not be used. The
    // ingredient has to give the record the store holds now.
    VLPhysDataParser::instance().reload();
    EXPECT_EQ(ingredient.data(), VLPhysIngredientDataStore::instance().ingredient("toadstool"));
    EXPECT_TRUE(ingredient.data()->hasSpell(LAW)) << "the new record knows its spells";
}

TEST_F(SpellBookTest, IngredientsGoIntoTheFirstEmptyTalismanAndLeaveByName)
{
    VLLogTalismanBank bank(LAW);
    bank.add(talismanOf(LAW, "toadstool"));
    bank.add(talismanOf(LAW));
    bank.add(talismanOf(LAW, "moonpetal"));
    bank.add(talismanOf(LAW));
    EXPECT_TRUE(bank.hasEmptyTalisman());
    // Talismans 1 and 3 are empty, so toadstool goes to 1 and mandrake to 3, after which the bank
    // has no room left.
    EXPECT_TRUE(bank.putIngredient(new VLLogIngredient("toadstool")));
    EXPECT_EQ(bank.at(1).ingredient()->name(), "toadstool");
    EXPECT_TRUE(bank.putIngredient(new VLLogIngredient("mandrake")));
    EXPECT_EQ(bank.at(3).ingredient()->name(), "mandrake");
    EXPECT_FALSE(bank.hasEmptyTalisman());

    // Refused, not written past the last talisman: the caller keeps the ingredient.
    VLLogIngredient spare("frostmoss");
    EXPECT_FALSE(bank.putIngredient(&spare));

    // Removal by name clears every match: toadstool sits in talismans 0 and 1, and both become
    // empty.
    bank.removeIngredient("toadstool");
    EXPECT_TRUE(bank.at(0).isEmpty());
    EXPECT_TRUE(bank.at(1).isEmpty());
    EXPECT_EQ(bank.at(2).ingredient()->name(), "moonpetal");
    EXPECT_EQ(bank.at(3).ingredient()->name(), "mandrake");
    EXPECT_EQ(bank.size(), 4u) << "the talismans stay";
}

TEST_F(SpellBookTest, ATalismanIsSavedAsItsAlignmentAndItsIngredientsName)
{
    VLLogTalisman empty(CHAOS);
    EXPECT_EQ(pertest::hex(pertest::written([&](PerOstream& out) { out << empty; })),
              "00 64 00 00 00 01 00 00 00 07 00 00 00 2a 65 6d 70 74 79 2a");
    VLLogTalisman held(NEUTRAL);
    held.setIngredient(new VLLogIngredient("mandrake"));
    EXPECT_EQ(pertest::hex(pertest::written([&](PerOstream& out) { out << held; })),
              "00 64 00 00 00 02 00 00 00 08 00 00 00 6d 61 6e 64 72 61 6b 65");

    // The target starts with another alignment and an ingredient, so reading the empty talisman
    // must both change the alignment and clear what was held.
    VLLogTalisman read(LAW);
    read.setIngredient(new VLLogIngredient("toadstool"));
    std::string error;
    ASSERT_TRUE(pertest::readInto(pertest::written([&](PerOstream& out) { out << empty; }), read, &error)) << error;
    EXPECT_EQ(read.alignment(), CHAOS);
    EXPECT_TRUE(read.isEmpty());
    ASSERT_TRUE(pertest::readInto(pertest::written([&](PerOstream& out) { out << held; }), read, &error)) << error;
    EXPECT_EQ(read.alignment(), NEUTRAL);
    ASSERT_FALSE(read.isEmpty());
    EXPECT_NE(read.ingredient(), held.ingredient()) << "a fresh ingredient of the name";
    EXPECT_EQ(read.ingredient()->name(), "mandrake");
    EXPECT_NE(read.ingredient()->data(), nullptr);
}

TEST_F(SpellBookTest, ABankSurvivesAWriteAndARead)
{
    VLLogTalismanBank bank(CHAOS);
    bank.add(talismanOf(CHAOS, "emberroot"));
    bank.add(talismanOf(CHAOS));
    const pertest::Bytes bytes = pertest::written([&](PerOstream& out) { out << bank; });

    VLLogTalismanBank read(LAW);
    // This talisman must disappear on reading; if it were kept, the size would be 3 instead of 2.
    read.add(talismanOf(LAW, "toadstool"));
    std::string error;
    ASSERT_TRUE(pertest::readInto(bytes, read, &error)) << error;
    EXPECT_EQ(read.alignment(), CHAOS);
    ASSERT_EQ(read.size(), 2u) << "emptied before the talismans read are appended";
    EXPECT_EQ(read.at(0).spellName(), "firebolt");
    EXPECT_TRUE(read.at(1).isEmpty());
    // Writing the bank again must give the same bytes, which also covers whatever the checks above
    // do not look at.
    EXPECT_EQ(pertest::written([&](PerOstream& out) { out << read; }), bytes);
}

TEST_F(SpellBookTest, ASavedBankThatNamesOneTalismanTwiceOrNoneFailsToRead)
{
    struct Case
    {
        const char* what;
        std::vector<VLLogTalisman*> talismans;
        const char* error;
    };
    // The same object fills both places in the first case, so the saved form refers to one
    // talisman twice.
    VLLogTalisman shared(LAW);
    const Case cases[] = {
        {"one talisman twice", {&shared, &shared}, "given a second owner"},
        {"a null talisman", {&shared, nullptr}, "VLLogTalismanBank: a talisman is missing"},
    };
    for (const Case& c : cases)
    {
        SavedBank saved;
        for (VLLogTalisman* pTalisman : c.talismans)
            saved.talismans.push_back(pTalisman);
        VLLogTalismanBank read(LAW);
        std::string error;
        EXPECT_FALSE(pertest::readInto(pertest::written([&](PerOstream& out) { out << saved; }), read, &error))
            << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // Reading may already have taken the first talisman when the second entry fails. Two
        // entries would mean that the bank holds the shared talisman twice, or a null, and would
        // delete it twice on destruction.
        EXPECT_LE(read.size(), 1u) << c.what << ": the bank owns each talisman once";
    }
}

TEST_F(SpellBookTest, DebugPrintsFrameTheObjectsAddress)
{
    VLLogTalismanBank bank(LAW);
    VLLogTalisman talisman(LAW);
    VLLogIngredient ingredient("toadstool");
    const std::pair<const char*, std::string> prints[] = {
        {"VLLogTalismanBank", (std::ostringstream() << bank).str()},
        {"VLLogTalisman", (std::ostringstream() << talisman).str()},
        {"VLLogIngredient", (std::ostringstream() << ingredient).str()},
    };
    // The whole text has to match, so each print is exactly a start line and an end line, both
    // with the class name and a hexadecimal address.
    for (const auto& [name, text] : prints)
        EXPECT_TRUE(std::regex_match(text, std::regex(std::string(name) + " 0x[0-9a-f]+ start\n" + name +
                                                      " 0x[0-9a-f]+ end\n")))
            << text;
}
