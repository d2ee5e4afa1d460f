#pragma once
// The persistent form of the engine string: in place under "basic_string" (the length as a raw
// 4-byte unsigned number, then the characters, no terminator); through a pointer under
// "basic_stringchar". A string read back ends before its first zero byte.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

PerOstream& operator<<(PerOstream& out, const string& text);
PerIstream& operator>>(PerIstream& in, string& text);
PerOstream& operator<<(PerOstream& out, const string* pText);
PerIstream& operator>>(PerIstream& in, string*& pText);

// The length and the characters alone, with no framing.
void perWriteRaw(PerOstream& out, const string& text);
void perReadRaw(PerIstream& in, string& text);
