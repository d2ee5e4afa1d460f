// A campaign character's inventory between battles: taken over from a wizard that leaves alive,
// stocking the next wizard, the list's operations, the shelf of the inventory screen, and saving.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobjectshelf.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/usererror.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Follows a character's objects from a wizard's hands into lasting entries and back, through the
// entry list, the screen's shelf and a byte stream. A container that accepts an entry owns it;
// take and takeSlot hand it back to the test, and a refused entry stays with the caller. Order is
// checked through the list's printed form, so one string compares names, count and sequence
// together. The first test works on the wizard's side, the other two on the containers alone.
class CharacterInventoryTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        // Entries of four classes are read back through their common base in the saving test,
        // which relies on this registration.
        vlLogRegisterPersistentClasses();
        at(0.0);
    }

    // Hands back the object it was given, so a test can make and hold one in a single expression.
    // The holder keeps the object; the test does not delete it.
    template <class Object>
    static Object* heldBy(VLLogActor& actor, Object* pObject)
    {
        pObject->setQuietPickUp(true);
        pObject->pickUp(actor, false);
        return pObject;
    }
    // The form is the class name and a colon, then each name followed by a space, then a line end;
    // an empty list still prints its heading.
    static std::string printed(const VLLogCharacterInventory& inventory)
    {
        std::ostringstream text;
        text << inventory;
        return text.str();
    }
    // The store's record is dereferenced unchecked, so the data must know the name.
    static VLLogCharacterInventoryEntry* bread(std::uint32_t uses)
    {
        return new VLLogFoodEntry(*VLPhysHandHeldObjectDataStore::instance().food("bread"), uses);
    }
    static VLLogCharacterInventoryEntry* crown()
    {
        return new VLLogCampaignArtifactEntry(*VLPhysHandHeldObjectDataStore::instance().campaignArtifact("crown"));
    }
    static VLLogCharacterInventoryEntry* wand()
    {
        return new VLLogEnchantedItemEntry(*VLPhysHandHeldObjectDataStore::instance().enchantedItem("fire_wand"), 1);
    }
};

TEST_F(CharacterInventoryTest, AWizardLeavingAliveLeavesItsLastingObjectsAndTheNextIsStockedWithThem)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f);
    ASSERT_NE(pWizard, nullptr);
    VLLogCharacterData& character = pWizard->characterData();
    heldBy(*pWizard, new VLLogCampaignArtifact("crown"));
    heldBy(*pWizard, new VLLogFoodObject("bread"));
    heldBy(*pWizard, new VLLogFoodObject("apple"));
    // Unlinking a living wizard rewrites the entries from what it holds. The objects went in as
    // crown, bread, apple and come out as bread, crown.
    character.unlinkWizard();
    VLLogCharacterInventory& entries = character.inventory();
    ASSERT_EQ(entries.size(), 2u) << "the apple perishes";
    EXPECT_EQ(printed(entries), "VLLogCharacterInventory: bread crown \n") << "usable objects first";
    // The cast to a reference throws on a wrong class, so the test fails there instead of reading
    // through null. An untouched bread has 2 uses, the number the next wizard's bread must show.
    EXPECT_EQ(dynamic_cast<VLLogFoodEntry&>(*entries.entry(0)).usesLeft(), 2u);
    EXPECT_EQ(pWizard->inventory().nUseableObjects(), 2u) << "the objects stay with the wizard";

    // The next wizard of the character is stocked; its old objects went first.
    VLLogWizard* pNext = nullptr;
    // The new wizard comes back through the last argument and is dereferenced at once, hence the
    // assertion.
    ASSERT_TRUE(VLLogActorMaker::createWizard(&VLLogScenario::instance().raceProcess(RACE_1), "wizard_law",
                                              MexTransform3d(MexPoint3d(20.0f, 10.0f, 0.0f)), &character, &pNext));
    VLLogInventory& stocked = pNext->inventory();
    ASSERT_EQ(stocked.nUseableObjects(), 1u);
    ASSERT_EQ(stocked.nNonUseableObjects(), 1u);
    VLLogUseableInventoryObject* pBread = stocked.useableObjects().front();
    EXPECT_EQ(pBread->usesLeft(), 2u);
    // Entries are turned into objects in list order: the bread is entry 0 and so the one that is
    // not quiet, the crown follows quietly.
    EXPECT_FALSE(pBread->isQuietPickUp()) << "the first object made shows the pick-up";
    EXPECT_TRUE(stocked.nonUseableObjects().front()->isQuietPickUp());
    EXPECT_EQ(entries.size(), 2u) << "the entries stay";

    // This makes two usable objects. Stocking again must leave one; if it only added, there would
    // be three.
    heldBy(*pNext, new VLLogFoodObject("bread"));
    entries.stockInventory(stocked);
    EXPECT_EQ(stocked.nUseableObjects(), 1u) << "what it held was deleted first";

    // A wizard that died leaves the entries as they were.
    stocked.clear();
    // The wizard's hands were emptied before its death, so taking over from it now would leave an
    // empty list. Bread and crown still being printed shows that nothing was taken over.
    pNext->setHitPoints(0);
    character.unlinkWizard();
    EXPECT_TRUE(character.isDead());
    EXPECT_EQ(printed(entries), "VLLogCharacterInventory: bread crown \n");
}

