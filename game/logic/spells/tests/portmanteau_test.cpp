/*
 * Checks how a portmanteau divides its total among law, chaos and neutral, what spells cost under
 * that split, how its three banks and its shelf fill up, and how it is saved and read. Particular
 * splits are made by writing a SavedPortmanteau from Contents and reading it with withSplit(), so
 * the split and price tests lean on the read as well. One test ties that hand-written form to the
 * real one byte for byte. The rounding systems run in child processes, since the cost values are
 * read once a run.
 */
#include "game/logic/spells/portmanteau.hpp"

#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/actors/tests/spellbookfixture.hpp"

#include "game/data/portmanteaudata.hpp"
#include "game/data/portmanteaudatarepository.hpp"
#include "game/data/spelldatastore.hpp"

#include "persistence/pvector.hpp"
#include "persistence/tests/perfixture.hpp"
#include "testsupport/child.hpp"

#include <cmath>
#include <limits>
#include <regex>

using PortmanteauTest = sbtest::SpellBookTest;
using sbtest::spellOf;

namespace
{
// The saved form of a portmanteau with every field given, as a damaged or hand-made file may
// hold it. The pricing is the first member, as in the portmanteau: an object's first member shares
// its id.
struct SavedPortmanteau
{
    // The same class name as the real portmanteau, so that the reader takes these bytes for one.
    static const char* perClassName() { return "VLLogPortmanteau"; }
    // The order of these writes is the saved format and differs from the order of the members:
    // pricing is declared first but written last. A change to what the portmanteau writes has to
    // be repeated here.
    friend void perWrite(PerOstream& out, const SavedPortmanteau& saved)
    {
        out << saved.total << saved.law << saved.chaos << saved.neutral;
        out << saved.presetIndex;
        out << saved.pShelf;
        out << saved.banks;
        out << saved.pricing;
    }

    UtlProperty<bool> pricing{false};
    float total = 90.0f;
    float law = 30.0f;
    float chaos = 30.0f;
    float neutral = 30.0f;
    std::int32_t presetIndex = 0;
    // Shelf and banks are only pointed to; whoever fills this in must keep them alive until the
    // bytes are written.
    const VLLogIngredientShelf* pShelf = nullptr;
    ctl_pvector<VLLogTalismanBank> banks;
};

// Empty banks CHAOS, NEUTRAL and LAW and an empty shelf around the given split.
class Contents
{
public:
    // The addresses of shelf and banks may be taken here although both are declared after saved,
    // because all members are built before this body runs.
    Contents(float total, float law, float chaos, float neutral, bool pricing)
    {
        saved.total = total;
        saved.law = law;
        saved.chaos = chaos;
        saved.neutral = neutral;
        saved.pricing = pricing;
        saved.pShelf = &shelf;
        for (VLLogTalismanBank& bank : banks)
            saved.banks.push_back(&bank);
    }
    // A copy would carry pointers to the shelf and banks of the object it was copied from, so
    // copying is ruled out.
    Contents(const Contents&) = delete;
    Contents& operator=(const Contents&) = delete;

    // Writes the state at the time of the call, so a test can damage the public saved member first
    // and ask for the bytes then.
    pertest::Bytes bytes() const
    {
        return pertest::written([this](PerOstream& out) { out << saved; });
    }

