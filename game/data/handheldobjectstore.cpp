/*
 * Reads the hand-held object types from a text file into one list per kind and answers lookups and
 * random picks from them. The store's constructor runs the read, which walks the file by line,
 * takes the first token as the kind of a block, has a block parser fill local variables and then
 * builds one entry from them. Entries are held by unique_ptr and the lists change only during that
 * read, so pointers handed out last as long as the store. The tokeniser lowers the case of the
 * text, so lookups must pass lower-case names.
 */
#include "game/data/handheldobjectstore.hpp"

#include "base/debugprint.hpp"
#include "game/data/blockparser.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/stringidtable.hpp"
#include "game/data/textvalues.hpp"
#include "maths/basicrandom.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

// The inventory is copied into the record. The useable flag does not come from the data file: the
// code that builds each kind passes a constant for it.
VLPhysInventoryObjectData::VLPhysInventoryObjectData(const string& name, std::int32_t weight,
                                                     std::int32_t displayStringId, const Inventory& inventory,
                                                     bool useable)
    : VLPhysHandHeldObjectData(name, weight, displayStringId), inventory_(inventory), useable_(useable)
{
}

// Passes true as the useable flag, so food is useable whatever its block says.
VLPhysFoodObjectData::VLPhysFoodObjectData(const string& name, std::int32_t weight, std::int32_t displayStringId,
                                           const Inventory& inventory, std::int32_t nutritionalValue)
    : VLPhysInventoryObjectData(name, weight, displayStringId, inventory, true), nutritionalValue_(nutritionalValue)
{
}

std::ostream& operator<<(std::ostream& out, const VLPhysFoodObjectData& data)
{
    baseWriteDebugStart(out, "VLPhysFoodObjectData", &data);
    baseWriteDebugEnd(out, "VLPhysFoodObjectData", &data);
    return out;
}

// Passes false as the useable flag, which sets artifacts apart from food, enchanted items and the
// mana sprite.
VLPhysCampaignArtifactData::VLPhysCampaignArtifactData(const string& name, std::int32_t weight,
                                                       std::int32_t displayStringId, const Inventory& inventory)
    : VLPhysInventoryObjectData(name, weight, displayStringId, inventory, false)
{
}

std::ostream& operator<<(std::ostream& out, const VLPhysCampaignArtifactData& data)
{
    baseWriteDebugStart(out, "VLPhysCampaignArtifactData", &data);
    baseWriteDebugEnd(out, "VLPhysCampaignArtifactData", &data);
    return out;
}

// Useable, as food is. The enchantment is copied in and names its spell by string, so no spell has
// to be loaded when the item is built.
VLPhysEnchantedItemData::VLPhysEnchantedItemData(const string& name, std::int32_t weight, std::int32_t displayStringId,
                                                 const Inventory& inventory, const Enchantment& enchantment)
    : VLPhysInventoryObjectData(name, weight, displayStringId, inventory, true), enchantment_(enchantment)
{
}

const VLPhysSpellData* VLPhysEnchantedItemData::associatedSpell() const
{
    return VLPhysSpellDataStore::instance().spellData(std::string_view(enchantment_.associatedSpellName));
}

const string& VLPhysEnchantedItemData::associatedSpellTactic() const
{
    // The result is a reference, so the case without a tactic needs a string that outlives the
    // call; this one static serves all such items.
    static const string none;
    return enchantment_.associatedSpellTactic ? *enchantment_.associatedSpellTactic : none;
}

std::ostream& operator<<(std::ostream& out, const VLPhysEnchantedItemData& data)
{
    baseWriteDebugStart(out, "VLPhysEnchantedItemData", &data);
    baseWriteDebugEnd(out, "VLPhysEnchantedItemData", &data);
    return out;
}

