/*
 * Checks the store of hand-held objects against the demo's own data, then against a small file
 * with odd entries. The first test goes through the shared instance and ends by reloading the
 * spells, to see that an item taken from the store earlier still leads to a current spell. The
 * second builds a store of its own from a file it writes, so its results depend on nothing but
 * that text.
 */
#include "game/data/handheldobjectstore.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/tests/datafixture.hpp"

using gdtest::DataTest;
using gdtest::InDemoRoot;
using gdtest::writeData;

TEST_F(DataTest, TheDemoHandHeldObjects)
{
    InDemoRoot root;
    const VLPhysHandHeldObjectDataStore& store = VLPhysHandHeldObjectDataStore::instance();
    ASSERT_TRUE(store.isFood("apple"));
    // Lookups are case-sensitive. Names are put into lower case when read, as the second test
    // shows with "Apple", so callers must ask in lower case.
    EXPECT_FALSE(store.isFood("Apple"));
    const VLPhysFoodObjectData& apple = *store.food("apple");
    EXPECT_EQ(apple.nutritionalValue(), 20);
    EXPECT_EQ(apple.shots(), 1u);
    EXPECT_TRUE(apple.isPerishable());
    EXPECT_FALSE(apple.isAggregable());
    EXPECT_TRUE(apple.isUseable());
    EXPECT_TRUE(store.food("bread")->hasMultipleShots());
    ASSERT_NE(store.manaSprite(), nullptr);
    EXPECT_EQ(store.manaSprite()->name(), "manasprite");
    EXPECT_TRUE(store.manaSprite()->isAggregable());
    EXPECT_TRUE(store.manaSprite()->isPerishable());
    ASSERT_TRUE(store.isCampaignArtifact("crown"));
    EXPECT_FALSE(store.campaignArtifact("crown")->isUseable());
    ASSERT_TRUE(store.isTalisman("talisman_chaos"));
    EXPECT_EQ(store.talisman("talisman_chaos")->displayStringId(), 1010);
    const VLPhysEnchantedItemData& wand = *store.enchantedItem("fire_wand");
    EXPECT_EQ(wand.nCastRepetitions(), 2);
    EXPECT_TRUE(wand.affectsNonOwnerActors());
    EXPECT_FALSE(wand.affectsOwner());
    EXPECT_EQ(wand.actorDispositionFilter(), VLPhysEnchantedItemData::HOSTILES);
    EXPECT_EQ(wand.targetingPattern(), VLPhysEnchantedItemData::AFFECT_ALL_IN_RANGE);
    EXPECT_EQ(wand.associatedSpellTactic(), "attack_nearest");
    ASSERT_NE(wand.associatedSpell(), nullptr);
    // A reload of the spells leaves the item with the new spell.
    VLPhysSpellDataStoreImpl::instance().reload();
    // The wand was fetched before the reload, so a spell pointer kept from then would no longer
    // match the spell store's own.
    EXPECT_EQ(wand.associatedSpell(), VLPhysSpellDataStore::instance().spellData("firebolt"));
    // Two null pointers would also pass the comparison above.
    EXPECT_NE(wand.associatedSpell(), nullptr);
}

TEST_F(DataTest, HandHeldEntriesAndRandomNames)
{
    const VLPhysHandHeldObjectDataStore store(
        writeData("h.dat", "food\n{\nname Apple\n}\nfood\n{\nname apple\nnutritionalvalue 9\n}\n"
                           "manasprite\n{\nshots 4\n}\nmanasprite\n{\nshots 5\n}\nunknown_kind\n"
                           "campaign_artifact\n{\nname ring\n}\n"
                           "enchanted_item\n{\nname odd\nassociated_spell no_spell\ntargetingpattern sideways\n}\n"));
    ASSERT_TRUE(store.isFood("apple"));
    // Both food names become "apple" and the first entry wins: it gives no nutritional value, so 0
    // is expected and not the 9 of the second.
    EXPECT_EQ(store.food("apple")->nutritionalValue(), 0);
    EXPECT_EQ(store.manaSprite()->shots(), 4u);
    // With a single artifact in the file the random choice can have only one result.
    EXPECT_EQ(store.randomCampaignArtifactName(), "ring");
    EXPECT_EQ(store.randomFoodName(), "apple");
    // A kind without entries gives an empty name.
    EXPECT_EQ(store.randomTalismanName(), "");
    const VLPhysEnchantedItemData& odd = *store.enchantedItem("odd");
    // The unknown word "sideways" leaves the pattern at its default.
    EXPECT_EQ(odd.targetingPattern(), VLPhysEnchantedItemData::AFFECT_NEAREST_IN_RANGE);
    EXPECT_EQ(odd.nCastRepetitions(), 1);
    EXPECT_FALSE(odd.hasAssociatedSpellTactic());
    // A spell name that the spell store does not know gives null and does not keep the item from
    // loading.
    EXPECT_EQ(odd.associatedSpell(), nullptr);
}