TEST_F(CharacterInventoryTest, TakeAddAndTheShelfKeepTheEntriesInOrder)
{
    VLLogCharacterInventory inventory;
    EXPECT_EQ(printed(inventory), "VLLogCharacterInventory: \n");
    VLLogCharacterInventoryEntry* pFirst = bread(1);
    VLLogCharacterInventoryEntry* pSecond = crown();
    inventory.add(pFirst);
    inventory.add(pSecond);
    inventory.add(wand());
    // Taking closes the gap: bread, crown, wand becomes crown, wand. Adding the bread again puts
    // it last, and the slot numbers below depend on that order.
    std::unique_ptr<VLLogCharacterInventoryEntry> taken(inventory.take(0));
    EXPECT_EQ(taken.get(), pFirst);
    EXPECT_EQ(inventory.size(), 2u);
    EXPECT_EQ(inventory.entry(0), pSecond);
    inventory.add(taken.release());

    // Onto the shelf and back, as the inventory screen does.
    VLLogInventoryObjectShelf shelf;
    EXPECT_EQ(shelf.capacity(), 30u);
    // A miss answers the capacity, so the result must be checked before it is used as a slot
    // number.
    EXPECT_EQ(shelf.indexOf(pFirst), 30u) << "on no slot";
    // Taking from the front keeps the order: crown in slot 0, wand in 1, bread in 2.
    while (inventory.size() > 0)
        ASSERT_TRUE(shelf.addToFirstEmptySlot(inventory.take(0)));
    EXPECT_EQ(shelf.slot(0), pSecond);
    EXPECT_EQ(shelf.indexOf(pFirst), 2u);
    EXPECT_TRUE(shelf.contains(pFirst));
    VLLogCharacterInventoryEntry* pMoved = shelf.takeSlot(0);
    EXPECT_TRUE(shelf.isSlotEmpty(0));
    // The slots are now wand 1, bread 2 and crown 7, which gives the printed order after the walk
    // back.
    ASSERT_TRUE(shelf.setSlot(7, pMoved));
    for (std::size_t i = 0; i < shelf.capacity(); ++i)
        if (!shelf.isSlotEmpty(i))
            inventory.add(shelf.takeSlot(i));
    EXPECT_EQ(printed(inventory), "VLLogCharacterInventory: fire_wand bread crown \n") << "in slot order";

    // Refusals keep every entry: an occupied slot, a bad index, a full shelf.
    const std::uint32_t errors = BaseUserError::instance().recoverableErrorCount();
    ASSERT_TRUE(shelf.setSlot(3, bread(2)));
    // The crown is offered with get() and not release(), because a refusal must leave it with this
    // pointer, which deletes it at the end.
    std::unique_ptr<VLLogCharacterInventoryEntry> refused(crown());
    EXPECT_FALSE(shelf.setSlot(3, refused.get()));
    EXPECT_EQ(dynamic_cast<VLLogFoodEntry*>(shelf.slot(3))->usesLeft(), 2u);
    EXPECT_FALSE(shelf.setSlot(30, refused.get()));
    EXPECT_EQ(shelf.takeSlot(30), nullptr);
    EXPECT_EQ(shelf.slot(31), nullptr);
    // Four calls report an error: the occupied slot, setSlot and takeSlot at 30, and slot at 31.
    // The counter is shared, so only the difference counts.
    EXPECT_EQ(BaseUserError::instance().recoverableErrorCount() - errors, 4u);
    while (shelf.hasEmptySlot())
        ASSERT_TRUE(shelf.addToFirstEmptySlot(crown()));
    EXPECT_FALSE(shelf.addToFirstEmptySlot(refused.get())) << "full: the entry stays the caller's";
    EXPECT_FALSE(shelf.contains(refused.get()));
    shelf.clear();
    EXPECT_TRUE(shelf.isSlotEmpty(3));
}

TEST_F(CharacterInventoryTest, ASavedCharacterInventoryReadsBackEntryByEntry)
{
    VLLogCharacterInventory inventory;
    inventory.add(bread(1));
    inventory.add(crown());
    inventory.add(wand());
    inventory.add(new VLLogManaSpriteEntry(1));
    std::ostringstream target(std::ios::binary);
    {
        // The inner scope ends the output object before the bytes are taken from the stream.
        PerOstream out(target);
        out << inventory;
    }
    const std::string bytes = target.str();

    VLLogCharacterInventory back(PerConstructor{});
    {
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        in >> back;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    EXPECT_EQ(printed(back), printed(inventory));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back.entry(2)->objectType(), ENCHANTED_ITEM);
    EXPECT_EQ(dynamic_cast<VLLogEnchantedItemEntry&>(*back.entry(2)).usesLeft(), 1u);

    // Read into a list that holds entries: they are replaced. A cut stream fails cleanly.
    {
        // The list still holds its four entries here; reading that appended would leave eight.
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        in >> inventory;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    EXPECT_EQ(inventory.size(), 4u);
    VLLogCharacterInventory cut(PerConstructor{});
    // Six bytes short, the data end inside what was written. Only the failure is checked, not what
    // the list holds afterwards.
    std::istringstream source(bytes.substr(0, bytes.size() - 6), std::ios::binary);
    PerIstream in(source);
    in >> cut;
    EXPECT_TRUE(in.failed());
}
} // namespace
