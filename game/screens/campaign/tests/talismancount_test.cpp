// The talisman count brought to a character's statistic: additions to the bank with the fewest
// (stopping when every bank is full), removals of empty talismans first, then of the fullest
// bank's first, whose ingredient goes to the shelf, or is deleted when the shelf is full.

#include "game/screens/campaign/talismancount.hpp"

#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/actors/tests/spellbookfixture.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A bank's talismans as text: "-" an empty one, else the first letter of its ingredient.
std::string banks(const VLLogPortmanteau& portmanteau)
{
    std::string text;
    for (std::size_t b = 0; b < VLLogPortmanteau::nBanks; ++b)
    {
        const VLLogTalismanBank& bank = portmanteau.talismanBank(b);
        text += b ? "|" : "";
        for (std::size_t i = 0; i < bank.size(); ++i)
            text += bank.at(i).isEmpty() ? '-' : bank.at(i).ingredient()->name()[0];
    }
    return text;
}

// The banks from the same text; ingredients by their first letter: m moonpetal, t toadstool, e emberroot.
void fill(VLLogPortmanteau& portmanteau, const std::string& text)
{
    std::size_t b = 0;
    for (char c : text)
    {
        if (c == '|')
        {
            ++b;
            continue;
        }
        VLLogTalismanBank& bank = portmanteau.talismanBank(b);
        auto* pTalisman = new VLLogTalisman(bank.alignment());
        if (c != '-')
            pTalisman->setIngredient(new VLLogIngredient(c == 'm' ? "moonpetal" : c == 't' ? "toadstool" : "emberroot"));
        bank.add(pTalisman);
    }
}
} // namespace

TEST(VLGuiTalismanCount, BringsTheTalismansToTheStatistic)
{
    sbtest::useDemoData();
    const struct
    {
        const char* before;
        std::size_t count;
        const char* after;
    } cases[] = {
        // Empties first: of equal counts the higher bank, then the bank with more.
        {"--|m|--", 3, "-|m|-"},
        {"--|m|--", 4, "--|m|-"},
        // None empty: the fullest bank's first, the higher of equal counts.
        {"mt|e|tm", 4, "mt|e|m"},
        {"mt|e|tm", 3, "t|e|m"},
        {"mt|e|tm", 1, "t||"},
        // Additions: the bank with the fewest, the lower of equal counts.
        {"mt||t", 5, "mt|--|t"},
        {"mt||t", 6, "mt|--|t-"},
        {"mt||t", 4, "mt|-|t"},
        // Additions stop at six a bank.
        {"", 20, "------|------|------"},
        {"m--|---|", 0, "||"},
    };
    for (const auto& c : cases)
    {
        VLLogPortmanteau portmanteau;
        fill(portmanteau, c.before);
        vlGuiAdjustTalismanCount(portmanteau, c.count);
        EXPECT_EQ(banks(portmanteau), c.after) << c.before << " to " << c.count;
    }
}

TEST(VLGuiTalismanCount, PutsRemovedIngredientsOnTheShelfWhileItHasRoom)
{
    sbtest::useDemoData();
    VLLogPortmanteau portmanteau;
    fill(portmanteau, "mt|e|tm");
    VLLogIngredientShelf& shelf = portmanteau.ingredientShelf();
    for (std::size_t i = 1; i < VLLogIngredientShelf::capacity(); ++i)
        shelf.setSlot(i, new VLLogIngredient("mandrake"));

    // Bank 2's toadstool takes slot 0, the last free one; then bank 0's moonpetal finds the shelf full.
    vlGuiAdjustTalismanCount(portmanteau, 3);
    EXPECT_EQ(banks(portmanteau), "t|e|m");
    ASSERT_FALSE(shelf.isSlotEmpty(0));
    EXPECT_EQ(shelf.slot(0)->name(), "toadstool");
    for (std::size_t i = 1; i < VLLogIngredientShelf::capacity(); ++i)
        EXPECT_EQ(shelf.slot(i)->name(), "mandrake") << i;
}