    SavedPortmanteau saved;

private:
    VLLogIngredientShelf shelf;
    VLLogTalismanBank banks[3] = {VLLogTalismanBank(CHAOS), VLLogTalismanBank(NEUTRAL), VLLogTalismanBank(LAW)};
};

// A portmanteau read from a saved form of that split.
std::unique_ptr<VLLogPortmanteau> withSplit(float total, float law, float chaos, float neutral, bool pricing = false)
{
    // The object starts in the state meant for reading. The Contents is a temporary that is gone
    // after the read; the result does not depend on it, as the read builds a shelf and banks of
    // its own from the bytes.
    auto pPortmanteau = std::make_unique<VLLogPortmanteau>(PerConstructor{});
    std::string error;
    // A failed read is reported but does not stop the test, and the portmanteau is returned either
    // way.
    EXPECT_TRUE(pertest::readInto(Contents(total, law, chaos, neutral, pricing).bytes(), *pPortmanteau, &error))
        << error;
    return pPortmanteau;
}

// The text names the case, since a failure inside this helper would otherwise point to the same
// lines for every caller.
void expectSplit(const VLLogPortmanteau& portmanteau, float law, float chaos, float neutral, const std::string& what)
{
    EXPECT_FLOAT_EQ(portmanteau.lawAmount(), law) << what;
    EXPECT_FLOAT_EQ(portmanteau.chaosAmount(), chaos) << what;
    EXPECT_FLOAT_EQ(portmanteau.neutralAmount(), neutral) << what;
}

// Gives one entry for each talisman in bank order, with "-" where there is no spell, so positions
// can be compared and not just the names.
std::vector<std::string> spellNames(const VLLogTalismanBank& bank)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < bank.size(); ++i)
        names.emplace_back(bank.at(i).hasSpell() ? bank.at(i).spellName().c_str() : "-");
    return names;
}

// In a child process (the general data's cost values are read once a run): with P = 0.5 and the
// rounding system named, costs 7 at the factors 0.5 and 1.5 give the expected values.
void expectCostsUnder(const char* rounding, std::int32_t atHalf, std::int32_t atOneAndAHalf)
{
    // In the parent this only starts the same test again, by suite and test name, in a child
    // process, and takes over its verdict. The child takes the other path and does the real work.
    if (!testsupport::inTestChild())
    {
        const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
        EXPECT_TRUE(testsupport::passesInChild(std::string(test.test_suite_name()) + "." + test.name()));
        return;
    }
    // Each pair is a text to find in the demo data and its replacement. It has to happen before
    // the first cost is worked out, because later changes would not be read.
    sbtest::useDemoData({{"potential_spell_cost_change_percentage 25", "potential_spell_cost_change_percentage 50"},
                         {"spell_cost_rounding_system round_to_nearest",
                          std::string("spell_cost_rounding_system ") + rounding}});
    // With the whole total on law, its share is 1 and that of chaos 0, the two ends of the range:
    // 1 - 0.5 and 1 + 0.5. A base cost of 7 then gives 3.5 and 10.5, both exact halves, where the
    // rounding systems part.
    const auto pLawOnly = withSplit(900.0f, 900.0f, 0.0f, 0.0f, true);
    EXPECT_EQ(pLawOnly->alignmentCostFactor(LAW), 0.5f);
    EXPECT_EQ(pLawOnly->alignmentCostFactor(CHAOS), 1.5f);
    EXPECT_EQ(pLawOnly->spellCost(*spellOf("law", 7)), atHalf) << rounding << ": 3.5";
    EXPECT_EQ(pLawOnly->spellCost(*spellOf("chaos", 7)), atOneAndAHalf) << rounding << ": 10.5";
    // Products that are whole already, 5 and 15, must come through unchanged.
    if (std::string_view(rounding) == "round_to_nearest")
    {
        EXPECT_EQ(pLawOnly->spellCost(*spellOf("law", 10)), 5);
        EXPECT_EQ(pLawOnly->spellCost(*spellOf("chaos", 10)), 15);
    }
}
} // namespace

