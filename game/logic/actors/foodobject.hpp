#pragma once
// VLLogFoodObject: food of "data/handheld.dat", a usable inventory object that heals the mobile
// actor eating it by its nutritional value, with the type's "shots" as its uses. A mobile actor
// is hungry for it when its class eats and it wants to eat it (the local player's wizard always;
// another when the damage taken is at least the value, or at half its maximum or below).
// VLLogFoodEntry keeps it between battles with its uses.
//
// Both are saved with the type's name in raw mode (a 4-byte length, the characters) after their
// base; the entry then its uses (an unsigned int). A name the data store lacks fails the read.

#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/actors/inventoryobject.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLPhysFoodObjectData;

class VLLogFoodObject : public VLLogUseableInventoryObject
{
public:
    using PerBase = VLLogUseableInventoryObject;

    // The type must be food of the data store.
    explicit VLLogFoodObject(std::string_view typeName);
    VLLogFoodObject(std::uint32_t worldId, std::string_view typeName);
    VLLogFoodObject(const VLPhysFoodObjectData& data, std::uint32_t uses);
    explicit VLLogFoodObject(PerConstructor);
    ~VLLogFoodObject() override;

    VLLogHandHeldObjectType objectType() const override { return FOOD; }
    bool appealsTo(const VLLogActor& actor) const override;
    VLLogCharacterInventoryEntry* makeCharacterInventoryEntry() const override;
    const VLPhysInventoryObjectData& objectData() const override;
    bool hasObjectData() const override { return pFoodData_ != nullptr; }
    // The use effect of the food's model, then the healing.
    void applyTo(VLLogActor& target) override;
    bool canBeUsedOn(VLLogActor& target) override;
    bool wantsToBeUsedByOwner() override;

    std::int32_t nutritionalValue() const;
    const VLPhysFoodObjectData& foodData() const { return *pFoodData_; }

    // This class and its entry's.
    static void registerPersistence();

    static const char* perClassName() { return "VLLogFoodObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogFoodObject& object);
    friend void perRead(PerIstream& in, VLLogFoodObject& object);
    friend std::ostream& operator<<(std::ostream& out, const VLLogFoodObject& object);

private:
    // The hunger rule for the actor.
    bool isHungry(const VLLogActor& actor) const;

    const VLPhysFoodObjectData* pFoodData_ = nullptr;
};

class VLLogFoodEntry : public VLLogCharacterInventoryEntry
{
public:
    using PerBase = VLLogCharacterInventoryEntry;

    VLLogFoodEntry(const VLPhysFoodObjectData& data, std::uint32_t usesLeft);
    explicit VLLogFoodEntry(PerConstructor);

    VLLogHandHeldObjectType objectType() const override { return FOOD; }
    const VLPhysInventoryObjectData& objectData() const override;
    void createObjectFor(VLLogActor& actor, bool quiet) const override;
    std::uint32_t usesLeft() const { return usesLeft_; }

    static const char* perClassName() { return "VLLogFoodEntry"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogFoodEntry& entry);
    friend void perRead(PerIstream& in, VLLogFoodEntry& entry);

private:
    const VLPhysFoodObjectData* pFoodData_ = nullptr;
    std::uint32_t usesLeft_ = 0;
};
