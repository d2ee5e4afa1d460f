/*
 * Keeps the name-to-code map and its counter in one object that is built on first use, so even a
 * call made during static initialisation finds it ready. Name lookups use the map's order; the way
 * back from code to name walks the entries.
 */
#include "game/data/bodytypes.hpp"

#include "containers/stdallocator.hpp"

#include <functional>
#include <map>

namespace
{
struct VLPhysBodyTypes
{
    // The transparent comparator lets find take a string_view without building a string first.
    std::map<string, std::int32_t, std::less<>, CtlStdAllocator<std::pair<const string, std::int32_t>>> codes;
    std::int32_t nextCode = 0;
};

VLPhysBodyTypes& bodyTypes()
{
    static VLPhysBodyTypes registry;
    return registry;
}
} // namespace

bool isRegisteredBodyType(std::string_view name)
{
    const auto& codes = bodyTypes().codes;
    return codes.find(name) != codes.end();
}

void registerBodyType(std::string_view name)
{
    VLPhysBodyTypes& registry = bodyTypes();
    const std::int32_t code = registry.nextCode++;
    registry.codes.emplace(string(name), code);
}

void clearBodyTypes()
{
    bodyTypes().codes.clear();
}

std::int32_t bodyTypeCode(std::string_view name)
{
    const auto& codes = bodyTypes().codes;
    const auto found = codes.find(name);
    return found != codes.end() ? found->second : -1;
}

string bodyTypeName(std::int32_t code)
{
    for (const auto& [name, value] : bodyTypes().codes)
        if (value == code)
            return name;
    return string("UNKNOWN");
}