TEST_F(PortmanteauTest, ANewPortmanteauSplitsTheDefaultTotalInThreeOverEmptyBanks)
{
    const VLLogPortmanteau portmanteau;
    EXPECT_EQ(portmanteau.total(), 900.0f);
    expectSplit(portmanteau, 300.0f, 300.0f, 300.0f, "new");
    EXPECT_EQ(portmanteau.lawShare(), 1.0f / 3.0f);
    // The order of the banks by index: 0 is the left one, 1 the centre, 2 the right. The other
    // tests rely on it.
    const Alignment alignments[] = {CHAOS, NEUTRAL, LAW};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(portmanteau.talismanBank(i).alignment(), alignments[i]) << i;
        EXPECT_EQ(portmanteau.talismanBank(i).size(), 0u) << i;
    }
    EXPECT_TRUE(portmanteau.hasFreeIngredientSlot());
    EXPECT_FALSE(portmanteau.alignmentPricing());
    EXPECT_EQ(portmanteau.splitPresetIndex(), 0);

    std::ostringstream split;
    portmanteau.writeAlignmentSplit(split);
    EXPECT_EQ(split.str(), "Law: 33.3333%, Chaos: 33.3333%, Neutral: 33.3333%\n");
    // The print holds the object's address, which changes from run to run, so it is matched by a
    // pattern. Nothing may stand between the start and the end line.
    const std::string print = (std::ostringstream() << portmanteau).str();
    EXPECT_TRUE(
        std::regex_match(print, std::regex("VLLogPortmanteau 0x[0-9a-f]+ start\nVLLogPortmanteau 0x[0-9a-f]+ end\n")))
        << print;
}

TEST_F(PortmanteauTest, TheStartContentsFillTheShelfTheBanksAndTheSplit)
{
    const VLPhysPortmanteauData* pStart = VLPhysPortmanteauDataRepository::instance().data("start");
    ASSERT_NE(pStart, nullptr);
    const VLLogPortmanteau portmanteau(*pStart, 1, 2, 3, 4);
    expectSplit(portmanteau, 300.0f, 300.0f, 300.0f, "start");

    const VLLogTalismanBank& left = portmanteau.talismanBank(0);
    EXPECT_EQ(left.alignment(), CHAOS);
    // One named ingredient and one further, empty talisman make two. Emberroot is what gives the
    // firebolt in the list of names below; the empty talisman shows as "-".
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left.at(0).ingredient()->name(), "emberroot");
    EXPECT_TRUE(left.at(1).isEmpty());
    const VLLogTalismanBank& centre = portmanteau.talismanBank(1);
    EXPECT_EQ(centre.alignment(), NEUTRAL);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_TRUE(centre.at(0).isEmpty());
    const VLLogTalismanBank& right = portmanteau.talismanBank(2);
    EXPECT_EQ(right.alignment(), LAW);
    EXPECT_EQ(spellNames(left), (std::vector<std::string>{"firebolt", "-"}));
    EXPECT_EQ(spellNames(right), (std::vector<std::string>{"summon_goblin", "heal"}));
    for (std::size_t bank = 0; bank < 3; ++bank)
        for (std::size_t i = 0; i < portmanteau.talismanBank(bank).size(); ++i)
            EXPECT_EQ(portmanteau.talismanBank(bank).at(i).alignment(), portmanteau.talismanBank(bank).alignment());

    const VLLogIngredientShelf& shelf = portmanteau.ingredientShelf();
    EXPECT_EQ(shelf.slot(0)->name(), "toadstool");
    EXPECT_EQ(shelf.slot(1)->name(), "mandrake");
    // The shelf has 18 slots, and those behind the two named ingredients must be empty.
    for (std::size_t i = 2; i < 18; ++i)
        EXPECT_TRUE(shelf.isSlotEmpty(i)) << i;
}

