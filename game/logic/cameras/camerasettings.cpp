/*
 * Reads camera settings from one section of the current user's registry, as text or integer, and
 * turns such text into numbers.
 */
#include "game/logic/cameras/camerasettings.hpp"

#include "system/registry.hpp"

#include <charconv>
#include <cmath>

namespace
{
constexpr std::string_view SECTION = "in game options";
}

string vlLogCameraSettingText(std::string_view name)
{
    return SysRegistry::instance().queryStringValue(SECTION, name, SysRegistry::CURRENT_USER);
}

double vlLogCameraSettingNumber(std::string_view text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped here: "
    // +12.5x" gives 12.5.
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // Texts such as "inf" or "nan" parse without error, hence the test for a finite value.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

std::uint32_t vlLogCameraSettingInteger(std::string_view name)
{
    return SysRegistry::instance().queryIntegerValue(SECTION, name, SysRegistry::CURRENT_USER);
}
