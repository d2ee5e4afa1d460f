#pragma once
// VLLogActorEnchantmentCollectionI: the enchantments of one actor, owned, in the order they were
// added. It decides how a new enchantment combines with one of the same kind, updates them,
// removes them when they run out, and tells them of the victim's death and of entity changes.
//
// An element that takes itself (or another) out while the collection walks its elements (its
// update, a death) is deactivated and unlinked at once and deleted once the walk is over.
//
// Clocks: expiry reads world time; an UPDATE_ENCHANTMENTS event (simulation time) that finds an
// element still ahead of its end, as after a world freeze, schedules another for the world time
// left, so that the end is never missed.
//
// Saved under "VLLogActorEnchantmentCollectionI": the list as a "ctl_list" object (the count, then
// each element through a "VLLogActorEnchantmentI" pointer), then the actor (a pointer).

#include "containers/list.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>
#include <vector>

class VLLogActor;
class VLLogActorEnchantmentI;

class VLLogActorEnchantmentCollectionI
{
public:
    using List = ctl_list<VLLogActorEnchantmentI*>;

    explicit VLLogActorEnchantmentCollectionI(VLLogActor* pActor);
    explicit VLLogActorEnchantmentCollectionI(PerConstructor) {}
    // Removes every element as removeAll does.
    ~VLLogActorEnchantmentCollectionI();
    VLLogActorEnchantmentCollectionI(const VLLogActorEnchantmentCollectionI&) = delete;
    VLLogActorEnchantmentCollectionI& operator=(const VLLogActorEnchantmentCollectionI&) = delete;

    // Takes ownership. The first element of the same kind may absorb it (it is deleted, never
    // activated); one that does not is replaced (deactivated without a broadcast). Otherwise the
    // new one is activated with noBroadcast and appended. The number of elements.
    std::size_t add(VLLogActorEnchantmentI* pEnchantment, bool noBroadcast);
    bool hasCode(VLLogEnchantmentCode code) const;
    // The first element of the code, deactivated with noBroadcast and deleted; nothing without one.
    void removeCode(VLLogEnchantmentCode code, bool noBroadcast);
    // From the last to the first, each deactivated with its broadcast and deleted.
    void removeAll();
    // Those that have expired, each deactivated without a broadcast and deleted.
    void removeExpired();
    void updateAll();
    // Each element told, then its models deleted.
    void notifyVictimDeath();
    void beforeEntityChange();
    void afterEntityChange();
    // Deletes every element without undoing it, for a collection whose actor never came to be (a
    // read that failed).
    void discard();
    // Each element's victim effect made again, then its own refresh.
    void refreshAfterLoad();
    bool isNotEmpty() const { return !list_.empty(); }
    const List& list() const { return list_; }
    VLLogActor* actor() const { return pActor_; }

    // Nothing when empty; else "Enchantments: ", each spell name and a blank, a line end.
    friend std::ostream& operator<<(std::ostream& out, const VLLogActorEnchantmentCollectionI& collection);

    static const char* perClassName() { return "VLLogActorEnchantmentCollectionI"; }
    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentCollectionI& collection);
    // A null element, one of another victim or an inactive one fails the read.
    friend void perRead(PerIstream& in, VLLogActorEnchantmentCollectionI& collection);

private:
    // Deactivated, unlinked and deleted (during a walk: deleted when it ends).
    void removeElement(List::iterator at, bool noBroadcast);
    // Calls the operation of each element that is still in the list when its turn comes.
    template <class Operation>
    void walk(Operation operation);

    // Owned.
    List list_;
    VLLogActor* pActor_ = nullptr;
    // Walks in progress, and the elements taken out during them.
    int walking_ = 0;
    std::vector<VLLogActorEnchantmentI*> removed_;
};
