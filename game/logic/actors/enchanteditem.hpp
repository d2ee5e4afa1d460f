#pragma once
// VLLogEnchantedItem: an enchanted item of "data/handheld.dat", a usable inventory object that
// holds a spell. One use casts the item's associated spell, for free, as often as the type's cast
// repetitions, at targets its type chooses: the holder, actors around it by disposition (the
// nearest accepted or all), corpses around it, or a random place in range; or, when the type
// names a spell tactic of the tactics table, at the best targets that tactic rates. The spell is
// made for the holder when the item is picked up or given (for a creature, for its race's wizard,
// else for its race alone); lying in the world or just read, the item has none. The holder never
// uses the item by itself. VLLogEnchantedItemEntry keeps one between battles with its uses.
//
// Both are saved with the type's name in raw mode (a 4-byte length, the characters) after their
// base; the entry then its uses (an unsigned int). A name the data store lacks fails the read. The
// spell is not saved: the holding wizard's restoreAfterLoad makes it again.

#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/orders/spelltacticresult.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class VLLogSpell;
class VLLogSpellTacticI;
class VLPhysEnchantedItemData;

class VLLogEnchantedItem : public VLLogUseableInventoryObject
{
public:
    using PerBase = VLLogUseableInventoryObject;

    // The type must be an enchanted item of the data store; uses are its shots.
    explicit VLLogEnchantedItem(std::string_view typeName);
    VLLogEnchantedItem(std::uint32_t worldId, std::string_view typeName);
    VLLogEnchantedItem(const VLPhysEnchantedItemData& data, std::uint32_t uses);
    explicit VLLogEnchantedItem(PerConstructor);
    ~VLLogEnchantedItem() override;

    VLLogHandHeldObjectType objectType() const override { return ENCHANTED_ITEM; }
    // Attached to the actor, then the spell made for it.
    void onPickedUp(VLLogActor& actor) override;
    VLLogCharacterInventoryEntry* makeCharacterInventoryEntry() const override;
    const VLPhysInventoryObjectData& objectData() const override;
    bool hasObjectData() const override { return pItemData_ != nullptr; }
    // The spell made again with the wizard as its caster.
    void restoreAfterLoad(VLLogActor& wizard) override;
    // The associated spell summons.
    bool isSummoningItem() const override;
    // One use for the wizard: the casts.
    void applyTo(VLLogActor& target) override;
    // A use by the wizard would find a target (with a tactic, the targets are kept for the use).
    // False when the type names a tactic the table lacks: a use then follows the item's own rules.
    bool canBeUsedOn(VLLogActor& target) override;

    const VLPhysEnchantedItemData& itemData() const { return *pItemData_; }
    // Null while the item has no holder, and after a read until restoreAfterLoad.
    const VLLogSpell* spell() const { return pSpell_.get(); }
    // The tactics table's tactic of the type's name, found on each call (the table may have been
    // read again); null when the type names none or the table lacks it.
    VLLogSpellTacticI* tactic() const;
    // The holding wizard took another form: the spell is made again for it.
    void rebindSpell(VLLogActor& wizard);

    // This class and its entry's.
    static void registerPersistence();

    static const char* perClassName() { return "VLLogEnchantedItem"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogEnchantedItem& item);
    friend void perRead(PerIstream& in, VLLogEnchantedItem& item);
    // "VLLogEnchantedItem  start", "VLLogEnchantedItem  end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogEnchantedItem& item);

protected:
    void ownerChanged(VLLogActor& newOwner) override;

private:
    // With a tactic named by the type, an empty list for its targets; no spell.
    void setUpTactic();
    void bindSpell(VLLogActor& holder);
    // The owner is the wizard tested or used for.
    bool hasActorInRange(const VLLogActor& owner) const;
    bool hasCorpseInRange(const VLLogActor& owner) const;
    bool accepts(const VLLogActor& owner, const VLLogActor& actor) const;
    float effectiveRange() const;
    void castAtRandomPlace(const VLLogActor& owner);
    void castAtActors(VLLogActor& owner);
    void castAtCorpses(const VLLogActor& owner);

    const VLPhysEnchantedItemData* pItemData_ = nullptr;
    std::unique_ptr<VLLogSpellTacticTargetingResults> pTargets_;
    std::unique_ptr<VLLogSpell> pSpell_;
};

class VLLogEnchantedItemEntry : public VLLogCharacterInventoryEntry
{
public:
    using PerBase = VLLogCharacterInventoryEntry;

    VLLogEnchantedItemEntry(const VLPhysEnchantedItemData& data, std::uint32_t usesLeft);
    explicit VLLogEnchantedItemEntry(PerConstructor);

    VLLogHandHeldObjectType objectType() const override { return ENCHANTED_ITEM; }
    const VLPhysInventoryObjectData& objectData() const override;
    void createObjectFor(VLLogActor& actor, bool quiet) const override;
    std::uint32_t usesLeft() const { return usesLeft_; }

    static const char* perClassName() { return "VLLogEnchantedItemEntry"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogEnchantedItemEntry& entry);
    friend void perRead(PerIstream& in, VLLogEnchantedItemEntry& entry);

private:
    const VLPhysEnchantedItemData* pItemData_ = nullptr;
    std::uint32_t usesLeft_ = 0;
};
