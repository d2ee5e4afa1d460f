/*
 * Declares a small hierarchy of read-only type records and the store that owns them. Each layer
 * adds its own data to the base record and takes it through the constructor, after which there are
 * accessors but no setters. Callers ask the store for a type by name and get a const pointer, or
 * null, that stays owned by the store. The lists sit behind a forward-declared implementation
 * class, so users of this header do not depend on how they are kept.
 */
#pragma once
// The types of objects that creatures and wizards carry, from "data/handheld.dat": food,
// enchanted items, campaign artifacts, talismans and the one mana sprite type.

#include "game/data/dataparser.hpp"
#include "game/data/handheldobjectdata.hpp"
#include "system/pathname.hpp"

#include <memory>
#include <optional>
#include <vector>

class VLPhysSpellData;

// Adds what an object needs in an inventory. The mana sprite is stored as this very type, while
// food, artifacts and enchanted items derive from it.
class VLPhysInventoryObjectData : public VLPhysHandHeldObjectData
{
public:
    // Groups the inventory values so that the constructors of the derived types can pass them up
    // as one argument.
    struct Inventory
    {
        string iconModelName;
        string iconTextureName;
        string cursorModelName;
        double cursorScale = 0.0;
        // The two flags start false here, but the file reader presets them by kind before it
        // parses a block.
        bool perishable = false;
        bool aggregable = false;
        // One shot is the default both here and for a block without the key.
        std::uint32_t shots = 1;
    };

    VLPhysInventoryObjectData(const string& name, std::int32_t weight, std::int32_t displayStringId,
                              const Inventory& inventory, bool useable);

    const string& iconModelName() const { return inventory_.iconModelName; }
    const string& iconTextureName() const { return inventory_.iconTextureName; }
    const string& cursorModelName() const { return inventory_.cursorModelName; }
    double cursorScale() const { return inventory_.cursorScale; }
    bool isPerishable() const { return inventory_.perishable; }
    bool isAggregable() const { return inventory_.aggregable; }
    std::uint32_t shots() const { return inventory_.shots; }
    // True from 2 shots up: the default of 1 gives false, and so does 0.
    bool hasMultipleShots() const { return inventory_.shots > 1; }
    bool isUseable() const { return useable_; }

private:
    Inventory inventory_;
    // Fixed by the kind of object and not by a key in the data file: false for campaign artifacts,
    // true for the other inventory kinds the store builds.
    bool useable_;
};

// Always useable; its nutritional value is 0 when the block gives none.
class VLPhysFoodObjectData : public VLPhysInventoryObjectData
{
public:
    VLPhysFoodObjectData(const string& name, std::int32_t weight, std::int32_t displayStringId,
                         const Inventory& inventory, std::int32_t nutritionalValue);
    std::int32_t nutritionalValue() const { return nutritionalValue_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysFoodObjectData& data);

private:
    std::int32_t nutritionalValue_;
};

// Adds no data of its own. The separate type keeps artifacts apart from other inventory objects
// and fixes them as not useable.
class VLPhysCampaignArtifactData : public VLPhysInventoryObjectData
{
public:
    VLPhysCampaignArtifactData(const string& name, std::int32_t weight, std::int32_t displayStringId,
                               const Inventory& inventory);

    friend std::ostream& operator<<(std::ostream& out, const VLPhysCampaignArtifactData& data);
};

// The spell is held by name and resolved through the spell store when asked for, so the record
// never owns or caches a spell.
class VLPhysEnchantedItemData : public VLPhysInventoryObjectData, public VLPhysDataObserver
{
public:
    // The reader falls back to FRIENDLIES for a word it does not know, so a new value here also
    // needs a comparison in the reader.
    enum ActorDispositionFilter : std::int32_t
    {
        FRIENDLIES = 0,
        HOSTILES,
        INDISCRIMINATE
    };
    // As with the filter, the value 0 is the default and the reader must compare for each further
    // value.
    enum TargetingPattern : std::int32_t
    {
        AFFECT_NEAREST_IN_RANGE = 0,
        AFFECT_ALL_IN_RANGE
    };
    // The defaults here matter for the filter, the pattern and the tactic, which the reader
    // assigns only when their keys are present.
    struct Enchantment
    {
        string associatedSpellName;
        bool affectsOwner = false;
        bool affectsNonOwnerActors = false;
        ActorDispositionFilter actorDispositionFilter = FRIENDLIES;
        TargetingPattern targetingPattern = AFFECT_NEAREST_IN_RANGE;
        // The reader also uses 1 when the key is absent.
        std::int32_t nCastRepetitions = 1;
        // Keeps an absent tactic distinct from one that was given, which a plain string could not
        // do.
        std::optional<string> associatedSpellTactic;
    };

