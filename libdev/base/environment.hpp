#pragma once
// BaseEnvironment: the developer switches, kept under the current user's key
// "Software\Skarnel Ltd.\Environment" with one subkey per section. A switch that is read and
// missing is written with its default, so every switch shows up after one run.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class BaseEnvironment
{
public:
    static BaseEnvironment& instance();

    // An empty section means the root key itself.
    bool boolValue(std::string_view section, std::string_view name, bool defaultValue);
    std::int32_t intValue(std::string_view section, std::string_view name, std::int32_t defaultValue);
    string stringValue(std::string_view section, std::string_view name, std::string_view defaultValue);

    // The root in force: settled by the first read, from the value "environment root".
    const string& rootKey();

    BaseEnvironment(const BaseEnvironment&) = delete;
    BaseEnvironment& operator=(const BaseEnvironment&) = delete;

private:
    BaseEnvironment() = default;
    friend std::ostream& operator<<(std::ostream& out, const BaseEnvironment& environment);
};

std::ostream& operator<<(std::ostream& out, const BaseEnvironment& environment);
