#pragma once
// VLLogInventory: what an actor carries, in two lists (usable and non-usable objects, each in
// order of arrival), with the total weight, the weight limit (57, compared with nothing) and the
// counts of mana sprites and summoning items. Registered observers hear of arrivals and of the
// inventory's end (each once, in the order registered, an observer removing itself included).
// Objects come and go through their own attach and detach, which add and remove the entries; the
// operations that delete objects detach them first. The destructor deletes no object: the owner
// clears the inventory first.
//
// Saved under "VLLogInventory" as its body, "VLLogInventoryImpl": the owner (a pointer), the
// weight limit, the mana sprites, the summoning items and the total weight (signed ints), then
// the usable and the non-usable objects (each a "ctl_list": the count, then the pointers).
// Observers are not saved.

#include "containers/list.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogActor;
class VLLogInventoryImpl;
class VLLogNonUseableInventoryObject;
class VLLogUseableInventoryObject;

class VLLogInventoryObserver
{
public:
    virtual ~VLLogInventoryObserver() = default;
    virtual void inventoryDeleted() = 0;
    virtual void nonUseableObjectAdded(VLLogNonUseableInventoryObject* pObject) = 0;
    virtual void useableObjectAdded(VLLogUseableInventoryObject* pObject) = 0;
};

class VLLogInventory
{
public:
    using UseableObjects = ctl_list<VLLogUseableInventoryObject*>;
    using NonUseableObjects = ctl_list<VLLogNonUseableInventoryObject*>;

    explicit VLLogInventory(VLLogActor* pOwner);
    explicit VLLogInventory(PerConstructor);
    // Tells every observer inventoryDeleted; deletes no object.
    virtual ~VLLogInventory();
    VLLogInventory(const VLLogInventory&) = delete;
    VLLogInventory& operator=(const VLLogInventory&) = delete;

    VLLogActor* owner();
    const VLLogActor* owner() const;
    std::int32_t weightLimit() const;
    std::int32_t totalWeight() const;

    bool isEmpty() const;
    bool hasUseableObjects() const;
    bool hasManaSprites() const;
    bool hasSummoningItems() const;
    std::size_t nUseableObjects() const;
    std::size_t nNonUseableObjects() const;

    // Appended, weighed and counted; a usable object asks the owner for its automatic-use check.
    // Observers are told.
    void addUseable(VLLogUseableInventoryObject* pObject);
    void addNonUseable(VLLogNonUseableInventoryObject* pObject);
    // Unlinked and unweighed, uncounted; nothing for an object not held. Nobody is told.
    void removeUseableEntry(VLLogUseableInventoryObject* pObject);
    void removeNonUseableEntry(VLLogNonUseableInventoryObject* pObject);
    bool containsUseable(const VLLogUseableInventoryObject* pObject) const;
    bool containsNonUseable(const VLLogNonUseableInventoryObject* pObject) const;
    UseableObjects& useableObjects();
    const UseableObjects& useableObjects() const;
    NonUseableObjects& nonUseableObjects();
    const NonUseableObjects& nonUseableObjects() const;

    // Detached and deleted.
    void removeUseable(VLLogUseableInventoryObject* pObject);
    void removeNonUseable(VLLogNonUseableInventoryObject* pObject);
    // removeUseable once no use is left.
    void removeIfUsedUp(VLLogUseableInventoryObject* pObject);

    // Deletes every object.
    void clear();
    // The owner died: what drops on its owner's death goes into the world, the rest is deleted.
    void dropAll();

    // Once each, told in the order registered.
    void addObserver(VLLogInventoryObserver* pObserver);
    void removeObserver(VLLogInventoryObserver* pObserver);
    bool hasObserver(VLLogInventoryObserver* pObserver) const;

    // "Inventory: Useable objects: n, Non-useable objects: m" and a line end.
    virtual void print(std::ostream& out) const;

    static const char* perClassName() { return "VLLogInventory"; }
    friend void perWrite(PerOstream& out, const VLLogInventory& inventory);
    friend void perRead(PerIstream& in, VLLogInventory& inventory);
    friend std::ostream& operator<<(std::ostream& out, const VLLogInventory& inventory);

private:
    VLLogInventoryImpl* pImpl_;
};
