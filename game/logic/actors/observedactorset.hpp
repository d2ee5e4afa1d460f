#pragma once
// VLLogObservedActorSet: a set of actors that stays correct when one of them is deleted. The set
// observes every member and drops it when the actor tells that it is going away, with no call
// from the set's owner. Members are kept in world-id order, so that walking the set goes alike
// on every computer and in every replay. The nodes of every set come from one pool, made with
// the first set and released with the last. Main thread only.

#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <memory_resource>
#include <set>

class VLLogActor;

class VLLogObservedActorSet : public W4dObserver
{
public:
    // By world id, then by address for two actors that share one.
    struct ByWorldId
    {
        bool operator()(const VLLogActor* pA, const VLLogActor* pB) const;
    };
    using Actors = std::pmr::set<VLLogActor*, ByWorldId>;
    using const_iterator = Actors::const_iterator;

    VLLogObservedActorSet();
    // Stops observing every member.
    ~VLLogObservedActorSet() override;
    VLLogObservedActorSet(const VLLogObservedActorSet&) = delete;
    VLLogObservedActorSet& operator=(const VLLogObservedActorSet&) = delete;

    // Callers test contains first.
    void add(VLLogActor* pActor);
    void remove(VLLogActor* pActor);
    bool contains(const VLLogActor* pActor) const;
    bool empty() const { return pActors_->empty(); }
    std::size_t size() const { return pActors_->size(); }
    const_iterator begin() const { return pActors_->begin(); }
    const_iterator end() const { return pActors_->end(); }

    // Event 0: the member is going away and leaves the set.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Whether the shared pool exists (while at least one set does).
    static bool hasSharedPool();

    friend std::ostream& operator<<(std::ostream& out, const VLLogObservedActorSet& set);

private:
    static std::pmr::memory_resource* acquirePool();
    static void releasePool();

    // Destroyed before the pool is released.
    std::unique_ptr<Actors> pActors_;
};
