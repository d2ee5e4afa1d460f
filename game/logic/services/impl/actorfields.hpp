#pragma once
// The fields that the actor creation and actor state messages share: world ids, 16-bit hit points
// and mana, and races carried in 16 or 32 bits.

#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagecodec.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vllogfields
{
inline constexpr std::int32_t highestRace = 8;

// A world id below 4,900; the writer fails for any other.
inline void writeId(VLLogMessageWriter& out, std::uint32_t id)
{
    if (id >= VLLogScenarioImpl::actorIdBound)
        out.fail();
    out.u16(static_cast<std::uint16_t>(id));
}

// A world id below 4,900, and above 0 unless 0 may stand for none.
inline std::uint32_t readId(VLLogMessageReader& in, bool mayBeNone)
{
    const std::uint16_t id = in.u16();
    if (id >= VLLogScenarioImpl::actorIdBound || (id == 0 && !mayBeNone))
        in.fail();
    return in.ok() ? id : 0;
}

// Hit points and mana in an unsigned field: 0 .. 32,767.
inline void writeUnsignedAmount(VLLogMessageWriter& out, std::int32_t value)
{
    out.u16(static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, std::numeric_limits<std::int16_t>::max())));
}

inline std::int32_t readUnsignedAmount(VLLogMessageReader& in)
{
    const std::uint16_t value = in.u16();
    if (value > static_cast<std::uint16_t>(std::numeric_limits<std::int16_t>::max()))
        in.fail();
    return in.ok() ? value : 0;
}

// Hit points and mana in a signed field.
inline void writeSignedAmount(VLLogMessageWriter& out, std::int32_t value)
{
    out.i16(static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                               std::numeric_limits<std::int16_t>::max())));
}

inline bool isRace(std::int32_t race)
{
    return race >= 0 && race <= highestRace;
}

// A race in a u32 field.
inline void writeRace(VLLogMessageWriter& out, std::int32_t race)
{
    if (!isRace(race))
        out.fail();
    out.u32(static_cast<std::uint32_t>(race));
}
} // namespace vllogfields
