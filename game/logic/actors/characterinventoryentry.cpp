/*
 * Writes and reads a type name as a bare length and characters, switching the stream to raw mode
 * for just that stretch and back afterwards.
 */
#include "game/logic/actors/characterinventoryentry.hpp"

#include <cstdint>

namespace
{
// The largest length the reader passes to readCount as its limit, 65535 characters.
constexpr std::uint32_t longestTypeName = 0xFFFF;
} // namespace

void vlLogWriteRawTypeName(PerOstream& out, const string& name)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, static_cast<std::uint32_t>(name.length()));
    persistence.writeRaw(out, name.c_str(), static_cast<std::uint32_t>(name.length()));
    persistence.setRawMode(out, false);
}

std::string vlLogReadRawTypeName(PerIstream& in)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    const std::uint32_t length = persistence.readCount(in, 1, longestTypeName, "type name length");
    std::string name(length, '\0');
    persistence.readRaw(in, name.data(), length);
    persistence.setRawMode(in, false);
    // The failure is tested after raw mode is switched off, so the stream leaves that mode on
    // either path.
    return in.failed() ? std::string() : name;
}
