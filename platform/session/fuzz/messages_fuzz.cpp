// Every reader of what another peer sends over a link or to the search socket: each reads the bytes or
// refuses them; a message that reads writes back to the same bytes.

#include "platform/session/impl/wire.hpp"

#include <cstdint>
#include <span>

using namespace platform::session;

namespace
{
template<typename T>
void roundTrip(const std::optional<T>& message, std::span<const std::uint8_t> bytes)
{
    if (!message)
        return;
    const std::vector<std::uint8_t> again = wire::encode(*message);
    if (again.size() != bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin()))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(pData, size);
    if (bytes.empty())
        return 0;
    roundTrip(wire::readJoinRequest(bytes), bytes);
    roundTrip(wire::readJoinAccept(bytes), bytes);
    roundTrip(wire::readMemberJoined(bytes), bytes);
    roundTrip(wire::readMemberLeft(bytes), bytes);
    roundTrip(wire::readMemberList(bytes), bytes);
    if (const auto refusal = wire::readJoinRefuse(bytes); refusal && *refusal >= 0)
        __builtin_trap();
    if (const auto lost = wire::readLinkLost(bytes); lost && *lost == 0)
        __builtin_trap();
    if (wire::isSearchDatagram(bytes))
    {
        roundTrip(wire::readQuery(bytes), bytes);
        if (const auto answer = wire::readAnswer(bytes))
        {
            if (answer->desc.currentPlayers > answer->desc.maxPlayers || answer->desc.maxPlayers > maximumPlayers)
                __builtin_trap();
            roundTrip(answer, bytes);
        }
    }
    return 0;
}