TEST_F(PortmanteauTest, ContentsBeyondTheShelfOrABankLeaveTheShelfEmptyAndFillOnlyWhatFits)
{
    std::string shelf;
    // 19 names are one more than the shelf holds. The whole list is then dropped; the first 18 are
    // not kept.
    for (int i = 0; i < 19; ++i)
        shelf += "mandrake\n";
    // The number after a bank's name counts further empty talismans on top of the names listed.
    // Left asks for 5 + 3 = 8 and is cut to 6, the centre for 1 - 2 = -1 and gets none, not even
    // its named one, and right for 1 + 2 = 3.
    testsupport::writeFile("big.dat", "Portmanteau big\n{\nINGREDIENT_SHELF\n{\n" + shelf +
                                          "}\nLEFT_TALISMAN_BANK 3 alignment law\n{\ntoadstool\nmandrake\nmoonpetal\n"
                                          "emberroot\nfrostmoss\n}\nCENTRAL_TALISMAN_BANK -2 alignment neutral\n{\n"
                                          "frostmoss\n}\nRIGHT_TALISMAN_BANK 2 alignment chaos\n{\nemberroot\n}\n"
                                          "ALIGNMENT law 1 neutral 0 chaos 1\n}\n");
    // A repository of its own for this file, so the shared one keeps the demo data.
    const VLPhysPortmanteauDataRepository repository(SysPathName("big.dat"));
    ASSERT_NE(repository.data("big"), nullptr);
    const VLLogPortmanteau portmanteau(*repository.data("big"));

    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_TRUE(portmanteau.ingredientShelf().isSlotEmpty(i)) << "19 names leave the shelf empty: " << i;
    const VLLogTalismanBank& left = portmanteau.talismanBank(0);
    ASSERT_EQ(left.size(), 6u) << "5 names and 3 further talismans, as many as fit";
    EXPECT_EQ(left.at(4).ingredient()->name(), "frostmoss");
    EXPECT_TRUE(left.at(5).isEmpty());
    EXPECT_EQ(portmanteau.talismanBank(1).size(), 0u) << "1 name and -2 further talismans make none";
    EXPECT_EQ(portmanteau.talismanBank(2).size(), 3u);
    // The weights 1, 0 and 1 are shares of the default total of 900, hence 450 for law and for
    // chaos.
    expectSplit(portmanteau, 450.0f, 450.0f, 0.0f, "law and chaos alike");
}

TEST_F(PortmanteauTest, ShiftingTheSplitTakesHalfFromEachOtherOrWhatTheyHold)
{
    struct Case
    {
        const char* what;
        float total, law, chaos, neutral;
        Alignment toward;
        float amount;
        float law2, chaos2, neutral2;
    };
    // Half the amount is asked of each of the other two, and neither may go below zero. In the
    // first case law gains 12 and the others lose 6 each. In the second 20 is asked, but the
    // others hold only 4 and 6, so law gains 10 and stops at 90.
    const Case cases[] = {
        {"even split", 90, 30, 30, 30, LAW, 12, 42, 24, 24},
        {"the smaller other below its half", 90, 80, 4, 6, LAW, 20, 90, 0, 0},
        {"equal others below their halves: neutral is the smaller", 60, 50, 5, 5, LAW, 20, 60, 0, 0},
        {"toward chaos, law and neutral give", 90, 10, 70, 10, CHAOS, 30, 0, 90, 0},
        {"toward neutral, law and chaos give", 90, 30, 30, 30, NEUTRAL, 12, 24, 24, 42},
        {"any other value moves neutral", 90, 30, 30, 30, static_cast<Alignment>(5), 12, 24, 24, 42},
    };
    for (const Case& c : cases)
    {
        const auto pPortmanteau = withSplit(c.total, c.law, c.chaos, c.neutral);
        pPortmanteau->shiftSplit(c.toward, c.amount);
        expectSplit(*pPortmanteau, c.law2, c.chaos2, c.neutral2, c.what);
        // Whatever is shifted, the three amounts must still add up to the total, also when less
        // could be taken than was asked.
        EXPECT_FLOAT_EQ(pPortmanteau->lawAmount() + pPortmanteau->chaosAmount() + pPortmanteau->neutralAmount(),
                        c.total)
            << c.what;
    }

    // The saved amounts are all zero but the total is 90, so the thirds that follow can only come
    // from the total and the weights. Three zero weights have no sum to divide by and leave the
    // split as it is.
    const auto pEven = withSplit(90, 0, 0, 0);
    pEven->setAlignmentSplit(1, 1, 1);
    expectSplit(*pEven, 30, 30, 30, "a third each of 90");
    pEven->setAlignmentSplit(0, 0, 0);
    expectSplit(*pEven, 30, 30, 30, "three zero weights change nothing");
}

