#pragma once
// The codes every network operation answers, and the kinds of connection, with their printed names.

#include <cstdint>
#include <iosfwd>
#include <string_view>

enum class NetError : std::int32_t
{
    OK = 0,
    FAILED_INITIALISE_CONNECTION = 1,
    COULD_NOT_CREATE_DIRECTPLAY = 2,
    ALREADY_CONNECTED = 3,
    ENUMERATE_CONNECTIONS_FAILED = 4,
    NOT_INITIALISED = 5,
    COULD_NOT_INSTANTIATE_GAME = 6,
    COULD_NOT_CREATE_PLAYER = 7,
    ENUMERATE_SESSIONS_FAILED = 8,
    NO_GAMES_TO_JOIN = 9,
    ALREADY_IN_GAME = 10,
    GAME_NOT_FOUND = 11,
    NOT_IN_GAME = 12,
    RECEIVE_FAILED = 13,
    VERY_LARGE_MESSAGE = 14,
    ENUMERATE_PLAYERS_FAILED = 15,
    INVALID_PLAYER = 16,
    SEND_FAILED = 17
    // joinGame also answers 18, which has no name.
};

enum class NetProtocol : std::int32_t
{
    IPX = 0,
    TCPIP = 1,
    MODEM = 2,
    SERIAL = 3,
    LOBBY = 4, // a game started from a lobby
    OTHER = 5
};

// The name of a code ("OK", ...); any other value prints as "Unknown network error code " and the
// number and a newline.
std::ostream& operator<<(std::ostream& out, const NetError& error);
// "IPX", "TCPIP", "MODEM", "SERIAL", "LOBBY", "OTHER"; any other value prints as "Unknown Protocol "
// and the number and a newline.
std::ostream& operator<<(std::ostream& out, const NetProtocol& protocol);
// The name alone (empty for an unknown value), as the registry keys of the send limits end in it.
std::string_view netProtocolName(NetProtocol protocol);