namespace
{
// A linear scan in file order with an exact, case-sensitive comparison. When two blocks share a
// name the earlier one is found and the later one stays in the list, where it still counts towards
// the size and the random picks.
template <typename T>
const T* first(const std::vector<std::unique_ptr<T>>& list, std::string_view name)
{
    for (const auto& pEntry : list)
        if (pEntry->name() == name)
            return pEntry.get();
    return nullptr;
}

// An empty list must be caught first, since there would be no element to index.
template <typename T>
string randomName(const std::vector<std::unique_ptr<T>>& list)
{
    if (list.empty())
        return string();
    MexBasicRandom random;
    // Scales the random number to an index, which stays below the size as long as next() is below
    // range(). With 5 entries and a number at half the range this gives 5 * 1/2, rounded down to
    // index 2. The multiplication must come first: dividing first would round down to 0 for such
    // numbers.
    const std::size_t index = list.size() * static_cast<std::size_t>(random.next()) / MexBasicRandom::range();
    return list[index]->name();
}

template <typename T>
void append(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> pEntry)
{
    // Room for 64 entries is set aside on the first append to save early regrowth; it is no limit.
    // When the vector does grow, only the unique_ptrs move, so the entries keep their addresses.
    if (list.empty())
        list.reserve(64);
    list.push_back(std::move(pEntry));
}
} // namespace

// Holds the parsed lists out of the header. The store fills them through read() and afterwards
// only looks at them.
class VLPhysHandHeldObjectDataStoreImpl
{
public:
    void read(const SysPathName& path);

    std::vector<std::unique_ptr<VLPhysFoodObjectData>> food;
    std::vector<std::unique_ptr<VLPhysEnchantedItemData>> enchantedItems;
    std::vector<std::unique_ptr<VLPhysCampaignArtifactData>> artifacts;
    // Talismans use the base type, as they have a name and a display string but no inventory data.
    std::vector<std::unique_ptr<VLPhysHandHeldObjectData>> talismans;
    // Stays null until a manasprite block is read.
    std::unique_ptr<VLPhysInventoryObjectData> pManaSprite;
};