    VLPhysEnchantedItemData(const string& name, std::int32_t weight, std::int32_t displayStringId,
                            const Inventory& inventory, const Enchantment& enchantment);

    // The spell store's spell of the name, looked up on each call so a reload of the spells
    // leaves nothing dangling; null when the store has no such spell.
    const VLPhysSpellData* associatedSpell() const;
    // Nothing to refresh, because no pointer into reloadable data is held.
    void dataReloaded() override {}

    const string& associatedSpellName() const { return enchantment_.associatedSpellName; }
    bool affectsOwner() const { return enchantment_.affectsOwner; }
    bool affectsNonOwnerActors() const { return enchantment_.affectsNonOwnerActors; }
    ActorDispositionFilter actorDispositionFilter() const { return enchantment_.actorDispositionFilter; }
    TargetingPattern targetingPattern() const { return enchantment_.targetingPattern; }
    std::int32_t nCastRepetitions() const { return enchantment_.nCastRepetitions; }
    // Ask this first where the difference between no tactic and an empty one matters, since
    // associatedSpellTactic() gives an empty string for both.
    bool hasAssociatedSpellTactic() const { return enchantment_.associatedSpellTactic.has_value(); }
    // Empty when there is none.
    const string& associatedSpellTactic() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysEnchantedItemData& data);

private:
    Enchantment enchantment_;
};

class VLPhysHandHeldObjectDataStoreImpl;

class VLPhysHandHeldObjectDataStore
{
public:
    // The store of "data/handheld.dat", read on the first call.
    static VLPhysHandHeldObjectDataStore& instance();

    // Public, so a store can also be built from another path, apart from the shared instance.
    explicit VLPhysHandHeldObjectDataStore(const SysPathName& path);
    // Only declared here: the implementation class is incomplete at this point, and deleting it
    // needs its full definition.
    ~VLPhysHandHeldObjectDataStore();
    // The store is the single owner of its entries and hands out pointers to them, so it is not
    // copied.
    VLPhysHandHeldObjectDataStore(const VLPhysHandHeldObjectDataStore&) = delete;
    VLPhysHandHeldObjectDataStore& operator=(const VLPhysHandHeldObjectDataStore&) = delete;

    // These tests run the same list search as the lookups. Where the entry is needed too, call the
    // lookup once and check for null. The kinds are searched separately, so one name may be found
    // in more than one of them.
    bool isFood(std::string_view name) const { return food(name) != nullptr; }
    bool isEnchantedItem(std::string_view name) const { return enchantedItem(name) != nullptr; }
    bool isCampaignArtifact(std::string_view name) const { return campaignArtifact(name) != nullptr; }
    bool isTalisman(std::string_view name) const { return talisman(name) != nullptr; }

    // The first entry of the name, or null.
    const VLPhysFoodObjectData* food(std::string_view name) const;
    const VLPhysEnchantedItemData* enchantedItem(std::string_view name) const;
    const VLPhysCampaignArtifactData* campaignArtifact(std::string_view name) const;
    const VLPhysHandHeldObjectData* talisman(std::string_view name) const;

    // The name of an entry chosen at random; empty for an empty list.
    string randomFoodName() const;
    string randomEnchantedItemName() const;
    string randomCampaignArtifactName() const;
    string randomTalismanName() const;

    // Null when the file has none.
    const VLPhysInventoryObjectData* manaSprite() const;

    // The counts include entries with duplicate names, which the lookups cannot reach.
    std::size_t nFood() const;
    std::size_t nEnchantedItems() const;
    std::size_t nCampaignArtifacts() const;
    std::size_t nTalismans() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysHandHeldObjectDataStore& store);

private:
    // Set in the constructor and not replaced afterwards, so the methods use it without a null
    // check.
    std::unique_ptr<VLPhysHandHeldObjectDataStoreImpl> pImpl_;
};
