#pragma once
// VLLogCommandId: ties an order to its copies on the other players' computers: the world id of
// the ordered actor and a sequence number from one process-wide 16-bit counter, which starts at 0
// and is saved with the game. (0, 0) means none.
//
// Saved under "VLLogCommandId": the actor id, then the sequence number, each an "unsigned short".

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogCommandId
{
public:
    VLLogCommandId() = default;
    VLLogCommandId(std::uint16_t actorId, std::uint16_t sequence) : actorId_(actorId), sequence_(sequence) {}

    // A new id for the actor: the counter's value, then the counter moves on (wrapping at 65,536).
    static VLLogCommandId next(std::uint16_t actorId);
    static std::uint16_t counter();
    static void setCounter(std::uint16_t value);

    std::uint16_t actorId() const { return actorId_; }
    std::uint16_t sequence() const { return sequence_; }

    friend bool operator==(const VLLogCommandId&, const VLLogCommandId&) = default;

    static const char* perClassName() { return "VLLogCommandId"; }
    friend void perWrite(PerOstream& out, const VLLogCommandId& id);
    friend void perRead(PerIstream& in, VLLogCommandId& id);

    // "VLLogCommandId: " the actor id, a blank and the sequence number.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCommandId& id);

private:
    std::uint16_t actorId_ = 0;
    std::uint16_t sequence_ = 0;
};
