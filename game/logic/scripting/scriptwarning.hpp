#pragma once
// A fault of a scenario script that the reader passes over: the file, the current line and the
// text go to the user-error log as a warning, and the reading goes on. A fault found while the
// rules run has no line: its text alone is logged.

#include <string_view>

class UtlLineTokeniser;

void vlLogScriptWarning(const UtlLineTokeniser& tokeniser, std::string_view text);
void vlLogScriptWarning(std::string_view text);
