/*
 * Keeps an actor's carried objects in two lists, useable and non-useable, with a running total
 * weight and counts of mana sprites and summoning items, so that queries need not walk the lists.
 * Adding updates the list and totals first, then tells the observers. Removal has two levels: the
 * entry methods take an object off the books without deleting it, while removeUseable and
 * removeNonUseable detach it, clear leftover entries and delete it. Observers hear of additions
 * and of the inventory's end, not of removals.
 */
#include "game/logic/actors/inventory.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/inventoryobject.hpp"

#include "maths/transform3d.hpp"
#include "persistence/list.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

// The body behind VLLogInventory, which saves it through a pointer. The observers are not saved
// and must register again after a load.
class VLLogInventoryImpl
{
public:
    explicit VLLogInventoryImpl(VLLogActor* pOwner) : pOwner_(pOwner) {}
    VLLogInventoryImpl() = default;

    static const char* perClassName() { return "VLLogInventoryImpl"; }
    // The order in the stream is not that of the declarations: both counts come before the total
    // weight. perRead has to follow the same order.
    friend void perWrite(PerOstream& out, const VLLogInventoryImpl& impl)
    {
        out << static_cast<const VLLogActor*>(impl.pOwner_) << impl.weightLimit_ << impl.nManaSprites_
            << impl.nSummoningItems_ << impl.totalWeight_ << impl.useableObjects_ << impl.nonUseableObjects_;
    }
    friend void perRead(PerIstream& in, VLLogInventoryImpl& impl)
    {
        perReadLinkPointer(in, impl.pOwner_);
        in >> impl.weightLimit_ >> impl.nManaSprites_ >> impl.nSummoningItems_ >> impl.totalWeight_ >>
            impl.useableObjects_ >> impl.nonUseableObjects_;
        // Entries are left as read: pointers to objects read later are set at the item's end. A
        // damaged file's null or repeated entries are passed over when the objects go.
    }

    // Told once each, over a copy: an observer may remove itself (or another) meanwhile.
    template <class Tell>
    void tellObservers(Tell tell)
    {
        // With observers A, B and C, if A removes B while being told, B is skipped and C is still
        // told. One added meanwhile waits for the next event.
        const std::vector<VLLogInventoryObserver*> observers = observers_;
        for (VLLogInventoryObserver* pObserver : observers)
            if (std::find(observers_.begin(), observers_.end(), pObserver) != observers_.end())
                tell(*pObserver);
    }

    // The count that a usable object adds to or takes from.
    std::int32_t* counterOf(const VLLogUseableInventoryObject& object)
    {
        // Tested first, so a mana sprite is never counted as a summoning item as well. Adding and
        // removing both ask here, and the counts stay right only if an object gives the same
        // answer both times.
        if (object.objectType() == MANA_SPRITE)
            return &nManaSprites_;
        if (object.isSummoningItem())
            return &nSummoningItems_;
        return nullptr;
    }

    // May be null, as after a failed read, so it is tested before use.
    VLLogActor* pOwner_ = nullptr;
    std::int32_t weightLimit_ = 57;
    std::int32_t totalWeight_ = 0;
    std::int32_t nManaSprites_ = 0;
    std::int32_t nSummoningItems_ = 0;
    VLLogInventory::UseableObjects useableObjects_;
    VLLogInventory::NonUseableObjects nonUseableObjects_;
    std::vector<VLLogInventoryObserver*> observers_;
};

VLLogInventory::VLLogInventory(VLLogActor* pOwner) : pImpl_(new VLLogInventoryImpl(pOwner)) {}

// There is no body until perRead makes one. The accessors use it unchecked, so such an inventory
// can only be read or destroyed before that.
VLLogInventory::VLLogInventory(PerConstructor) : pImpl_(nullptr) {}

VLLogInventory::~VLLogInventory()
{
    // Told while the body still exists, so an observer can still query the inventory or remove
    // itself from it.
    if (pImpl_)
        pImpl_->tellObservers([](VLLogInventoryObserver& observer) { observer.inventoryDeleted(); });
    delete pImpl_;
}

VLLogActor* VLLogInventory::owner()
{
    return pImpl_->pOwner_;
}

const VLLogActor* VLLogInventory::owner() const
{
    return pImpl_->pOwner_;
}

std::int32_t VLLogInventory::weightLimit() const
{
    return pImpl_->weightLimit_;
}

std::int32_t VLLogInventory::totalWeight() const
{
    return pImpl_->totalWeight_;
}

