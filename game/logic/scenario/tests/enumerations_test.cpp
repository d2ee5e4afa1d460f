/*
 * Checks the text writers and the name lookups of the scenario's enumerations against literal
 * expectations. Two helpers cast a plain integer to an enumeration and collect what its writer
 * puts into a string stream, so numbers without an enumerator can be tried like valid ones. The
 * first test compares a table of such texts, and the second calls the lookups directly.
 */
#include "game/logic/scenario/enumerations.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace
{
// The enumeration type is deduced from the writer passed in, so a call needs only the function and
// a number.
template <typename E>
std::string text(std::ostream& (*writer)(std::ostream&, E), int value)
{
    std::ostringstream out;
    writer(out, static_cast<E>(value));
    return out.str();
}

std::string enchantment(int value)
{
    std::ostringstream out;
    enchantmentCodeText(out, static_cast<VLLogEnchantmentCode>(value));
    return out.str();
}
} // namespace

TEST(LogicEnumerations, WritersGiveTheNameOrTheUnknownTextWithANewLine)
{
    struct Case
    {
        std::string written;
        std::string expected;
    };
    // Unknown numbers give a text that ends in a new line, while known names have none. Cast
    // results differ: an unknown one writes nothing. Operation types have a gap at 4, although 7
    // is valid. Enchantment codes from 12 to 20 carry a race, which is the code less 12, so 14 is
    // race 2.
    const Case cases[] = {
        {text(cameraTypeText, 1), "VL_ZENITH"},
        {text(cameraTypeText, 5), "Unknown camera type 5\n"},
        {text(raceTypeText, 3), "AI_REMOTE"},
        {text(raceTypeText, -1), "Unknown race type -1\n"},
        {text(operationTypeText, 7), "FOLLOW_OPERATION"},
        {text(operationTypeText, 0), "MOVE_TO_OPERATION"},
        {text(operationTypeText, 4), "Unknown operation type 4\n"},
        {text(operationTypeText, 8), "Unknown operation type 8\n"},
        {text(operationPriorityText, 3), "USER_PRIORITY"},
        {text(operationPriorityText, 4), "Unknown operation priority 4\n"},
        {text(gameTypeText, 2), "MULTIPLAYER_GAME"},
        {text(gameTypeText, 7), "Unknown game type  7\n"},
        {text(systemCodeText, 1), "VLGUI"},
        {text(systemCodeText, 2), "Unknown system code 2\n"},
        {text(selectionText, 2), "TEMPORARY_SELECTED"},
        {text(selectionText, 3), "Unknown selected type 3\n"},
        {text(castResultText, 4), "OUT_OF_RANGE"},
        {text(castResultText, 7), ""},
        {text(castResultText, -2), ""},
        {enchantment(11), "SCYTHIAN_BOW"},
        {enchantment(12), "MAGIC_EYE (RACE 0)"},
        {enchantment(14), "MAGIC_EYE (RACE 2)"},
        {enchantment(20), "MAGIC_EYE (RACE 8)"},
        {enchantment(21), "Unknown enchantment code 21\n"},
        {enchantment(0), "Unknown enchantment code 0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, c.expected);
}

TEST(LogicEnumerations, DispositionNamesAndEnchantmentNames)
{
    EXPECT_STREQ(dispositionName(Disposition::ENEMY), "ENEMY");
    EXPECT_STREQ(dispositionName(Disposition::SAME_RACE), "SAME_RACE");
    // Outside the enumeration the result is a null pointer, so a caller has to test it before
    // using it as text.
    EXPECT_EQ(dispositionName(static_cast<Disposition>(5)), nullptr);
    EXPECT_EQ(dispositionName(static_cast<Disposition>(-1)), nullptr);

    EXPECT_EQ(enchantmentCodeFromName("haste"), VLLogEnchantmentCode::HASTE);
    EXPECT_EQ(enchantmentCodeFromName("scythian_bow"), VLLogEnchantmentCode::SCYTHIAN_BOW);
    EXPECT_EQ(enchantmentCodeFromName("magic_eye"), VLLogEnchantmentCode::MAGIC_EYE);
    // A name that matches no enchantment gives BLOODLUST, not an error value, and the comparison
    // is exact about case.
    EXPECT_EQ(enchantmentCodeFromName("Haste"), VLLogEnchantmentCode::BLOODLUST) << "case matters";
    EXPECT_EQ(enchantmentCodeFromName(""), VLLogEnchantmentCode::BLOODLUST);
}
