/*
 * Checks the text helpers mostly by tables: each row holds a text and the expected outcome, and a
 * loop feeds it to one function. The strict conversions are also checked for leaving the result
 * alone when they fail, by giving it a value beforehand that no row expects. Two tests change
 * state shared by the whole process, the numeric locale and the global reporters, and put it back
 * before they end.
 */
#include "utility/textutilities.hpp"

#include "base/progressreporter.hpp"

#include "base/tests/testhelpers.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

TEST(UtlTextUtilities, CaseConversionInPlace)
{
    // The byte 0xe9 is a letter in some 8-bit character sets; it must pass through both
    // conversions unchanged, as must the digit and the underscore.
    string text("Mixed Case_9 \xe9");
    utlToUpper(text);
    EXPECT_EQ(text, "MIXED CASE_9 \xe9");
    utlToLower(text);
    EXPECT_EQ(text, "mixed case_9 \xe9");
}

TEST(UtlTextUtilities, WholeNumbersAndTheir32BitLimits)
{
    struct Case
    {
        const char* text;
        int base;
        bool ok;
        std::int32_t value;
    };
    // Base 0 reads "017" as octal, 15, and "0x1F" as 31; base 16 takes the prefix or does without
    // it. "0x" fails because only its "0" is a number and the x is left over. Values beyond 32
    // bits succeed with the nearest limit.
    const Case cases[] = {
        {"12", 10, true, 12},         {" 12", 10, false, 0},         {"12 ", 10, false, 0},
        {"0x1F", 0, true, 31},        {"0x1F", 16, true, 31},        {"1F", 16, true, 31},
        {"017", 0, true, 15},         {"-42", 10, true, -42},        {"+7", 0, true, 7},
        {"", 10, true, 0},            {"-", 10, false, 0},           {"12a", 10, false, 0},
        {"0x", 16, false, 0},         {"2147483647", 10, true, 2147483647},
        {"2147483648", 10, true, std::numeric_limits<std::int32_t>::max()},
        {"-2147483649", 10, true, std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999999", 10, true, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases)
    {
        std::int32_t value = -999;
        EXPECT_EQ(utlStringToLong(c.text, &value, c.base), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -999) << c.text << ": written although it failed";
    }

    struct UnsignedCase
    {
        const char* text;
        int base;
        bool ok;
        std::uint32_t value;
    };
    // A minus sign negates in 32 bits: "-4294967295" gives 4294967296 - 4294967295 = 1.
    // "-4294967296" has a magnitude that no longer fits, so it takes the limit and is not negated.
    const UnsignedCase unsignedCases[] = {
        {"-1", 10, true, 4294967295u},       {"4294967295", 10, true, 4294967295u},
        {"4294967296", 10, true, 4294967295u}, {"-4294967295", 10, true, 1u},
        {"-4294967296", 10, true, 4294967295u}, {"0xffffffff", 0, true, 4294967295u},
        {"10", 2, true, 2u},                 {" 1", 10, false, 0},
        {"- 1", 10, false, 0},               {"+-1", 10, false, 0},
        {"1 ", 10, false, 0},                {"", 16, true, 0},
    };
    for (const UnsignedCase& c : unsignedCases)
    {
        std::uint32_t value = 999;
        EXPECT_EQ(utlStringToUnsigned(c.text, &value, c.base), c.ok) << c.text;
        // One check covers both outcomes: the converted value on success, the untouched 999 on
        // failure.
        EXPECT_EQ(value, c.ok ? c.value : 999u) << c.text;
    }
}

TEST(UtlTextUtilities, DoublesReadAsInTheCLocale)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // "2D-1" means 2e-1, so 0.2. "1e" fails because an exponent needs digits, and "inf" and "0x10"
    // fail although the C library's strtod would take them.
    const Case cases[] = {
        {"1.5e3", true, 1500.0}, {"1.5d3", true, 1500.0}, {"2D-1", true, 0.2}, {"-.5", true, -0.5},
        {"7.", true, 7.0},       {"", true, 0.0},         {"1.5x", false, 0}, {" 1.5", false, 0},
        {"1.5 ", false, 0},      {"1e", false, 0},        {".", false, 0},    {"inf", false, 0},
        {"0x10", false, 0},      {"1,5", false, 0},
    };
    // A locale with a decimal comma must not change how numbers read.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const Case& c : cases)
    {
        double value = -1.0;
        EXPECT_EQ(utlStringToDouble(c.text, &value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -1.0) << c.text;
    }
    double value = 0;
    // Too large for a double, yet still a success: the result is an infinity with the sign of the
    // text.
    EXPECT_TRUE(utlStringToDouble("1e999", &value));
    EXPECT_TRUE(std::isinf(value) && value > 0);
    EXPECT_TRUE(utlStringToDouble("-1e999", &value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(UtlTextUtilities, LeadingDecimalNumbers)
{
    // Reading stops where the number can no longer continue: "2e+" gives 2 because the exponent
    // has no digits, "1d2" gives 1 because d is no exponent letter here, and "0x10" gives the 0
    // before the x.
    const std::pair<const char*, double> cases[] = {
        {"1.5abc", 1.5}, {"-2e1x", -20.0}, {"2e", 2.0}, {"2e+", 2.0}, {"+.5.5", 0.5}, {"7.", 7.0},
        {"1d2", 1.0},    {"abc", 0.0},     {".", 0.0},  {"-", 0.0},   {"0x10", 0.0},  {"inf", 0.0},
        {"nan", 0.0},    {"", 0.0},        {" 1", 0.0}, {"1e999x", HUGE_VAL}};
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(utlLeadingDecimal(text), expected) << text;
}

TEST(UtlTextUtilities, LeadingDecimalIntegers)
{
    // "2.9" gives 2 because reading stops at the point; nothing is rounded. Numbers beyond 32 bits
    // stop at the limit on their own side.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"12abc", 12}, {"2.9", 2}, {"-4", -4}, {"+7", 7}, {"007", 7}, {"", 0}, {"abc", 0}, {"-", 0}, {" 1", 0},
        {"0x10", 0},   {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(utlLeadingInteger(text), expected) << text;
}

TEST(UtlTextUtilities, ShapesOfTokens)
{
    // The first character must be a sign or a digit, so "-.5" passes and ".5" does not. A lone "+"
    // passes too, as no digit is demanded after the sign.
    const std::pair<const char*, bool> decimals[] = {{"-3.25", true}, {"3.", false}, {"1.2.3", false},
                                                     {"+", true},     {"", false},   {"42", true},
                                                     {".5", false},   {"-.5", true}, {"1e3", false}};
    for (const auto& [text, expected] : decimals)
        EXPECT_EQ(utlIsDecimal(text), expected) << text;
    const std::pair<const char*, bool> identifiers[] = {{"_x1", true}, {"1x", false}, {"", false},
                                                        {"a-b", false}, {"Zap", true}, {"_", true}};
    for (const auto& [text, expected] : identifiers)
        EXPECT_EQ(utlIsIdentifier(text), expected) << text;
}

namespace
{
using basetest::MessageReporter;
} // namespace

TEST(UtlTextUtilities, InformationGoesToTheNamedReporterOnly)
{
    // No reporter: nothing happens.
    utlReportInformation("lost");
    utlProgressInformationLevel5("lost");

    MessageReporter errors;
    MessageReporter progress;
    // Two separate recorders show that levels 0 to 2 reach only the error reporter and levels 5
    // and 6 only the progress reporter.
    setErrorReporter(&errors);
    setCurrentProgressReporter(&progress);
    utlReportInformation("zero");
    utlReportInformationLevel1("one");
    utlReportInformationLevel2("two");
    utlProgressInformationLevel5("five");
    utlProgressInformationLevel6("six");
    // The recorders are local to this test, so the global reporters must be cleared before they go
    // out of scope.
    clearErrorReporter();
    clearCurrentProgressReporter();
    using Messages = std::vector<std::pair<std::string, int>>;
    // Comparing the whole list checks order and level, and shows that "lost" was not delivered
    // later.
    EXPECT_EQ(errors.messages, (Messages{{"zero", 0}, {"one", 1}, {"two", 2}}));
    EXPECT_EQ(progress.messages, (Messages{{"five", 5}, {"six", 6}}));
}
