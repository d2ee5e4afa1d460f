#pragma once
// Saving and reading back through a file of the test's folder.

#include "persistence/persistence.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace motiontest
{
// Writes through a PerOstream into a fresh file; true when the target did not fail.
inline bool save(const std::string& name, const std::function<void(PerOstream&)>& write)
{
    std::ofstream file(std::filesystem::current_path() / name, std::ios::binary | std::ios::trunc);
    {
        PerOstream out(file);
        write(out);
    }
    file.flush();
    return !file.fail();
}

// Reads the file back; the read's error text, empty when it succeeded.
inline std::string load(const std::string& name, const std::function<void(PerIstream&)>& read)
{
    std::ifstream file(std::filesystem::current_path() / name, std::ios::binary);
    PerIstream in(file);
    read(in);
    return in.failed() ? std::string(in.errorText()) + " " : std::string();
}
} // namespace motiontest
