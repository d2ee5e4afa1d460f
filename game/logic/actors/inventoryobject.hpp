#pragma once
// The hand-held objects that an actor can hold in its inventory. VLLogInventoryObject: the owner,
// attaching and detaching, the one-second transfer after a pick-up or a gift, giving to another
// actor (message 46), dropping into the world (message 47) and, while it lies in the world, the
// automatic pick-up by a creature nearby (checked once a second). VLLogUseableInventoryObject:
// the uses left and using the object on an actor (message 45); it tells its observers event 1,
// data 6 after each use and data 5 when it leaves its owner. VLLogNonUseableInventoryObject:
// carried only; a creature hands it on to its master wizard, a computer wizard of a party member
// in a single-player game to the player's wizard.
//
// Saved after the hand-held part: the owner (a pointer); a usable object then its uses (an
// unsigned int). The transfer is not saved: a read object is never in transfer.

#include "game/logic/actors/handheldobject.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogCharacterInventoryEntry;
class VLLogInventory;
class VLPhysInventoryObjectData;

class VLLogInventoryObject : public VLLogHandHeldObject
{
public:
    using PerBase = VLLogHandHeldObject;

    VLLogInventoryObject();
    explicit VLLogInventoryObject(std::uint32_t worldId);
    explicit VLLogInventoryObject(PerConstructor);
    ~VLLogInventoryObject() override;

    // In the world: the automatic pick-up, again in a second; held: never due.
    double update(const double& maxCPUTime, std::uint32_t) override;
    const VLPhysHandHeldObjectData& typeData() const override;
    // pickUpBy and dropFromOwner.
    void onPickedUp(VLLogActor& actor) override;
    void onPlacedInWorld(const MexTransform3d& transform) override;

    // The entry that keeps the object between battles; owned by the caller.
    virtual VLLogCharacterInventoryEntry* makeCharacterInventoryEntry() const = 0;
    virtual bool dropsOnOwnerDeath() const;
    virtual const VLPhysInventoryObjectData& objectData() const = 0;
    // False only for an object whose read failed before its kind's record.
    virtual bool hasObjectData() const { return true; }
    // Called by the wizard for each of its usable objects after a load; nothing.
    virtual void restoreAfterLoad(VLLogActor& actor);

    VLLogActor* owner() { return pOwner_; }
    const VLLogActor* owner() const { return pOwner_; }
    bool hasOwner() const { return pOwner_ != nullptr; }
    // Needs an owner.
    VLLogInventory& ownerInventory() const;

    // Into the actor's inventory, with its pick-up effect unless the pick-up is quiet (shown by
    // whoever holds the object then).
    void attach(VLLogActor& actor);
    void detach();
    // The subject's observers.
    using VLLogHandHeldObject::attach;
    using VLLogHandHeldObject::detach;
    // Needs an owner; message 46 when the owner's race is driven here in a session.
    void giveTo(VLLogActor& newOwner);
    // Whether the actor may receive the object as a gift: any actor.
    virtual bool canBeGivenTo(const VLLogActor& actor) const;
    // Before the end of the transfer, in world time.
    bool isInTransfer() const;
    void startTransfer(double seconds);
    static double transferTime() { return 1.0; }

    void pickUpBy(VLLogActor& actor);
    // Out of the owner's inventory (message 47 when its race is driven here in a session).
    void dropFromOwner(const MexTransform3d& transform);
    // The first creature near the object that may take it is sent for it; one that was idle
    // stands still again afterwards.
    void autoPickUpCheck();

    static const char* perClassName() { return "VLLogInventoryObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogInventoryObject& object);
    friend void perRead(PerIstream& in, VLLogInventoryObject& object);
    friend std::ostream& operator<<(std::ostream& out, const VLLogInventoryObject& object);

protected:
    virtual void addToOwnerInventory() = 0;
    virtual void removeFromOwnerInventory() = 0;
    // After giveTo has attached the object to its new owner (the one holding it then); nothing.
    virtual void ownerChanged(VLLogActor&) {}
    // Each kind's destructor calls this: an object deleted by another (its process at the end of a
    // game, say) leaves its holder's inventory first, so the inventory keeps no dangling entry.
    void leaveOwner();

private:
    VLLogActor* pOwner_ = nullptr;
    double transferEndTime_ = 0.0;
};

class VLLogUseableInventoryObject : public VLLogInventoryObject
{
public:
    using PerBase = VLLogInventoryObject;

    explicit VLLogUseableInventoryObject(std::uint32_t uses);
    VLLogUseableInventoryObject(std::uint32_t worldId, std::uint32_t uses);
    explicit VLLogUseableInventoryObject(PerConstructor);

    // Message 45 in a session unless it came from the network; the effect; one use fewer (never
    // below 0); observers told (1, 6); deleted by the owner's inventory when no use is left, so
    // the object may be gone when this returns.
    void useOn(VLLogActor& target, bool fromNetwork);
    std::uint32_t usesLeft() const { return usesLeft_; }
    bool isUsedUp() const { return usesLeft_ == 0; }
    bool canBeUsedOnOwner() { return canBeUsedOn(*owner()); }

    virtual bool isSummoningItem() const;
    // The effect of one use.
    virtual void applyTo(VLLogActor& target) = 0;
    virtual bool canBeUsedOn(VLLogActor& target);
    virtual bool wantsToBeUsedByOwner();

    static const char* perClassName() { return "VLLogUseableInventoryObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogUseableInventoryObject& object);
    friend void perRead(PerIstream& in, VLLogUseableInventoryObject& object);
    friend std::ostream& operator<<(std::ostream& out, const VLLogUseableInventoryObject& object);

protected:
    void addToOwnerInventory() override;
    void removeFromOwnerInventory() override;

private:
    std::uint32_t usesLeft_ = 0;
};

class VLLogNonUseableInventoryObject : public VLLogInventoryObject
{
public:
    using PerBase = VLLogInventoryObject;

    VLLogNonUseableInventoryObject() = default;
    explicit VLLogNonUseableInventoryObject(std::uint32_t worldId);
    explicit VLLogNonUseableInventoryObject(PerConstructor);

    static const char* perClassName() { return "VLLogNonUseableInventoryObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogNonUseableInventoryObject& object);
    friend void perRead(PerIstream& in, VLLogNonUseableInventoryObject& object);
    friend std::ostream& operator<<(std::ostream& out, const VLLogNonUseableInventoryObject& object);

protected:
    // Then on to the master wizard, or to the player's wizard (see above).
    void addToOwnerInventory() override;
    void removeFromOwnerInventory() override;
};
