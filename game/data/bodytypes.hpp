#pragma once
// The registry of body types: each name registered from "data/parmdata.dat" (upper case) gets a
// small code, handed out in registration order from a counter that is never reset, so a reload
// gives the same names new, higher codes.

#include "containers/string.hpp"

#include <cstdint>
#include <string_view>

bool isRegisteredBodyType(std::string_view name);
// Takes the next code (the counter advances on every call); a name already present keeps its first.
void registerBodyType(std::string_view name);
// Empties the registry; the counter keeps its value.
void clearBodyTypes();
// The code of a registered name; -1 for a name that is not registered.
std::int32_t bodyTypeCode(std::string_view name);
// The name registered with a code, or "UNKNOWN".
string bodyTypeName(std::int32_t code);
