#pragma once
// VLGuiIOperationsMinister: how the in-game interface hands an operation to an actor, with a queue
// mode (0 replaces the actor's orders, 1 appends, 2 interrupts). The operation passes to the call
// and must not be used afterwards. No state.

#include <cstdint>
#include <iosfwd>

class VLLogActor;
class VLLogOperation;

class VLGuiIOperationsMinister
{
public:
    // The player's order: marked as a user order and queued when the actor accepts orders,
    // deleted otherwise.
    static void giveOrder(VLLogActor& actor, VLLogOperation* pOperation, std::int32_t mode);
    // A scripted order (conversations): queued whatever the actor is doing.
    static void issue(VLLogActor& actor, VLLogOperation* pOperation, std::int32_t mode);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIOperationsMinister& minister);
};
