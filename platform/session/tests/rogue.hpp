#pragma once
// A member of a session that speaks the session layer's wire format over an ENet host of its own and
// does what the layer never does: closes one link and keeps the others, forges control messages, sends
// bytes that do not add up. It joins as any peer does (join request, then a link to every member
// announced); a thread of its own services its links. Its socket is bound to 127.0.0.1 on a port at
// the top of the session port range.

#include "platform/session/session.hpp"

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

    // Joins the session whose host listens on 127.0.0.1 at port; true once linked to every member.
    bool join(std::uint16_t port, const std::u16string& name, std::chrono::milliseconds limit);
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

} // namespace sessiontest
