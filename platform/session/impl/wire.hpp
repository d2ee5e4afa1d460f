#pragma once
// The session layer's own messages: control messages on a link and search datagrams on the socket.
// Little-endian, each field written on its own; names as a 16-bit count of char16_t (with the
// terminator) and the characters. Every reader checks lengths, counts, names and ids and answers
// nothing for a message that does not add up.

#include "platform/session/session.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::session::wire
{

inline constexpr std::uint8_t version = 1;

// First byte of every packet on a link.
enum class Kind : std::uint8_t
{
    data = 0,
    joinRequest = 0x10,
    joinAccept = 0x11,
    joinRefuse = 0x12,
    memberJoined = 0x13,
    memberLeft = 0x14,
    memberList = 0x15,
    linkLost = 0x16
};

// Disconnect data on a link: why it goes.
inline constexpr std::uint32_t leaveLost = 0;
inline constexpr std::uint32_t leaveClose = 1;
inline constexpr std::uint32_t leaveRemoved = 4;

struct MemberRecord
{
    PlayerId id = 0;
    std::uint32_t flags = 0; // playerHost
    std::uint32_t joinOrder = 0;
    std::uint32_t ip = 0;    // IPv4, network byte order as ENet keeps it
    std::uint16_t port = 0;
    std::u16string name;
};

struct JoinRequest
{
    Guid instance;
    Guid application;
    std::u16string name;
};

struct JoinAccept
{
    PlayerId yourId = 0;
    PlayerId hostId = 0;
    PlayerId nextId = 0;
    ApplicationDesc desc; // currentPlayers not sent
    std::vector<MemberRecord> members; // everyone but the joiner, the host included
};

struct MemberJoined
{
    MemberRecord member;
    PlayerId nextId = 0;
};

struct MemberLeft
{
    PlayerId id = 0;
    std::uint32_t reason = 0; // 1 to 4
};

struct MemberList
{
    PlayerId nextId = 0;
    std::vector<MemberRecord> members; // every player, the sender (the new host) included
};

struct Query
{
    std::uint32_t serial = 0;
    Guid application;
};

struct Answer
{
    std::uint32_t serial = 0;
    ApplicationDesc desc;
};

std::vector<std::uint8_t> encode(const JoinRequest& m);
std::vector<std::uint8_t> encode(const JoinAccept& m);
std::vector<std::uint8_t> encodeJoinRefuse(Result result);
std::vector<std::uint8_t> encode(const MemberJoined& m);
std::vector<std::uint8_t> encode(const MemberLeft& m);
std::vector<std::uint8_t> encode(const MemberList& m);
std::vector<std::uint8_t> encodeLinkLost(PlayerId id);
std::vector<std::uint8_t> encode(const Query& m);
std::vector<std::uint8_t> encode(const Answer& m);

// Readers of a whole packet, its kind byte included.
std::optional<JoinRequest> readJoinRequest(std::span<const std::uint8_t> bytes);
std::optional<JoinAccept> readJoinAccept(std::span<const std::uint8_t> bytes);
std::optional<Result> readJoinRefuse(std::span<const std::uint8_t> bytes); // always negative
std::optional<MemberJoined> readMemberJoined(std::span<const std::uint8_t> bytes);
std::optional<MemberLeft> readMemberLeft(std::span<const std::uint8_t> bytes);
std::optional<MemberList> readMemberList(std::span<const std::uint8_t> bytes);
std::optional<PlayerId> readLinkLost(std::span<const std::uint8_t> bytes);

// Search datagrams start with a magic that no ENet packet of ours can start with.
bool isSearchDatagram(std::span<const std::uint8_t> bytes);
std::optional<Query> readQuery(std::span<const std::uint8_t> bytes);
std::optional<Answer> readAnswer(std::span<const std::uint8_t> bytes);

// Largest control message: a member list of 16 players with the longest names.
inline constexpr std::size_t maximumControlSize = 16 * 1024;

} // namespace platform::session::wire
