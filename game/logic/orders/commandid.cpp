/*
 * Draws command ids from one function-local counter, which counter() and setCounter() expose so
 * that a saved game can carry the numbering on.
 */
#include "game/logic/orders/commandid.hpp"

#include <ostream>

namespace
{
std::uint16_t& theCounter()
{
    static std::uint16_t counter = 0;
    return counter;
}
} // namespace

VLLogCommandId VLLogCommandId::next(std::uint16_t actorId)
{
    std::uint16_t& counter = theCounter();
    // The id takes the value before the increment: 65,535 is handed out, then 0.
    return VLLogCommandId(actorId, counter++);
}

std::uint16_t VLLogCommandId::counter()
{
    return theCounter();
}

void VLLogCommandId::setCounter(std::uint16_t value)
{
    theCounter() = value;
}

void perWrite(PerOstream& out, const VLLogCommandId& id)
{
    out << id.actorId_ << id.sequence_;
}

void perRead(PerIstream& in, VLLogCommandId& id)
{
    in >> id.actorId_ >> id.sequence_;
}

std::ostream& operator<<(std::ostream& out, const VLLogCommandId& id)
{
    return out << "VLLogCommandId: " << id.actorId_ << ' ' << id.sequence_;
}
