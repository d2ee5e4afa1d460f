/*
 * Turns error codes and protocol values into text through two tables indexed by the enum's number.
 * Values outside a table print as a message with the number, so a stray code still shows up in the
 * output.
 */
#include "network/error.hpp"

#include <array>
#include <ostream>

namespace
{
// The order must match NetError's values, and the array size must grow with them, since the
// position is the code.
constexpr std::array<std::string_view, 18> errorNames{
    "OK",
    "FAILED_INITIALISE_CONNECTION",
    "COULD_NOT_CREATE_DIRECTPLAY",
    "ALREADY_CONNECTED",
    "ENUMERATE_CONNECTIONS_FAILED",
    "NOT_INITIALISED",
    "COULD_NOT_INSTANTIATE_GAME",
    "COULD_NOT_CREATE_PLAYER",
    "ENUMERATE_SESSIONS_FAILED",
    "NO_GAMES_TO_JOIN",
    "ALREADY_IN_GAME",
    "GAME_NOT_FOUND",
    "NOT_IN_GAME",
    "RECEIVE_FAILED",
    "VERY_LARGE_MESSAGE",
    "ENUMERATE_PLAYERS_FAILED",
    "INVALID_PLAYER",
    "SEND_FAILED",
};
constexpr std::array<std::string_view, 6> protocolNames{"IPX", "TCPIP", "MODEM", "SERIAL", "LOBBY", "OTHER"};
} // namespace

std::ostream& operator<<(std::ostream& out, const NetError& error)
{
    const auto value = static_cast<std::int32_t>(error);
    // Negative values are ruled out before the cast to an unsigned index; 18 is past the end and
    // takes the unknown branch.
    if (value >= 0 && static_cast<std::size_t>(value) < errorNames.size())
        return out << errorNames[static_cast<std::size_t>(value)];
    return out << "Unknown network error code " << value << "\n";
}

std::string_view netProtocolName(NetProtocol protocol)
{
    const auto value = static_cast<std::int32_t>(protocol);
    if (value >= 0 && static_cast<std::size_t>(value) < protocolNames.size())
        return protocolNames[static_cast<std::size_t>(value)];
    // The empty view is how the printing operator below recognises an unknown protocol.
    return {};
}

std::ostream& operator<<(std::ostream& out, const NetProtocol& protocol)
{
    const std::string_view name = netProtocolName(protocol);
    if (!name.empty())
        return out << name;
    return out << "Unknown Protocol " << static_cast<std::int32_t>(protocol) << "\n";
}