// Each pass of the loop handles one line that may open a block. Both continue statements still go
// through parseNextLine() in the loop header, so every path moves on to a new line.
void VLPhysHandHeldObjectDataStoreImpl::read(const SysPathName& path)
{
    utlReportInformation("Parsing hand held object types data file.");
    // Must be declared before the tokeniser that is built on it, so that it is destroyed after it.
    const auto pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    const VLPhysStringIdTable& strings = VLPhysStringIdTable::instance();
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const string kind = tokeniser.tokens()[0];
        const bool isFood = kind == "food";
        // Both spellings lead to the same type.
        const bool isArtifact = kind == "campaign_artifact" || kind == "campaign_artefact";
        const bool isMana = kind == "manasprite";
        const bool isEnchanted = kind == "enchanted_item";
        // Handled apart from the other kinds because a talisman takes none of the inventory keys.
        if (kind == "talisman")
        {
            string name;
            string display;
            bool nameFound = false;
            bool displayFound = false;
            // Set before parsing, because this form of addString is given a found flag where the
            // others below are given a default value.
            display = "ids_spell_description_none";
            VLPhysBlockParser parser(tokeniser, false);
            parser.addString("name", &name, &nameFound);
            parser.addString("displaystring", &display, &displayFound);
            parser.parse();
            // The weight of a talisman is fixed at 0, as its parser has no weight key.
            append(talismans, std::make_unique<VLPhysHandHeldObjectData>(name, 0, strings.id(display)));
            continue;
        }
        // A line whose first token is none of the known kinds is passed over without a message.
        if (!(isFood || isArtifact || isMana || isEnchanted))
            continue;

        // The mana sprite is the one kind with a built-in name; the others start empty and take
        // theirs from the block.
        string name = isMana ? string("manasprite") : string();
        string display;
        std::int32_t weight = 0;
        std::int32_t nutrition = 0;
        std::int32_t shots = 1;
        VLPhysInventoryObjectData::Inventory inventory;
        // These are the defaults of the kind, which the block may override: food is perishable,
        // the mana sprite is both perishable and aggregable, and artifacts and enchanted items are
        // neither.
        inventory.perishable = isFood || isMana;
        inventory.aggregable = isMana;
        VLPhysEnchantedItemData::Enchantment enchantment;
        string disposition;
        string pattern;
        string tactic;
        bool dispositionFound = false;
        bool patternFound = false;
        bool tacticFound = false;

        VLPhysBlockParser parser(tokeniser, false);
        // Name and weight are not registered for the mana sprite, so its block cannot replace the
        // fixed name, and its weight is 0.
        if (!isMana)
        {
            parser.addString("name", &name, "");
            parser.addInt("weight", &weight, 0);
        }
        parser.addString("displaystring", &display, "");
        parser.addString("iconmodelname", &inventory.iconModelName, "");
        parser.addString("icontexturename", &inventory.iconTextureName, "");
        parser.addString("cursormodelname", &inventory.cursorModelName, "");
        parser.addDouble("cursorscale", &inventory.cursorScale, 0.0);
        parser.addInt("shots", &shots, 1);
        // The current value is passed as the default, so the preset of the kind survives when the
        // key is absent. A food block without the key stays perishable, while an enchanted item
        // without it is not.
        parser.addBool("perishable", &inventory.perishable, inventory.perishable);
        parser.addBool("aggregable", &inventory.aggregable, inventory.aggregable);
        if (isFood)
            parser.addInt("nutritionalvalue", &nutrition, 0);
        if (isEnchanted)
        {
            parser.addString("associated_spell", &enchantment.associatedSpellName, "");
            parser.addInt("ncastrepetitions", &enchantment.nCastRepetitions, 1);
            parser.addBool("affectsowner", &enchantment.affectsOwner, false);
            parser.addBool("affectsnonowneractors", &enchantment.affectsNonOwnerActors, false);
            // The next three keys use found flags, so that the code after parse() can tell an
            // absent key from one that was given.
            parser.addString("actordispositionfilter", &disposition, &dispositionFound);
            parser.addString("targetingpattern", &pattern, &patternFound);
            parser.addString("associatedspelltactic", &tactic, &tacticFound);
        }
        // The parser was given the addresses of the locals above, so they hold the file's values
        // only after this call. The shot count, the display id and the enum values are therefore
        // worked out below it.
        parser.parse();
        inventory.shots = static_cast<std::uint32_t>(shots);
        const std::int32_t displayId = strings.id(display);

        if (isFood)
            append(food, std::make_unique<VLPhysFoodObjectData>(name, weight, displayId, inventory, nutrition));
        else if (isArtifact)
            append(artifacts, std::make_unique<VLPhysCampaignArtifactData>(name, weight, displayId, inventory));
        else if (isMana)
        {
            // Only the first manasprite block counts; later ones are parsed and then dropped, in
            // line with the first-entry rule of the name lookups.
            if (pManaSprite == nullptr)
                pManaSprite = std::make_unique<VLPhysInventoryObjectData>(name, 0, displayId, inventory, true);
        }
        else
        {
            // The tokeniser has lowered the case, so the word is raised again to match the
            // constants: "hostiles" becomes "HOSTILES". A word that is neither of the two compared
            // gives FRIENDLIES, which is also the default when the key is absent.
            const string upperDisposition = vlPhysUpperCased(disposition);
            if (dispositionFound)
                enchantment.actorDispositionFilter = upperDisposition == "HOSTILES" ? VLPhysEnchantedItemData::HOSTILES
                                                     : upperDisposition == "INDISCRIMINATE"
                                                         ? VLPhysEnchantedItemData::INDISCRIMINATE
                                                         : VLPhysEnchantedItemData::FRIENDLIES;
            // Any other word leaves the default, AFFECT_NEAREST_IN_RANGE.
            if (patternFound && vlPhysUpperCased(pattern) == "AFFECT_ALL_IN_RANGE")
                enchantment.targetingPattern = VLPhysEnchantedItemData::AFFECT_ALL_IN_RANGE;
            // The optional is filled only when the key was present, which is what
            // hasAssociatedSpellTactic() reports.
            if (tacticFound)
                enchantment.associatedSpellTactic = tactic;
            append(enchantedItems,
                   std::make_unique<VLPhysEnchantedItemData>(name, weight, displayId, inventory, enchantment));
        }
    }
}

