/*
 * Hands an operation to an actor, either through the actor's acceptance test or past it, and
 * deletes the operation itself when there is no actor, so a caller has given up its pointer on
 * both paths.
 */
#include "game/logic/orders/ioperationsminister.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/operation.hpp"

#include <ostream>

bool VLLogIOperationsMinister::tryIssue(VLLogActor* pActor, VLLogOperation* pOperation, std::int32_t mode)
{
    if (!pActor)
    {
        delete pOperation;
        return false;
    }
    return pActor->giveOrderIfAccepted(pOperation, mode);
}

void VLLogIOperationsMinister::issue(VLLogActor* pActor, VLLogOperation* pOperation, std::int32_t mode)
{
    if (!pActor)
    {
        delete pOperation;
        return;
    }
    pActor->giveOrder(pOperation, mode);
}

std::ostream& operator<<(std::ostream& out, const VLLogIOperationsMinister& minister)
{
    // The cast to a plain pointer makes the stream print the object's address, which is all there
    // is to show.
    const void* address = &minister;
    return out << "VLLogIOperationsMinister " << address << " start\n"
               << "VLLogIOperationsMinister " << address << " end\n";
}