TEST_F(PortmanteauTest, CostsFollowThePricingTheShareAndNearestRounding)
{
    const std::unique_ptr<VLPhysSpellData> pLaw10 = spellOf("law", 10);
    const std::unique_ptr<VLPhysSpellData> pChaos10 = spellOf("chaos", 10);

    const VLLogPortmanteau plain;
    EXPECT_EQ(plain.spellCost(*pLaw10), 10) << "pricing off";
    EXPECT_EQ(plain.spellCost(*spellOf("law", 0)), 1) << "at least 1";
    EXPECT_EQ(plain.spellCost(*spellOf("chaos", -4)), 1);

    // The demo's potential change is 25%.
    const auto pLawOnly = withSplit(900, 900, 0, 0, true);
    EXPECT_TRUE(pLawOnly->alignmentPricing());
    // At 25% the factor runs from 0.75 for an alignment that holds everything to 1.25 for one that
    // holds nothing, with 1 at exactly a third.
    EXPECT_EQ(pLawOnly->alignmentCostFactor(LAW), 0.75f);
    EXPECT_EQ(pLawOnly->alignmentCostFactor(CHAOS), 1.25f);
    EXPECT_EQ(pLawOnly->alignmentCostFactor(static_cast<Alignment>(9)), 1.25f) << "the neutral share";
    // 10 x 0.75 = 7.5 becomes 7 and 10 x 1.25 = 12.5 becomes 12, so halves go down on either side
    // of the base; 15 x 1.25 = 18.75 is nearer to 19.
    EXPECT_EQ(pLawOnly->spellCost(*pLaw10), 7) << "7.5: an exact half rounds down";
    EXPECT_EQ(pLawOnly->spellCost(*pChaos10), 12) << "12.5";
    EXPECT_EQ(pLawOnly->spellCost(*spellOf("chaos", 15)), 19) << "18.75";
    // A free spell gives 0 at any factor and is raised to the minimum of 1, with pricing on as
    // well as off.
    EXPECT_EQ(pLawOnly->spellCost(*spellOf("law", 0)), 1);

    const auto pThirds = withSplit(900, 300, 300, 300, true);
    EXPECT_EQ(pThirds->alignmentCostFactor(LAW), 1.0f) << "a third exactly costs the base";
    EXPECT_EQ(pThirds->spellCost(*pChaos10), 10);

    // With no total every share is taken as 0 instead of being divided out, so law costs the most
    // it can: 12.5, rounded to 12.
    const auto pEmpty = withSplit(0, 0, 0, 0, true);
    EXPECT_EQ(pEmpty->lawShare(), 0.0f) << "no total, no share";
    EXPECT_EQ(pEmpty->spellCost(*pLaw10), 12);
}

TEST_F(PortmanteauTest, HalvesRoundDownToNearest)
{
    // Both halves go down: 3.5 to 3 and 10.5 to 10.
    expectCostsUnder("round_to_nearest", 3, 10);
}

TEST_F(PortmanteauTest, HalvesRoundAwayFromTheBaseWithBias)
{
    // The direction depends on the side of the base cost of 7: 3.5 lies below and goes down to 3,
    // 10.5 lies above and goes up to 11.
    expectCostsUnder("bias_away_from_average", 3, 11);
}

TEST_F(PortmanteauTest, HalvesRoundUpUnderRoundUp)
{
    // Both halves go up, so the discount shrinks as the surcharge grows: 3.5 becomes 4 and 10.5
    // becomes 11.
    expectCostsUnder("round_up", 4, 11);
}

TEST_F(PortmanteauTest, PayingForASpellMovesTheSplitByItsCost)
{
    VLLogPortmanteau portmanteau;
    const VLPhysSpellData* pHeal = VLPhysSpellDataStore::instance().spellData("heal");
    ASSERT_NE(pHeal, nullptr);
    // The split moves toward the spell's own alignment by its cost, half from each of the others:
    // heal brings law from 300 to 310 and takes 5 from chaos and neutral.
    portmanteau.chargeSpell(*pHeal);
    expectSplit(portmanteau, 310, 295, 295, "heal costs 10");
    // Starts from the result of the first charge: chaos goes from 295 to 310, law from 310 to
    // 302.5 and neutral from 295 to 287.5.
    portmanteau.chargeSpell(*VLPhysSpellDataStore::instance().spellData("firebolt"));
    expectSplit(portmanteau, 302.5f, 310, 287.5f, "firebolt costs 15");
}

