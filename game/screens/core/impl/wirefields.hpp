#pragma once
// Little-endian unaligned fields of the GUI messages and the records they carry. The machine is
// little-endian, so a field is its bytes as they stand.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the GUI messages are little-endian, as this machine");

namespace vlGuiWire
{
inline void putU32(std::uint8_t* pAt, std::uint32_t value)
{
    std::memcpy(pAt, &value, sizeof value);
}

inline std::uint32_t getU32(const std::uint8_t* pAt)
{
    std::uint32_t value = 0;
    std::memcpy(&value, pAt, sizeof value);
    return value;
}
} // namespace vlGuiWire
