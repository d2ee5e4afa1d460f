// The settings file reader: the input is the current user's hive file. Every key and value it
// gives is walked and read, then one value is written back and must read again as written.

#include "platform/registry/registry.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace reg = platform::registry;

namespace
{
// Recurses from one key to its subkeys, opening each by its full path from the root. The root is
// depth 0, so keys of up to eight components are visited, which bounds the recursion on deeply
// nested input.
void walk(const std::string& path, int depth)
{
    reg::KeyHandle handle = 0;
    if (depth > 8 || reg::openKey(reg::Hive::currentUser, path, &handle) != reg::Result::ok)
        return;
    std::vector<std::string> values;
    reg::valueNames(handle, &values);
    for (const std::string& name : values)
    {
        reg::ValueType type = reg::ValueType::none;
        std::uint32_t size = 0;
        if (reg::queryValue(handle, name, &type, nullptr, &size) != reg::Result::ok)
            continue;
        // The first query gave the size, the second fills the buffer. For an empty value data()
        // may be null, and queryValue then just reports the size again.
        std::vector<std::uint8_t> data(size);
        reg::queryValue(handle, name, &type, data.data(), &size);
    }
    std::vector<std::string> keys;
    reg::subkeyNames(handle, &keys);
    reg::closeKey(handle);
    for (const std::string& key : keys)
        walk(path.empty() ? key : path + "\\" + key, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    const std::filesystem::path file = reg::hiveFile(reg::Hive::currentUser);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(pData),
                                                                  static_cast<std::streamsize>(size));
    // Drops the copy left by the previous input, so the walk parses this file even if its stamp
    // happens to match.
    reg::reload();
    walk("", 0);
    const std::uint32_t written = static_cast<std::uint32_t>(size);
    if (reg::setDword(reg::Hive::currentUser, "SOFTWARE\\Fuzz", "size", written))
    {
        // setDword rewrote the whole hive, so this reload also puts the input's other keys and
        // values through the writer and the parser.
        reg::reload();
        std::uint32_t read = 0;
        if (!reg::getDword(reg::Hive::currentUser, "SOFTWARE\\Fuzz", "size", &read) || read != written)
        {
            std::fprintf(stderr, "registry: a value written does not read back\n");
            std::abort();
        }
    }
    return 0;
}
