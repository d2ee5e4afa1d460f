#pragma once
// Name keys: the process-wide identity of a name, under which typed values are filed. Two keys
// are equal exactly when their names are equal, letter case included. A key is a 32-bit number
// handed out in the order names are first seen (0 is the empty name), so maps ordered by key
// never depend on addresses; it stays valid until the process ends.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLPhysKey
{
public:
    // The empty name's key.
    VLPhysKey() = default;

    std::uint32_t value() const { return value_; }
    // The name the key stands for.
    const string& name() const;

    friend bool operator==(VLPhysKey a, VLPhysKey b) { return a.value_ == b.value_; }
    friend bool operator<(VLPhysKey a, VLPhysKey b) { return a.value_ < b.value_; }

    friend std::ostream& operator<<(std::ostream& out, VLPhysKey key);

private:
    friend VLPhysKey vlPhysKey(std::string_view name);
    explicit VLPhysKey(std::uint32_t value) : value_(value) {}

    std::uint32_t value_ = 0;
};

// The key of the name, pooling the name on its first use.
VLPhysKey vlPhysKey(std::string_view name);