TEST_F(PortmanteauTest, EightPresetCyclesFromNewEndOnLawAlone)
{
    VLLogPortmanteau portmanteau;
    // A new portmanteau stands at preset 0, the even split, and a cycle steps forward before it
    // applies. The first row is therefore preset 1, the seventh comes round to 0, and the eighth
    // repeats the first.
    const float expected[][3] = {{900, 0, 0},   {0, 900, 0},   {0, 0, 900},   {450, 225, 225},
                                 {225, 450, 225}, {225, 225, 450}, {300, 300, 300}, {900, 0, 0}};
    for (int i = 0; i < 8; ++i)
    {
        portmanteau.cycleAlignmentSplit();
        expectSplit(portmanteau, expected[i][0], expected[i][1], expected[i][2], "cycle " + std::to_string(i + 1));
        EXPECT_EQ(portmanteau.splitPresetIndex(), (i + 1) % 7);
    }
}

TEST_F(PortmanteauTest, ATalismanGoesToABankOfItsAlignmentFirstAndIsDeletedWhenAllAreFull)
{
    VLLogPortmanteau portmanteau;
    // The alignments are reversed from those of a new portmanteau, so the results follow the
    // alignment a bank has now and not its position.
    portmanteau.talismanBank(0).setAlignment(LAW);
    portmanteau.talismanBank(1).setAlignment(NEUTRAL);
    portmanteau.talismanBank(2).setAlignment(CHAOS);
    // Six talismans fill the centre, the only neutral bank, and force the next neutral one
    // elsewhere.
    for (int i = 0; i < 6; ++i)
        portmanteau.talismanBank(1).add(new VLLogTalisman(NEUTRAL));
    auto* pTalisman = new VLLogTalisman(NEUTRAL);
    EXPECT_TRUE(portmanteau.addTalisman(NEUTRAL, pTalisman));
    EXPECT_TRUE(portmanteau.talismanBank(0).contains(*pTalisman)) << "the centre is full: left is next";
    // The talisman takes on the alignment of the bank it lands in, not the one it was made with.
    EXPECT_EQ(pTalisman->alignment(), LAW);

    int added = 0;
    // The call that ends the loop hands over a talisman as well and keeps no pointer to it, so a
    // refused one is for addTalisman() to dispose of. The left bank already held one, which leaves
    // 6 + 5 = 11 places.
    while (portmanteau.addTalisman(CHAOS, new VLLogTalisman(CHAOS)))
        ++added;
    EXPECT_EQ(added, 11) << "6 to the right, then 5 to the left";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(portmanteau.talismanBank(i).isFull()) << i;

    struct Case
    {
        Alignment banks[3];
        Alignment talisman;
        std::size_t first, second;
    };
    // In the second case the centre does not match, so law goes right first and then left. In the
    // last two no bank matches and left comes before right, whatever the centre holds.
    const Case cases[] = {
        {{LAW, LAW, LAW}, LAW, 1, 2},       // of its alignment: centre, right, left
        {{LAW, CHAOS, LAW}, LAW, 2, 0},
        {{CHAOS, CHAOS, CHAOS}, LAW, 0, 2}, // the others: left, right, centre
        {{CHAOS, NEUTRAL, CHAOS}, LAW, 0, 2},
    };
    for (const Case& c : cases)
    {
        VLLogPortmanteau fresh;
        for (std::size_t i = 0; i < 3; ++i)
            fresh.talismanBank(i).setAlignment(c.banks[i]);
        auto* pFirst = new VLLogTalisman(c.talisman);
        ASSERT_TRUE(fresh.addTalisman(c.talisman, pFirst));
        EXPECT_TRUE(fresh.talismanBank(c.first).contains(*pFirst)) << c.first;
        // Five more join the first talisman and fill its bank to six, so the second one has to
        // show where the order leads next.
        for (int i = 0; i < 5; ++i)
            fresh.talismanBank(c.first).add(new VLLogTalisman(c.talisman));
        auto* pSecond = new VLLogTalisman(c.talisman);
        ASSERT_TRUE(fresh.addTalisman(c.talisman, pSecond));
        EXPECT_TRUE(fresh.talismanBank(c.second).contains(*pSecond)) << c.second;
    }
}

