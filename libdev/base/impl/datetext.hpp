#pragma once
// The local date and time in ctime's form, for messages and stream prefixes.

#include "containers/string.hpp"

// The 24-character date text with its newline (ctime's form), empty when the time is unknown.
string baseDateText();
// The date text with every character that is not printable (its newline included) replaced by a
// blank, or "Unknown" when the date is not available.
string baseDateTextForMessage();
