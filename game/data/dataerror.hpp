#pragma once
// A fault of a data file that the readers refuse: the file, the line and the text go to the
// user-error log as a recoverable error.

#include <string_view>

class UtlLineTokeniser;

void vlPhysReportDataError(const UtlLineTokeniser& tokeniser, std::string_view text);