TEST_F(PortmanteauTest, RemovingAnIngredientEmptiesTheShelfAndTheTalismansOfThatName)
{
    VLLogPortmanteau portmanteau(*VLPhysPortmanteauDataRepository::instance().data("start"));
    // Toadstool lies in shelf slot 0 and in the right bank's first talisman. Both become empty in
    // place: mandrake stays in slot 1, and the bank keeps its two talismans.
    portmanteau.removeIngredient("toadstool");
    EXPECT_TRUE(portmanteau.ingredientShelf().isSlotEmpty(0));
    EXPECT_EQ(portmanteau.ingredientShelf().slot(1)->name(), "mandrake");
    const VLLogTalismanBank& right = portmanteau.talismanBank(2);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_TRUE(right.at(0).isEmpty());
    EXPECT_EQ(right.at(1).ingredient()->name(), "moonpetal");

    // Mandrake still takes one of the 18 slots, so exactly 17 go in.
    for (int i = 0; i < 17; ++i)
        EXPECT_TRUE(portmanteau.putOnShelf(new VLLogIngredient("frostmoss"))) << i;
    EXPECT_FALSE(portmanteau.hasFreeIngredientSlot());
    // A local object on purpose: when the shelf refuses an ingredient, it remains the caller's.
    VLLogIngredient kept("frostmoss");
    EXPECT_FALSE(portmanteau.putOnShelf(&kept)) << "a full shelf refuses";
}

TEST_F(PortmanteauTest, APortmanteauSurvivesAWriteAndAReadWithItsPricing)
{
    VLLogPortmanteau portmanteau(*VLPhysPortmanteauDataRepository::instance().data("start"));
    portmanteau.cycleAlignmentSplit();
    portmanteau.cycleAlignmentSplit();
    // Two cycles put all 900 on chaos. Of the 30 wanted for neutral, law has nothing to give, so
    // chaos makes up the whole amount and drops to 870. The preset index stays at 2, as a shift
    // does not touch it.
    portmanteau.shiftSplit(NEUTRAL, 30);
    const pertest::Bytes bytes = pertest::written([&](PerOstream& out) { out << portmanteau; });

    VLLogPortmanteau read(PerConstructor{});
    std::string error;
    ASSERT_TRUE(pertest::readInto(bytes, read, &error)) << error;
    EXPECT_EQ(read.total(), 900.0f);
    expectSplit(read, 0, 870, 30, "read");
    EXPECT_EQ(read.splitPresetIndex(), 2);
    EXPECT_EQ(spellNames(read.talismanBank(0)), (std::vector<std::string>{"firebolt", "-"}));
    EXPECT_EQ(read.talismanBank(1).size(), 1u);
    EXPECT_EQ(spellNames(read.talismanBank(2)), (std::vector<std::string>{"summon_goblin", "heal"}));
    EXPECT_EQ(read.ingredientShelf().slot(1)->name(), "mandrake");
    EXPECT_FALSE(read.alignmentPricing());
    // Writing the copy must give the same bytes, which also catches a field that is read wrongly
    // but has no check above.
    EXPECT_EQ(pertest::written([&](PerOstream& out) { out << read; }), bytes);

    // The field order of the saved form, and pricing kept as it was saved.
    const VLLogPortmanteau fresh;
    Contents contents(900, 300, 300, 300, false);
    // This keeps SavedPortmanteau honest: if the real saved form gains, loses or moves a field,
    // the bytes differ here first.
    EXPECT_EQ(contents.bytes(), pertest::written([&](PerOstream& out) { out << fresh; }));
    const auto pPriced = withSplit(900, 300, 300, 300, true);
    // The same object is read into a second time, so pricing must also replace a value from an
    // earlier read.
    ASSERT_TRUE(pertest::readInto(pertest::written([&](PerOstream& out) { out << *pPriced; }), read, &error)) << error;
    EXPECT_TRUE(read.alignmentPricing());
}

