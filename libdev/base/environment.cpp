/*
 * Reads developer switches from the registry and writes the default back where a value cannot be
 * read. The public readers go through openSection, which builds the key path from rootKey, and
 * they close the handle before returning. The first use of rootKey itself reads a string from the
 * built-in root, so stringValue and rootKey call each other once.
 */
#include "base/environment.hpp"

#include "base/debugprint.hpp"

#include "platform/registry/registry.hpp"

#include <cstring>
#include <ostream>

namespace reg = platform::registry;

namespace
{
string& rootText()
{
    static string text("Software\\Skarnel Ltd.\\Environment");
    return text;
}

bool gRootConsulted = false;

// Opens (or creates) the section's key; 0 when neither works.
reg::KeyHandle openSection(std::string_view section, bool* pCreated)
{
    // An empty section leaves the path at the root key.
    string path = BaseEnvironment::instance().rootKey();
    if (!section.empty())
    {
        path += "\\";
        path += section;
    }
    reg::KeyHandle handle = 0;
    *pCreated = false;
    if (reg::openKey(reg::Hive::currentUser, path, &handle) == reg::Result::ok)
        return handle;
    *pCreated = true;
    // pCreated stays true even if this fails, so callers do not query with handle 0.
    if (reg::createKey(reg::Hive::currentUser, path, &handle) == reg::Result::ok)
        return handle;
    return 0;
}

// Reads a number of at most 4 bytes; writes the default when none could be read.
std::uint32_t numberValue(std::string_view section, std::string_view name, std::uint32_t defaultValue)
{
    bool created = false;
    const reg::KeyHandle handle = openSection(section, &created);
    std::uint8_t data[4] = {};
    std::uint32_t size = sizeof data;
    std::uint32_t result = defaultValue;
    // The lowest byte comes first: 01 02 00 00 gives 513. A shorter value leaves the zeros of data
    // in the upper bytes. The top byte is widened before its shift to keep it out of an int's sign
    // bit.
    if (!created && reg::queryValue(handle, name, nullptr, data, &size) == reg::Result::ok)
        result = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16) | std::uint32_t{data[3]} << 24;
    else if (handle != 0)
    {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(defaultValue), static_cast<std::uint8_t>(defaultValue >> 8),
                                       static_cast<std::uint8_t>(defaultValue >> 16),
                                       static_cast<std::uint8_t>(defaultValue >> 24)};
        reg::setValue(handle, name, reg::ValueType::dword, bytes, 4);
    }
    if (handle != 0)
        reg::closeKey(handle);
    return result;
}
} // namespace

BaseEnvironment& BaseEnvironment::instance()
{
    static BaseEnvironment environment;
    return environment;
}

bool BaseEnvironment::boolValue(std::string_view section, std::string_view name, bool defaultValue)
{
    return numberValue(section, name, defaultValue ? 1 : 0) != 0;
}

std::int32_t BaseEnvironment::intValue(std::string_view section, std::string_view name, std::int32_t defaultValue)
{
    // Negative numbers survive the trip through unsigned: -1 is stored as four FF bytes and read
    // back as -1.
    return static_cast<std::int32_t>(numberValue(section, name, static_cast<std::uint32_t>(defaultValue)));
}

string BaseEnvironment::stringValue(std::string_view section, std::string_view name, std::string_view defaultValue)
{
    bool created = false;
    const reg::KeyHandle handle = openSection(section, &created);
    static constexpr std::uint32_t kBufferSize = 2000;
    std::uint8_t buffer[kBufferSize];
    std::uint32_t size = kBufferSize;
    string result;
    if (!created && reg::queryValue(handle, name, nullptr, buffer, &size) == reg::Result::ok)
    {
        const char* pText = reinterpret_cast<const char*>(buffer);
        // Stops at the first null byte or at size, so a stored text without a terminator is not
        // overrun.
        result.assign(pText, strnlen(pText, size));
    }
    else
    {
        result = defaultValue;
        if (handle != 0)
            reg::setValue(handle, name, reg::ValueType::string, reinterpret_cast<const std::uint8_t*>(result.c_str()),
                          static_cast<std::uint32_t>(result.size() + 1));
    }
    if (handle != 0)
        reg::closeKey(handle);
    return result;
}

const string& BaseEnvironment::rootKey()
{
    if (!gRootConsulted)
    {
        // Set before the read, because stringValue comes back here through openSection. That inner
        // call must get the built-in root; without the flag the two would recurse without end.
        gRootConsulted = true;
        const string builtIn = rootText();
        // From here on, sections are looked up under the new root. If the value is missing, the
        // built-in root is written as its default and stays in force.
        rootText() = stringValue("", "environment root", builtIn);
    }
    return rootText();
}

std::ostream& operator<<(std::ostream& out, const BaseEnvironment& environment)
{
    baseWriteDebugStart(out, "BaseEnvironment", &environment);
    baseWriteDebugEnd(out, "BaseEnvironment", &environment);
    return out;
}
