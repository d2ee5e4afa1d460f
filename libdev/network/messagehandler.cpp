/*
 * Supplies the defaults for handlers: one that does not override fillBandwidth adds no bytes, and
 * printing shows only the address.
 */
#include "network/messagehandler.hpp"

#include <ostream>

NetMessageHandler::~NetMessageHandler() = default;

bool NetMessageHandler::fillBandwidth(const std::uint8_t**, std::uint32_t*, std::uint32_t) { return false; }

std::ostream& operator<<(std::ostream& out, const NetMessageHandler& handler)
{
    const void* pAddress = &handler;
    return out << "NetMessageHandler " << pAddress << " start\n" << "NetMessageHandler " << pAddress << " end\n";
}
