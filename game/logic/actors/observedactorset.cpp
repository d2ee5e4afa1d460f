/*
 * Keeps a sorted set of actors in step with their lifetimes. Adding an actor also attaches the set
 * as its observer, removing one detaches it, and event 0 from an actor drops its entry. The sets
 * share one counted memory pool, which the constructor acquires and the destructor releases.
 */
#include "game/logic/actors/observedactorset.hpp"

#include "game/logic/actors/actor.hpp"

#include <functional>
#include <memory>
#include <ostream>

namespace
{
struct SharedPool
{
    std::unique_ptr<std::pmr::unsynchronized_pool_resource> pResource;
    std::size_t users = 0;
};

SharedPool& sharedPool()
{
    static SharedPool pool;
    return pool;
}
} // namespace

// An actor's clientData must not change while it is a member, or find and erase may miss it.
bool VLLogObservedActorSet::ByWorldId::operator()(const VLLogActor* pA, const VLLogActor* pB) const
{
    const std::uint32_t a = pA->clientData();
    const std::uint32_t b = pB->clientData();
    if (a != b)
        return a < b;
    return std::less<const VLLogActor*>()(pA, pB);
}

std::pmr::memory_resource* VLLogObservedActorSet::acquirePool()
{
    SharedPool& pool = sharedPool();
    if (pool.users++ == 0)
        pool.pResource = std::make_unique<std::pmr::unsynchronized_pool_resource>();
    return pool.pResource.get();
}

void VLLogObservedActorSet::releasePool()
{
    SharedPool& pool = sharedPool();
    if (--pool.users == 0)
        pool.pResource.reset();
}

bool VLLogObservedActorSet::hasSharedPool()
{
    return sharedPool().pResource != nullptr;
}

VLLogObservedActorSet::VLLogObservedActorSet() : pActors_(std::make_unique<Actors>(ByWorldId(), acquirePool())) {}

VLLogObservedActorSet::~VLLogObservedActorSet()
{
    for (VLLogActor* pActor : *pActors_)
        pActor->detach(this);
    // Done by hand, since members are otherwise destroyed after the destructor body, when the pool
    // may be gone.
    pActors_.reset();
    releasePool();
}

void VLLogObservedActorSet::add(VLLogActor* pActor)
{
    // A second add of the same actor inserts nothing and so attaches nothing.
    if (pActors_->insert(pActor).second)
        pActor->attach(this);
}

void VLLogObservedActorSet::remove(VLLogActor* pActor)
{
    if (pActors_->erase(pActor) != 0)
        pActor->detach(this);
}

bool VLLogObservedActorSet::contains(const VLLogActor* pActor) const
{
    return pActors_->find(const_cast<VLLogActor*>(pActor)) != pActors_->end();
}

bool VLLogObservedActorSet::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // Compares addresses, so the sort key of an actor that is going away is not read.
    for (auto it = pActors_->begin(); it != pActors_->end(); ++it)
        if (static_cast<W4dSubject*>(*it) == pSubject)
        {
            pActors_->erase(it);
            break;
        }
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLLogObservedActorSet& set)
{
    const void* pAddress = &set;
    return out << "VLLogObservedActorSet " << pAddress << " start\n"
               << "VLLogObservedActorSet " << pAddress << " end\n";
}
