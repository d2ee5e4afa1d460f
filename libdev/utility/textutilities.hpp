#pragma once
// Text helpers shared by the text readers and the tools: case conversion in place, strict
// conversion of a token to a number, tests of a token's shape, and one-line hand-offs of an
// information text to the global reporters.
//
// The conversions succeed only when the whole text is the number: no white space before it,
// nothing left after it. The empty text converts to 0. A value beyond the range takes the limit
// (the largest or smallest 32-bit value, an infinite double) and still succeeds. Unsigned
// conversion follows the classic rule for a minus sign: "-1" gives 4294967295. Numbers are read
// as in the "C" locale whatever the program's locale; doubles also take d and D as exponent letters.

#include "containers/string.hpp"

#include <cstdint>
#include <string_view>

// Through the classic locale's character mapping.
void utlToUpper(string& text);
void utlToLower(string& text);

bool utlStringToDouble(std::string_view text, double* pResult);
// The longest leading decimal number of the text ([+-] digits [. digits] or [+-] . digits, then an
// optional exponent with e or E), as the C library's atof reads one, but never a hexadecimal
// number, an infinity or a NaN; 0 when the text does not begin with one.
double utlLeadingDecimal(std::string_view text);
// The longest leading decimal integer of the text ([+-] digits), as the C library's atoi reads one
// but taking the limit beyond the 32-bit range; 0 when the text does not begin with one.
std::int32_t utlLeadingInteger(std::string_view text);
// base 0 lets the prefix decide: 0x hexadecimal, a leading 0 octal, else decimal.
bool utlStringToLong(std::string_view text, std::int32_t* pResult, int base);
bool utlStringToUnsigned(std::string_view text, std::uint32_t* pResult, int base);

// A letter or '_', then letters, digits and '_'.
bool utlIsIdentifier(std::string_view text);
// '+', '-' or a digit, then digits with at most one '.', which may not be the last character.
bool utlIsDecimal(std::string_view text);

// To the error reporter at level 0, 1 or 2; nothing when none is set.
void utlReportInformation(const char* pText);
void utlReportInformationLevel1(const char* pText);
void utlReportInformationLevel2(const char* pText);
// To the current progress reporter at level 5 or 6; nothing when none is set.
void utlProgressInformationLevel5(const char* pText);
void utlProgressInformationLevel6(const char* pText);