VLPhysHandHeldObjectDataStore& VLPhysHandHeldObjectDataStore::instance()
{
    // A function-local static, so the file is parsed once, inside the first call. If the
    // constructor throws, the static stays unbuilt and the next call tries the read again.
    static VLPhysHandHeldObjectDataStore store(SysPathName("data/handheld.dat"));
    return store;
}

// The implementation object has to exist before read() fills it, so a constructed store is already
// loaded.
VLPhysHandHeldObjectDataStore::VLPhysHandHeldObjectDataStore(const SysPathName& path)
    : pImpl_(std::make_unique<VLPhysHandHeldObjectDataStoreImpl>())
{
    pImpl_->read(path);
}

// Defined here, where the implementation class is complete, because unique_ptr needs the full type
// to delete it.
VLPhysHandHeldObjectDataStore::~VLPhysHandHeldObjectDataStore() = default;

const VLPhysFoodObjectData* VLPhysHandHeldObjectDataStore::food(std::string_view name) const
{
    return first(pImpl_->food, name);
}

const VLPhysEnchantedItemData* VLPhysHandHeldObjectDataStore::enchantedItem(std::string_view name) const
{
    return first(pImpl_->enchantedItems, name);
}

const VLPhysCampaignArtifactData* VLPhysHandHeldObjectDataStore::campaignArtifact(std::string_view name) const
{
    return first(pImpl_->artifacts, name);
}

const VLPhysHandHeldObjectData* VLPhysHandHeldObjectDataStore::talisman(std::string_view name) const
{
    return first(pImpl_->talismans, name);
}

// This and the three functions after it return a copy of a name, which can be handed to the
// matching lookup. With duplicate names that lookup may give an earlier entry than the one picked.
string VLPhysHandHeldObjectDataStore::randomFoodName() const
{
    return randomName(pImpl_->food);
}
string VLPhysHandHeldObjectDataStore::randomEnchantedItemName() const
{
    return randomName(pImpl_->enchantedItems);
}
string VLPhysHandHeldObjectDataStore::randomCampaignArtifactName() const
{
    return randomName(pImpl_->artifacts);
}
string VLPhysHandHeldObjectDataStore::randomTalismanName() const
{
    return randomName(pImpl_->talismans);
}

const VLPhysInventoryObjectData* VLPhysHandHeldObjectDataStore::manaSprite() const
{
    // The store keeps ownership, so callers must not delete the result.
    return pImpl_->pManaSprite.get();
}

std::size_t VLPhysHandHeldObjectDataStore::nFood() const
{
    return pImpl_->food.size();
}
std::size_t VLPhysHandHeldObjectDataStore::nEnchantedItems() const
{
    return pImpl_->enchantedItems.size();
}
std::size_t VLPhysHandHeldObjectDataStore::nCampaignArtifacts() const
{
    return pImpl_->artifacts.size();
}
std::size_t VLPhysHandHeldObjectDataStore::nTalismans() const
{
    return pImpl_->talismans.size();
}

// Nests the marks of the implementation inside those of the store; the entries themselves are not
// written.
std::ostream& operator<<(std::ostream& out, const VLPhysHandHeldObjectDataStore& store)
{
    baseWriteDebugStart(out, "VLPhysHandHeldObjectDataStore", &store);
    baseWriteDebugStart(out, "VLPhysHandHeldObjectDataStoreImpl", store.pImpl_.get());
    baseWriteDebugEnd(out, "VLPhysHandHeldObjectDataStoreImpl", store.pImpl_.get());
    baseWriteDebugEnd(out, "VLPhysHandHeldObjectDataStore", &store);
    return out;
}
