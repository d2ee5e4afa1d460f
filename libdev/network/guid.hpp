#pragma once
// GUIDs of the network's settings files: the text form read (36 characters, no braces) and the
// form printed.

#include "platform/session/session.hpp"

#include <iosfwd>
#include <string>
#include <string_view>

using NetGuid = platform::session::Guid;

// True, with *pGuid set, for 36 characters: "-" at 8, 13, 18 and 23 and hexadecimal digits of either
// case elsewhere. Any other text answers false and leaves *pGuid as it was.
bool netReadGuid(std::string_view text, NetGuid* pGuid);
// "{%08X-%04X-%04X-" and then the eight bytes, each with no leading zero: {0F1E2D3C-4B5A-6978-8796A5B4C3D2E1F0}.
std::string netGuidText(const NetGuid& guid);
std::ostream& netPrintGuid(std::ostream& out, const NetGuid& guid);