bool VLLogInventory::isEmpty() const
{
    return pImpl_->useableObjects_.empty() && pImpl_->nonUseableObjects_.empty();
}

bool VLLogInventory::hasUseableObjects() const
{
    return !pImpl_->useableObjects_.empty();
}

bool VLLogInventory::hasManaSprites() const
{
    return pImpl_->nManaSprites_ > 0;
}

bool VLLogInventory::hasSummoningItems() const
{
    return pImpl_->nSummoningItems_ > 0;
}

std::size_t VLLogInventory::nUseableObjects() const
{
    return pImpl_->useableObjects_.size();
}

std::size_t VLLogInventory::nNonUseableObjects() const
{
    return pImpl_->nonUseableObjects_.size();
}

// The weight limit is not enforced here, and an object added twice is listed and weighed twice.
void VLLogInventory::addUseable(VLLogUseableInventoryObject* pObject)
{
    VLLogInventoryImpl& impl = *pImpl_;
    impl.useableObjects_.push_back(pObject);
    impl.totalWeight_ += pObject->weight();
    if (std::int32_t* pCounter = impl.counterOf(*pObject))
        ++*pCounter;
    // Comes after the list and counts are updated, so the owner's check can already find the new
    // object.
    if (impl.pOwner_)
        impl.pOwner_->requestAutoUseObjectCheck();
    impl.tellObservers([pObject](VLLogInventoryObserver& observer) { observer.useableObjectAdded(pObject); });
}

void VLLogInventory::addNonUseable(VLLogNonUseableInventoryObject* pObject)
{
    VLLogInventoryImpl& impl = *pImpl_;
    impl.nonUseableObjects_.push_back(pObject);
    impl.totalWeight_ += pObject->weight();
    impl.tellObservers([pObject](VLLogInventoryObserver& observer) { observer.nonUseableObjectAdded(pObject); });
}

void VLLogInventory::removeUseableEntry(VLLogUseableInventoryObject* pObject)
{
    VLLogInventoryImpl& impl = *pImpl_;
    const auto found = std::find(impl.useableObjects_.begin(), impl.useableObjects_.end(), pObject);
    // Returning here keeps the total right when an object is removed twice: with a total of 12 and
    // a weight of 5, the first call leaves 7 and the second changes nothing.
    if (found == impl.useableObjects_.end())
        return;
    impl.useableObjects_.erase(found);
    // A half-read object of a failed load has no record to weigh.
    if (pObject->hasObjectData())
        impl.totalWeight_ -= pObject->weight();
    if (std::int32_t* pCounter = impl.counterOf(*pObject))
        --*pCounter;
}

void VLLogInventory::removeNonUseableEntry(VLLogNonUseableInventoryObject* pObject)
{
    VLLogInventoryImpl& impl = *pImpl_;
    const auto found = std::find(impl.nonUseableObjects_.begin(), impl.nonUseableObjects_.end(), pObject);
    if (found == impl.nonUseableObjects_.end())
        return;
    impl.nonUseableObjects_.erase(found);
    // A half-read object of a failed load has no record to weigh.
    if (pObject->hasObjectData())
        impl.totalWeight_ -= pObject->weight();
}

bool VLLogInventory::containsUseable(const VLLogUseableInventoryObject* pObject) const
{
    const UseableObjects& list = pImpl_->useableObjects_;
    return std::find(list.begin(), list.end(), pObject) != list.end();
}

bool VLLogInventory::containsNonUseable(const VLLogNonUseableInventoryObject* pObject) const
{
    const NonUseableObjects& list = pImpl_->nonUseableObjects_;
    return std::find(list.begin(), list.end(), pObject) != list.end();
}

// Editing this list directly bypasses the weight, the counts and the observers.
VLLogInventory::UseableObjects& VLLogInventory::useableObjects()
{
    return pImpl_->useableObjects_;
}

const VLLogInventory::UseableObjects& VLLogInventory::useableObjects() const
{
    return pImpl_->useableObjects_;
}

VLLogInventory::NonUseableObjects& VLLogInventory::nonUseableObjects()
{
    return pImpl_->nonUseableObjects_;
}

const VLLogInventory::NonUseableObjects& VLLogInventory::nonUseableObjects() const
{
    return pImpl_->nonUseableObjects_;
}

