#pragma once
// A member of a session that speaks the session layer's wire format over an ENet host of its own and
// does what the layer never does: closes one link and keeps the others, forges control messages, sends
// bytes that do not add up. It joins as any peer does (join request, then a link to every member
// announced); a thread of its own services its links. Its socket is bound to 127.0.0.1 on a port at
// the top of the session port range.

#include "platform/session/session.hpp"
#include "platform/session/tests/recorder.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sessiontest
{
using platform::session::PlayerId;

class RogueMember
{
public:
    RogueMember();
    ~RogueMember();
    RogueMember(const RogueMember&) = delete;
    RogueMember& operator=(const RogueMember&) = delete;

    // Joins the session of an application whose host listens on 127.0.0.1 at port; true once linked
    // to every member.
    bool join(std::uint16_t port, const std::u16string& name, std::chrono::milliseconds limit,
              const platform::session::Guid& application = testApplication);
    PlayerId id() const;
    PlayerId hostId() const;
    // The members as the host announced them (the rogue left out), and whether a link to one is up.
    std::vector<PlayerId> members() const;
    bool linked(PlayerId member) const;

    // Sends bytes, kind byte first, on the link to a member; false when there is no such link.
    bool send(PlayerId member, const std::vector<std::uint8_t>& bytes, bool guaranteed = true);
    // Sends data (kind byte 0, then the message) on the guaranteed channel.
    bool sendData(PlayerId member, const std::vector<std::uint8_t>& message);
    // Closes the link to one member with the given leave code and keeps the others.
    void closeLink(PlayerId member, std::uint32_t leave);
    void closeAll(std::uint32_t leave);

    // Data received from a member, without the kind byte, in arrival order.
    std::vector<std::vector<std::uint8_t>> receivedFrom(PlayerId member) const;
    // Waits until pred (called under the rogue's lock) holds; false after the limit.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit);
    std::uint16_t port() const;

private:
    struct State;
    std::unique_ptr<State> p_;
};

// An ENet link to one port that knows nothing of the session layer: any connect data, any bytes. A
// thread of its own services it; its socket is bound like the rogue member's.
class RawLink
{
public:
    RawLink();
    ~RawLink();
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    // Links to 127.0.0.1 at port with the given connect data; true once the link is up.
    bool open(std::uint16_t port, std::uint32_t connectData, std::chrono::milliseconds limit);
    bool send(const std::vector<std::uint8_t>& bytes, bool guaranteed);
    bool up() const;

private:
    struct State;
    std::unique_ptr<State> p_;
};

// Sends datagrams from a UDP socket of its own (bound to 127.0.0.1 in the session port range) to
// 127.0.0.1 at port; how many it sent.
std::size_t sendDatagrams(std::uint16_t port, const std::vector<std::vector<std::uint8_t>>& datagrams);

} // namespace sessiontest
