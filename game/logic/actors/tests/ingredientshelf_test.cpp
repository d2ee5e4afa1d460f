/*
 * Drives an 18-slot ingredient shelf through filling, lookup, removal by name, saving and reading
 * back. Ingredients made with new are handed over to the shelf, while takeSlot hands one back to
 * the caller, who then deletes it. The persistence tests write a shelf into a byte buffer, compare
 * or damage those bytes, and read them into a second shelf, so writing and reading are checked
 * against each other.
 */
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/tests/spellbookfixture.hpp"

#include "persistence/tests/perfixture.hpp"

#include <algorithm>
#include <memory>
#include <regex>

using sbtest::SpellBookTest;

namespace
{
// The search resumes one character after each hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
std::size_t countOf(const pertest::Bytes& bytes, std::string_view text)
{
    const std::string all = pertest::stringOf(bytes);
    std::size_t n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++n;
    return n;
}
} // namespace

TEST_F(SpellBookTest, ANewShelfHas18EmptySlotsAndRefusesANineteenthIngredient)
{
    VLLogIngredientShelf shelf;
    EXPECT_EQ(VLLogIngredientShelf::capacity(), 18u);
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_TRUE(shelf.isSlotEmpty(i)) << i;
    for (std::size_t i = 0; i < 18; ++i)
    {
        EXPECT_TRUE(shelf.hasFreeSlot()) << i;
        EXPECT_TRUE(shelf.putOnShelf(new VLLogIngredient("mandrake"))) << i;
    }
    EXPECT_FALSE(shelf.hasFreeSlot());
    // Refused, not written past the last slot: the caller keeps the ingredient.
    VLLogIngredient nineteenth("toadstool");
    EXPECT_FALSE(shelf.putOnShelf(&nineteenth));

    // The lowest empty slot takes the next one, also before filled slots.
    delete shelf.takeSlot(3);
    // Slots 3 and 9 are now both empty, so the two holes show that the search for room starts from
    // the low end.
    delete shelf.takeSlot(9);
    EXPECT_TRUE(shelf.isSlotEmpty(3));
    auto* pNext = new VLLogIngredient("moonpetal");
    EXPECT_TRUE(shelf.putOnShelf(pNext));
    EXPECT_EQ(shelf.slot(3), pNext);
    EXPECT_EQ(shelf.indexOf(*pNext), 3u);
    EXPECT_TRUE(shelf.isSlotEmpty(9));
}

TEST_F(SpellBookTest, IndexOfAnswersZeroForSlotZeroAndForAnIngredientOnNoSlot)
{
    VLLogIngredientShelf shelf;
    auto* pFirst = new VLLogIngredient("toadstool");
    auto* pLast = new VLLogIngredient("toadstool");
    shelf.setSlot(0, pFirst);
    shelf.setSlot(17, pLast);
    const VLLogIngredient elsewhere("toadstool");
    EXPECT_EQ(shelf.indexOf(*pFirst), 0u);
    // The three ingredients share one name, so the lookup goes by identity. Zero also stands for a
    // miss, and a caller must look at slot(0) to tell the two apart.
    EXPECT_EQ(shelf.indexOf(elsewhere), 0u);
    EXPECT_EQ(shelf.indexOf(*pLast), 17u);

    // A slot given another ingredient lets the one it held go.
    shelf.setSlot(17, new VLLogIngredient("mandrake"));
    EXPECT_EQ(shelf.slot(17)->name(), "mandrake");
}

TEST_F(SpellBookTest, RemoveByNameDeletesThatIngredientWhereverItLies)
{
    VLLogIngredientShelf shelf;
    for (const std::size_t i : {1u, 6u, 17u})
        shelf.setSlot(i, new VLLogIngredient("emberroot"));
    shelf.setSlot(4, new VLLogIngredient("moonpetal"));
    shelf.removeByName("emberroot");
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(shelf.isSlotEmpty(i), i != 4) << i;
    EXPECT_EQ(shelf.slot(4)->name(), "moonpetal");
}

TEST_F(SpellBookTest, AShelfSavedWithTwoSlotsFilledReadsBackWithExactlyThoseTwo)
{
    VLLogIngredientShelf shelf;
    shelf.setSlot(0, new VLLogIngredient("toadstool"));
    shelf.setSlot(5, new VLLogIngredient("glowworm"));
    const pertest::Bytes bytes = pertest::written([&](PerOstream& out) { out << shelf; });
    EXPECT_EQ(countOf(bytes, "*empty*"), 16u);
    // Five leading bytes, a little-endian four-byte length of 9 and the nine letters of the name
    // make up the 18 bytes compared.
    EXPECT_EQ(pertest::hex(pertest::Bytes(bytes.begin(), bytes.begin() + 18)),
              "00 64 00 00 00 09 00 00 00 74 6f 61 64 73 74 6f 6f 6c");

    VLLogIngredientShelf read;
    // Slot 2 is filled beforehand to show that a read also empties slots that were saved empty.
    read.setSlot(2, new VLLogIngredient("mandrake"));
    std::string error;
    ASSERT_TRUE(pertest::readInto(bytes, read, &error)) << error;
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(read.isSlotEmpty(i), i != 0 && i != 5) << i;
    EXPECT_EQ(read.slot(0)->name(), "toadstool");
    EXPECT_NE(read.slot(0)->data(), nullptr);
    // A name the ingredients file lacks is kept under that name, with no record.
    EXPECT_EQ(read.slot(5)->name(), "glowworm");
    EXPECT_EQ(read.slot(5)->data(), nullptr);
    EXPECT_EQ(pertest::written([&](PerOstream& out) { out << read; }), bytes);
}

TEST_F(SpellBookTest, ASavedTextLongerThanTheBytesLeftFailsTheShelfsRead)
{
    VLLogIngredientShelf shelf;
    pertest::Bytes bytes = pertest::written([&](PerOstream& out) { out << shelf; });
    // Bytes 5 and 6 are the low half of the first text's length, as the layout checked in the
    // previous test shows. Setting them to ff claims at least 65535 characters, far more than an
    // empty shelf's bytes hold.
    bytes[5] = 0xff;
    bytes[6] = 0xff;
    VLLogIngredientShelf read;
    std::string error;
    EXPECT_FALSE(pertest::readInto(bytes, read, &error));
    EXPECT_NE(error.find("string length"), std::string::npos) << error;
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_TRUE(read.isSlotEmpty(i)) << i;
}

TEST_F(SpellBookTest, TheShelfsDebugPrintFramesItsAddress)
{
    const VLLogIngredientShelf shelf;
    const std::string text = (std::ostringstream() << shelf).str();
    // The address differs from run to run, so a pattern stands in for it; regex_match must cover
    // the whole text, which rules out extra output.
    EXPECT_TRUE(std::regex_match(
        text, std::regex("VLLogIngredientShelf 0x[0-9a-f]+ start\nVLLogIngredientShelf 0x[0-9a-f]+ end\n")))
        << text;
}
