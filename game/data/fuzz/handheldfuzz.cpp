// Fuzz harness of the hand-held object types reader ("data/handheld.dat"): the store read from the
// input, a random name of every kind looked up in every kind, an enchanted item's spell and the
// mana sprite asked for, and the debug print run over every entry.

#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/handheldobjectstore.hpp"

#include <ostream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    const VLPhysHandHeldObjectDataStore store(*path);
    std::size_t sum = store.nFood() + store.nEnchantedItems() + store.nCampaignArtifacts() + store.nTalismans();
    for (const string& name : {store.randomFoodName(), store.randomEnchantedItemName(),
                               store.randomCampaignArtifactName(), store.randomTalismanName()})
        sum += store.isFood(name.c_str()) + store.isEnchantedItem(name.c_str()) +
               store.isCampaignArtifact(name.c_str()) + store.isTalisman(name.c_str());
    if (const VLPhysEnchantedItemData* pItem = store.enchantedItem(store.randomEnchantedItemName().c_str()))
        sum += pItem->associatedSpell() != nullptr;
    if (const VLPhysInventoryObjectData* pMana = store.manaSprite())
        sum += pMana->shots();
    gdFuzzNullStream() << store;
    return sum == 1234567 ? 1 : 0;
}
