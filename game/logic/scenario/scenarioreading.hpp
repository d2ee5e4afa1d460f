#pragma once
// What the scenario file's block readers share: its numbers, its line errors and the walk over a
// block's lines.

#include "containers/string.hpp"

#include <string_view>

class MexTransform3d;
class UtlLineTokeniser;

// A decimal floating-point number at the token's start, in the "C" locale; a token that holds no
// number, or a value that is not finite, reads 0.
double vlLogScenarioNumber(const string& token);
// The token's number (as vlLogScenarioNumber) in single precision. False, with the reader's
// message naming the file, the line and the token, when the number lies beyond a float's range
// ("1e39", "1e400", "inf"): such a value would make actors and places at infinity or NaN.
bool vlLogScenarioFloat(const UtlLineTokeniser& tokeniser, const string& token, float& value);
// The same check of a number the line's reader has already read.
bool vlLogScenarioFitsFloat(const UtlLineTokeniser& tokeniser, std::string_view what, double number, float& value);
// The same check of a transform a block gave: false with the message when an element is not finite.
bool vlLogScenarioFiniteTransform(const UtlLineTokeniser& tokeniser, std::string_view what,
                                  const MexTransform3d& transform);
// A faulty line of the file: its file, line and the text go to the user-error log as a
// recoverable error.
void vlLogScenarioLineError(const UtlLineTokeniser& tokeniser, std::string_view text);
// Advances to the block's next body line: the first line holding only "{" opens the block and
// is passed; true on a body line of an open block. False on the line holding only "}" (the
// reader's last line), where failed is set when the block never opened, and false with failed
// set on a body line before "{" or at the end of the file.
bool vlLogNextBlockLine(UtlLineTokeniser& tokeniser, bool& opened, bool& failed);

// A line of values at fixed token positions ("round_zone", "avoidance_area"): the number at the
// index, or the default with a warning (file, line) when the line is too short. False when the
// number lies beyond a float's range (as vlLogScenarioFloat).
bool vlLogPositionalValue(const UtlLineTokeniser& tokeniser, std::size_t index, float fallback, float& value);
// The token after the first "name", or the prefix and "(x,y)" with three significant digits
// each; "name" as the last token takes the made name with a warning.
string vlLogPositionalName(const UtlLineTokeniser& tokeniser, std::string_view prefix, double x, double y);
