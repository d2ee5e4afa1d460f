#pragma once
// VLLogIOperationsMinister: the one entry point through which every maker of an order hands an
// operation to an actor, with a queue mode (0 replace, 1 append, 2 interrupt). Ownership of the
// operation passes in the call. No state.

#include <cstdint>
#include <iosfwd>

class VLLogActor;
class VLLogOperation;

class VLLogIOperationsMinister
{
public:
    // Given when the actor accepts orders; otherwise (and for no actor) the operation is deleted
    // and the answer is false, so the maker must not use it afterwards.
    static bool tryIssue(VLLogActor* pActor, VLLogOperation* pOperation, std::int32_t mode);
    // Given without the acceptance test: a copy of an order given on the computer that drives the
    // actor is never refused here.
    static void issue(VLLogActor* pActor, VLLogOperation* pOperation, std::int32_t mode);

    // "VLLogIOperationsMinister <address> start" and "... end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogIOperationsMinister& minister);
};
