/*
 * Passes operations to actors, marking them as user orders on both paths; giveOrder leaves the
 * decision to the actor, issue queues without asking.
 */
#include "game/screens/ingame/ioperationsminister.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/operation.hpp"

#include "base/debugprint.hpp"

#include <ostream>

void VLGuiIOperationsMinister::giveOrder(VLLogActor& actor, VLLogOperation* pOperation, std::int32_t mode)
{
    // Marked before the hand-over, because the call below may delete the operation.
    pOperation->markAsUserOrder();
    actor.giveOrderIfAccepted(pOperation, mode);
}

void VLGuiIOperationsMinister::issue(VLLogActor& actor, VLLogOperation* pOperation, std::int32_t mode)
{
    pOperation->markAsUserOrder();
    actor.giveOrder(pOperation, mode);
}

std::ostream& operator<<(std::ostream& out, const VLGuiIOperationsMinister& minister)
{
    baseWriteDebugStart(out, "VLGuiIOperationsMinister", &minister);
    baseWriteDebugEnd(out, "VLGuiIOperationsMinister", &minister);
    return out;
}
