#pragma once
// VLLogManaSprite: a stored portion of mana ("mana_stored_in_mana_sprite" of the general data,
// read once per run), a usable inventory object that only a wizard collects and uses, while its
// mana is below its maximum. It is never due for the automatic pick-up. All sprites share the
// data store's one mana sprite type. VLLogManaSpriteEntry keeps one between battles with its
// uses.
//
// Saved as the usable inventory object alone; the entry as its uses (an unsigned int).

#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/actors/inventoryobject.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogManaSprite : public VLLogUseableInventoryObject
{
public:
    using PerBase = VLLogUseableInventoryObject;

    // The data store must have its mana sprite type.
    VLLogManaSprite();
    explicit VLLogManaSprite(std::uint32_t worldId);
    // From an entry: a new world id and the uses given.
    static VLLogManaSprite* withUses(std::uint32_t uses);
    explicit VLLogManaSprite(PerConstructor);
    ~VLLogManaSprite() override;

    double update(const double& maxCPUTime, std::uint32_t) override;
    bool isCollectableBy(const VLLogActor& actor) const override;
    // Wizards only.
    bool canBeGivenTo(const VLLogActor& actor) const override;
    VLLogHandHeldObjectType objectType() const override { return MANA_SPRITE; }
    VLLogCharacterInventoryEntry* makeCharacterInventoryEntry() const override;
    const VLPhysInventoryObjectData& objectData() const override;
    // The wizard gains one sprite's mana.
    void applyTo(VLLogActor& target) override;
    // A wizard below its maximum mana.
    bool canBeUsedOn(VLLogActor& target) override;

    // Read on the first call and kept for the run.
    static std::int32_t manaPerSprite();
    // The sprites that hold the amount, not rounded; 0 when a sprite holds no mana.
    static float manaSpriteCount(std::int32_t amount);
    // The sprites of a re-entering wizard: ceil (ceil (maximum x share) / per sprite); 0 for a
    // sprite of no mana.
    static std::int32_t reentrySpriteCount(std::int32_t maxMana, float share, std::int32_t perSprite);

    // This class and its entry's.
    static void registerPersistence();

    static const char* perClassName() { return "VLLogManaSprite"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogManaSprite& sprite);
    friend void perRead(PerIstream& in, VLLogManaSprite& sprite);
    // "VLLogManaSprite  start", "VLLogManaSprite  end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogManaSprite& sprite);

private:
    struct WithUses
    {
        std::uint32_t uses;
    };
    explicit VLLogManaSprite(WithUses uses);
};

class VLLogManaSpriteEntry : public VLLogCharacterInventoryEntry
{
public:
    using PerBase = VLLogCharacterInventoryEntry;

    explicit VLLogManaSpriteEntry(std::uint32_t usesLeft);
    explicit VLLogManaSpriteEntry(PerConstructor);

    VLLogHandHeldObjectType objectType() const override { return MANA_SPRITE; }
    const VLPhysInventoryObjectData& objectData() const override;
    void createObjectFor(VLLogActor& actor, bool quiet) const override;
    std::uint32_t usesLeft() const { return usesLeft_; }

    static const char* perClassName() { return "VLLogManaSpriteEntry"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogManaSpriteEntry& entry);
    friend void perRead(PerIstream& in, VLLogManaSpriteEntry& entry);

private:
    std::uint32_t usesLeft_ = 0;
};