TEST_F(PortmanteauTest, ADamagedPortmanteauFailsItsReadAndKeepsThreeBanksAndAShelf)
{
    // The fourth bank for the second case. It lives outside the loop, because its address must
    // hold until the bytes are written.
    const VLLogTalismanBank spare(LAW);
    struct Case
    {
        const char* what;
        // A plain function pointer, which takes only lambdas without captures; that is why the
        // spare bank is passed as an argument.
        void (*damage)(SavedPortmanteau&, const VLLogTalismanBank&);
        const char* error;
    };
    const Case cases[] = {
        {"two banks", [](SavedPortmanteau& s, const VLLogTalismanBank&) { s.banks.pop_back(); },
         "the talisman bank count is not 3"},
        {"four banks",
         [](SavedPortmanteau& s, const VLLogTalismanBank& b) { s.banks.push_back(const_cast<VLLogTalismanBank*>(&b)); },
         "the talisman bank count is not 3"},
        {"a null bank", [](SavedPortmanteau& s, const VLLogTalismanBank&) { s.banks[1] = nullptr; },
         "a talisman bank is missing"},
        {"no shelf", [](SavedPortmanteau& s, const VLLogTalismanBank&) { s.pShelf = nullptr; },
         "the ingredient shelf is missing"},
        {"a law amount that is no number",
         [](SavedPortmanteau& s, const VLLogTalismanBank&) { s.law = std::numeric_limits<float>::quiet_NaN(); },
         "not finite"},
        {"an infinite total",
         [](SavedPortmanteau& s, const VLLogTalismanBank&) { s.total = std::numeric_limits<float>::infinity(); },
         "not finite"},
        {"preset 7", [](SavedPortmanteau& s, const VLLogTalismanBank&) { s.presetIndex = 7; }, "outside 0 to 6"},
        {"preset -1", [](SavedPortmanteau& s, const VLLogTalismanBank&) { s.presetIndex = -1; }, "outside 0 to 6"},
    };
    for (const Case& c : cases)
    {
        Contents contents(90, 30, 30, 30, false);
        c.damage(contents.saved, spare);
        VLLogPortmanteau read(PerConstructor{});
        std::string error;
        EXPECT_FALSE(pertest::readInto(contents.bytes(), read, &error)) << c.what;
        // The expected text is looked for within the message, so wording around it may change.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // A failed read must leave an object that can still be used: three banks that can be
        // indexed, a shelf with room, and a preset index within 0 to 6, from which cycling can go
        // on.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(read.talismanBank(i).size(), 0u) << c.what;
        EXPECT_TRUE(read.hasFreeIngredientSlot()) << c.what;
        EXPECT_GE(read.splitPresetIndex(), 0) << c.what;
        EXPECT_LE(read.splitPresetIndex(), 6) << c.what;
    }

    const pertest::Bytes whole = Contents(90, 30, 30, 30, false).bytes();
    // Cuts the bytes at every seventh length from 0 upward. The full length is never reached, so
    // every read here has to fail, and the banks must still be there with their usual alignments.
    for (std::size_t length = 0; length < whole.size(); length += 7)
    {
        VLLogPortmanteau read(PerConstructor{});
        EXPECT_FALSE(pertest::readInto(pertest::Bytes(whole.begin(), whole.begin() + length), read)) << length;
        EXPECT_EQ(read.talismanBank(2).alignment(), LAW) << length;
    }
}