// Nothing here adjusts the weight or counts itself; that happens in removeUseableEntry. A null
// pointer skips the detaching and just clears null entries from the list. The object must have
// been made with new, and the pointer is dead afterwards.
void VLLogInventory::removeUseable(VLLogUseableInventoryObject* pObject)
{
    if (pObject)
        pObject->detach();
    // Every entry of it goes, also those a damaged save repeated.
    pImpl_->useableObjects_.remove(pObject);
    delete pObject;
}

void VLLogInventory::removeNonUseable(VLLogNonUseableInventoryObject* pObject)
{
    if (pObject)
        pObject->detach();
    pImpl_->nonUseableObjects_.remove(pObject);
    delete pObject;
}

void VLLogInventory::removeIfUsedUp(VLLogUseableInventoryObject* pObject)
{
    // Only exactly 0 counts as used up: an object reporting -1 stays. The caller must not use the
    // pointer after this call unless it knows that uses were left.
    if (pObject && pObject->usesLeft() == 0)
        removeUseable(pObject);
}

void VLLogInventory::clear()
{
    // Takes the front afresh each time, because a removal changes the list. Each call drops all
    // entries of the front pointer, null ones included, so the loop ends.
    while (!pImpl_->useableObjects_.empty())
        removeUseable(pImpl_->useableObjects_.front());
    while (!pImpl_->nonUseableObjects_.empty())
        removeNonUseable(pImpl_->nonUseableObjects_.front());
}

void VLLogInventory::dropAll()
{
    // One routine serves both lists, with the matching remove method passed in. An object is
    // dropped only if it asks for that and the owner has an entity to give the position; otherwise
    // it is deleted.
    const auto dropOrDelete = [this](auto& list, auto remove) {
        while (!list.empty())
        {
            auto* pObject = list.front();
            if (pObject && pObject->dropsOnOwnerDeath() && pImpl_->pOwner_ && pImpl_->pOwner_->hasEntity())
            {
                // After this call the object is only compared by address unless it is still at the
                // front of the list.
                pObject->placeInWorld(pImpl_->pOwner_->globalTransform());
                // Placing drops it from its owner; one still listed is deleted.
                if (!list.empty() && list.front() == pObject)
                    (this->*remove)(pObject);
            }
            else
                (this->*remove)(pObject);
        }
    };
    dropOrDelete(pImpl_->useableObjects_, &VLLogInventory::removeUseable);
    dropOrDelete(pImpl_->nonUseableObjects_, &VLLogInventory::removeNonUseable);
}

void VLLogInventory::addObserver(VLLogInventoryObserver* pObserver)
{
    // Keeps each observer listed once, so it hears each event once.
    if (!hasObserver(pObserver))
        pImpl_->observers_.push_back(pObserver);
}

void VLLogInventory::removeObserver(VLLogInventoryObserver* pObserver)
{
    std::vector<VLLogInventoryObserver*>& observers = pImpl_->observers_;
    observers.erase(std::remove(observers.begin(), observers.end(), pObserver), observers.end());
}

bool VLLogInventory::hasObserver(VLLogInventoryObserver* pObserver) const
{
    const std::vector<VLLogInventoryObserver*>& observers = pImpl_->observers_;
    return std::find(observers.begin(), observers.end(), pObserver) != observers.end();
}

void VLLogInventory::print(std::ostream& out) const
{
    out << "Inventory: Useable objects: " << nUseableObjects() << ", Non-useable objects: " << nNonUseableObjects()
        << '\n';
}

void perWrite(PerOstream& out, const VLLogInventory& inventory)
{
    out << static_cast<const VLLogInventoryImpl*>(inventory.pImpl_);
}

void perRead(PerIstream& in, VLLogInventory& inventory)
{
    // The old body goes with its observers, who are not told. The pointer is cleared so that the
    // test below can recognise a read that produced no body.
    delete inventory.pImpl_;
    inventory.pImpl_ = nullptr;
    perReadOwnedPointer(in, inventory.pImpl_);
    // A failed read leaves an empty inventory without an owner, so the object stays usable.
    if (!inventory.pImpl_)
        inventory.pImpl_ = new VLLogInventoryImpl(nullptr);
}

std::ostream& operator<<(std::ostream& out, const VLLogInventory& inventory)
{
    out << "VLLogInventory " << static_cast<const void*>(&inventory) << " start\n";
    // Gives only the body's address; print() gives the object counts.
    out << "pImpl_ " << static_cast<const void*>(inventory.pImpl_) << '\n';
    out << "VLLogInventory " << static_cast<const void*>(&inventory) << " end\n";
    return out;
}
