// The inventory and its objects: lists, counts and observers, using food, transfer and automatic
// use, artifacts handed on to wizards, the automatic pick-up from the world, and saving.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"

#include <sstream>
#include <string>
#include <vector>

using acttest::load;
using acttest::saved;
using wiztest::Listener;

namespace
{
// A usable object of a kind and summoning flag chosen by the test, over the "apple" model.
class TestUseable : public VLLogUseableInventoryObject
{
public:
    using PerBase = VLLogUseableInventoryObject;

    // The base class is given 1 while kind and flag are stored here, so one case can pair any kind
    // with any flag, also a pairing such as a mana sprite that claims to summon.
    TestUseable(VLLogHandHeldObjectType kind, bool summons) : VLLogUseableInventoryObject(1), kind_(kind), summons_(summons)
    {
    }
    // Leaves the owner in this destructor and not in a base one: while this body runs,
    // objectType() and isSummoningItem() still resolve to the overrides above, so an inventory
    // that asks for the kind on removal gets the one it was given on adding.
    ~TestUseable() override { leaveOwner(); }

    VLLogHandHeldObjectType objectType() const override { return kind_; }
    bool isSummoningItem() const override { return summons_; }
    VLLogCharacterInventoryEntry* makeCharacterInventoryEntry() const override { return nullptr; }
    const VLPhysInventoryObjectData& objectData() const override
    {
        // One static record serves every instance, as the function returns a reference that must
        // outlive the call. The 4 is the weight that the count test expects from totalWeight() for
        // one such object.
        static const VLPhysInventoryObjectData data(string("apple"), 4, 0, VLPhysInventoryObjectData::Inventory{}, true);
        return data;
    }
    void applyTo(VLLogActor&) override {}

private:
    VLLogHandHeldObjectType kind_;
    bool summons_;
};

// Notes what it hears; removes itself when the inventory goes, if asked to.
class NotingInventoryObserver : public VLLogInventoryObserver
{
public:
    // Without an argument the observer stays registered to the end. With one, the pointer is only
    // borrowed and is used from inventoryDeleted(), that is, while that inventory is being
    // destroyed.
    explicit NotingInventoryObserver(VLLogInventory* pLeaveOnDeletion = nullptr) : pLeave_(pLeaveOnDeletion) {}
    void inventoryDeleted() override
    {
        ++deleted;
        // The removal happens inside the notification, so the inventory's list of observers
        // changes while it is being walked.
        if (pLeave_)
            pLeave_->removeObserver(this);
    }
    void nonUseableObjectAdded(VLLogNonUseableInventoryObject*) override { ++nonUseable; }
    void useableObjectAdded(VLLogUseableInventoryObject*) override { ++useable; }

    int deleted = 0;
    int nonUseable = 0;
    int useable = 0;

private:
    VLLogInventory* pLeave_;
};

class InventoryTest : public wiztest::WizardWorldTest
{
protected:
    // The fixture's own set-up runs first. Then the classes that a saved inventory may hold are
    // registered, events left from earlier set-up are dropped so that eventsDue() cannot run them,
    // and the clock starts at 0 because the tests name absolute times.
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        VLLogFoodObject::registerPersistence();
        VLLogCampaignArtifact::registerPersistence();
        Persistence::instance().registerClass<VLLogPickUpObjectOperation>();
        SimManager::instance().clearEvents();
        at(0.0);
    }

    MexTransform3d onGround(float x, float y) const { return MexTransform3d(MexPoint3d(x, y, groundAt(x, y))); }

    // Held by the actor, as a pick-up from the world would leave it.
    template <class Object>
    Object* heldBy(VLLogActor& actor, Object* pObject)
    {
        // Set before pickUp(), so that the pick-up itself already counts as a quiet one. The
        // returned object need not belong to the actor afterwards: an artifact may have been
        // handed on to a wizard within the call.
        pObject->setQuietPickUp(true);
        pObject->pickUp(actor, false);
        return pObject;
    }

    // Moves the clock first and then runs what has fallen due by that time. Tests that want the
    // time to pass without any scheduled check running call at() alone.
    static void eventsDue(double t)
    {
        at(t);
        SimManager::instance().executeDueEvents();
    }
};
} // namespace

TEST_F(InventoryTest, CountsFollowTheKindsAndTheWeightHasNoLimit)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    VLLogInventory& inventory = pGoblin->inventory();
    std::ostringstream text;
    inventory.print(text);
    EXPECT_EQ(text.str(), "Inventory: Useable objects: 0, Non-useable objects: 0\n");

    struct Case
    {
        VLLogHandHeldObjectType kind;
        bool summons;
        bool sprites;
        bool summoning;
    };
    // Each object is removed again before the next one comes, so every case starts from zero. The
    // first case sets the summoning flag on a mana sprite and still expects no summoning item: the
    // kind decides before the flag does.
    for (const Case c : {Case{MANA_SPRITE, true, true, false}, Case{ENCHANTED_ITEM, true, false, true},
                         Case{FOOD, false, false, false}})
    {
        auto* pObject = heldBy(*pGoblin, new TestUseable(c.kind, c.summons));
        EXPECT_EQ(inventory.hasManaSprites(), c.sprites) << c.kind;
        EXPECT_EQ(inventory.hasSummoningItems(), c.summoning) << c.kind;
        EXPECT_EQ(inventory.totalWeight(), 4);
        inventory.removeUseable(pObject);
        EXPECT_FALSE(inventory.hasManaSprites());
        EXPECT_FALSE(inventory.hasSummoningItems());
        EXPECT_EQ(inventory.totalWeight(), 0);
    }

    // A crown weighs 3, so 20 of them make 60 and pass the reported limit of 57. All are still
    // taken, which shows that the limit is a figure to read and not a bar to picking up.
    for (int i = 0; i < 20; ++i)
        heldBy(*pGoblin, new VLLogCampaignArtifact("crown"));
    EXPECT_EQ(inventory.nNonUseableObjects(), 20u) << "no weight limit";
    EXPECT_EQ(inventory.totalWeight(), 60);
    EXPECT_EQ(inventory.weightLimit(), 57);
    inventory.dropAll();
    EXPECT_TRUE(inventory.isEmpty());
    EXPECT_EQ(inventory.totalWeight(), 0);
}

TEST_F(InventoryTest, BreadIsUsedUpOverTwoUsesAndObserversHearOnceEach)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    VLLogInventory& inventory = pGoblin->inventory();
    NotingInventoryObserver twice;
    inventory.addObserver(&twice);
    inventory.addObserver(&twice);
    auto* pBread = heldBy(*pGoblin, new VLLogFoodObject("bread"));
    EXPECT_EQ(twice.useable, 1) << "registered twice, told once";
    EXPECT_EQ(twice.nonUseable, 0);
    Listener listener;
    pBread->attach(&listener);

    // At 5 of 30 hit points the bread's 35 would lead to 40; the expected 30 shows the cut at the
    // maximum.
    pGoblin->setHitPoints(5);
    pBread->useOn(*pGoblin, false);
    EXPECT_EQ(pGoblin->hitPoints(), 30) << "healed by 35, up to the maximum";
    ASSERT_TRUE(inventory.containsUseable(pBread));
    EXPECT_EQ(pBread->usesLeft(), 1u);
    // The first use sends a single 6. The second sends another 6 and then a 5, so the 5 comes only
    // with the use that finishes the bread, and after the notice of that use.
    EXPECT_EQ(listener.seen, (std::vector<std::int32_t>{6}));

    // The goblin is at its maximum by now, yet the use is still spent. From here on pBread points
    // to a deleted object, so the check asks the inventory whether it holds anything and does not
    // pass the pointer.
    pBread->useOn(*pGoblin, false);
    EXPECT_FALSE(inventory.hasUseableObjects()) << "used up, gone (and deleted)";
    EXPECT_EQ(listener.seen, (std::vector<std::int32_t>{6, 6, 5}));

    // One removal has to undo both registrations: the count stays at 1 when the apple arrives. It
    // also matters for lifetime, as the observer is a local of this test.
    inventory.removeObserver(&twice);
    heldBy(*pGoblin, new VLLogFoodObject("apple"));
    EXPECT_EQ(twice.useable, 1) << "nothing after removeObserver";

    // The ones left are told of the end, also after one removes itself.
    auto* pInventory = new VLLogInventory(nullptr);
    NotingInventoryObserver leaving(pInventory);
    NotingInventoryObserver staying;
    pInventory->addObserver(&leaving);
    pInventory->addObserver(&staying);
    // The observer that removes itself was registered first. If its removal upset the walk over
    // the list, the one behind it would be skipped and staying.deleted would remain 0.
    delete pInventory;
    EXPECT_EQ(leaving.deleted, 1);
    EXPECT_EQ(staying.deleted, 1);
}

TEST_F(InventoryTest, AnObjectIsInTransferForOneSecondAndAutomaticUseWaitsForIt)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    // With 10 of 30 hit points the goblin is hungry, so when the check at 0.999 s leaves the apple
    // alone, the transfer is the only reason left.
    pGoblin->setHitPoints(10);
    auto* pApple = new VLLogFoodObject("apple");
    // The apple lies some 7 units from the goblin. pickUpObject() takes it at once all the same,
    // without a walk, and the transfer starts at time 0.
    pApple->placeInWorld(onGround(15.0f, 5.0f));
    pGoblin->pickUpObject(*pApple, false);
    ASSERT_TRUE(pGoblin->inventory().containsUseable(pApple));
    EXPECT_TRUE(pApple->isInTransfer());
    at(0.999);
    EXPECT_TRUE(pApple->isInTransfer());
    pGoblin->autoUseObjectCheck();
    EXPECT_EQ(pGoblin->hitPoints(), 10) << "in transfer: not used";
    at(1.0);
    EXPECT_FALSE(pApple->isInTransfer());
    // The two times bracket the scheduled check: nothing has happened by 1.019 s and the apple is
    // eaten by 1.021 s. The check thus falls shortly after the transfer ends at 1.0 s, when the
    // object may be used.
    eventsDue(1.019);
    EXPECT_EQ(pGoblin->hitPoints(), 10);
    eventsDue(1.021);
    EXPECT_EQ(pGoblin->hitPoints(), 30) << "eaten by the automatic-use check";
    EXPECT_TRUE(pGoblin->inventory().isEmpty());
}

TEST_F(InventoryTest, HungerFollowsTheDamageOrHalfTheHitPointsAndThePlayersWizardAlwaysEats)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    // This apple is never picked up, so no inventory owns it and it can live on the stack and be
    // asked about again and again.
    VLLogFoodObject apple("apple");
    struct Case
    {
        std::int32_t hitPoints;
        bool hungry;
    };
    // The goblin's maximum is 30, so the edge lies at 15: at 16 it refuses, at exactly half it
    // eats. The three questions asked in the loop must agree at every value, or a creature would
    // go for food it then cannot use.
    for (const Case c : {Case{30, false}, Case{25, false}, Case{16, false}, Case{15, true}, Case{10, true}})
    {
        pGoblin->setHitPoints(c.hitPoints);
        EXPECT_EQ(pGoblin->wantsToEat(apple), c.hungry) << c.hitPoints;
        EXPECT_EQ(apple.canBeUsedOn(*pGoblin), c.hungry) << c.hitPoints;
        EXPECT_EQ(apple.appealsTo(*pGoblin), c.hungry) << c.hitPoints;
    }

    // A wizard of race 1 is the local player's. He may eat at full health, where the goblin with
    // 30 of 30 was refused, and applyTo() must then leave his hit points at the maximum.
    VLLogWizard* pWizard = makeWizard("wizard_law", 20.0f, 20.0f, RACE_1);
    ASSERT_TRUE(pWizard->isLocalPlayerWizard());
    const std::int32_t full = pWizard->hitPoints();
    EXPECT_TRUE(apple.canBeUsedOn(*pWizard)) << "at full health";
    apple.applyTo(*pWizard);
    EXPECT_EQ(pWizard->hitPoints(), full) << "heals nothing at full health";
}

TEST_F(InventoryTest, ArtifactsGoToTheMasterWizardAndCreaturesHandOnWhatTheyCannotUse)
{
    VLLogWizard* pWizard = makeWizard("wizard_chaos", 30.0f, 30.0f, RACE_2);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 15.0f, 5.0f, RACE_2);
    pGoblin->setMasterWizard(pWizard);
    NotingInventoryObserver goblinView;
    NotingInventoryObserver wizardView;
    pGoblin->inventory().addObserver(&goblinView);
    pWizard->inventory().addObserver(&wizardView);

    auto* pCrown = new VLLogCampaignArtifact("crown");
    pCrown->placeInWorld(onGround(15.0f, 5.0f));
    pGoblin->pickUpObject(*pCrown, false);
    EXPECT_TRUE(pGoblin->inventory().isEmpty());
    EXPECT_TRUE(pWizard->inventory().containsNonUseable(pCrown));
    EXPECT_EQ(pCrown->owner(), pWizard);
    // The crown passes through the goblin's inventory on its way: it is added there, heard by the
    // goblin's observer, and then handed to the wizard, whose observer hears it too. Hence one
    // notice each, although the goblin ends up empty.
    EXPECT_EQ(goblinView.nonUseable, 1);
    EXPECT_EQ(wizardView.nonUseable, 1);

    // Two breads it does not want go one per check; none while in transfer.
    heldBy(*pGoblin, new VLLogFoodObject("bread"));
    heldBy(*pGoblin, new VLLogFoodObject("bread"));
    // Both breads were picked up at time 0, so their transfer ends now. Only the clock is moved
    // and no events are run, so each check below is one made by the test and moves exactly one
    // bread.
    at(1.0);
    pGoblin->autoUseObjectCheck();
    EXPECT_EQ(pGoblin->inventory().nUseableObjects(), 1u);
    EXPECT_EQ(pWizard->inventory().nUseableObjects(), 1u);
    pGoblin->autoUseObjectCheck();
    EXPECT_TRUE(pGoblin->inventory().isEmpty());
    EXPECT_EQ(pWizard->inventory().nUseableObjects(), 2u);

    // A computer wizard of a party member hands artifacts to the player's wizard in a single
    // player game only.
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.race(2).setType(VLLogRaceType::AI);
    scenario.setDisposition(2, 1, Disposition::PARTY_MEMBER);
    VLLogWizard* pPlayer = makeWizard("wizard_law", 40.0f, 40.0f, RACE_1);
    scenario.raceController(1).setWizard(pPlayer);
    // The same two wizards and the same kind of artifact are used twice; only the game type
    // changes between them. In the skirmish the crown stays with the computer wizard, in the
    // single player game it goes on to the player's.
    scenario.gameData().setGameType(VLLogGameType::SKIRMISH_GAME);
    auto* pKept = heldBy(*pWizard, new VLLogCampaignArtifact("crown"));
    EXPECT_EQ(pKept->owner(), pWizard);
    scenario.gameData().setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    auto* pGiven = heldBy(*pWizard, new VLLogCampaignArtifact("crown"));
    EXPECT_EQ(pGiven->owner(), pPlayer);
    // The scenario object is reached through a global instance, so the race type is put back for
    // whoever uses it next. The observers are locals and leave their inventories before they are
    // destroyed.
    scenario.race(2).setType(VLLogRaceType::PC);
    pGoblin->inventory().removeObserver(&goblinView);
    pWizard->inventory().removeObserver(&wizardView);
}

TEST_F(InventoryTest, TheAutomaticPickUpSendsAnIdleCreatureAndInterruptsABusyOne)
{
    auto* pApple = new VLLogFoodObject("apple");
    pApple->placeInWorld(onGround(15.0f, 5.0f));
    // The wizard stands only 2 units from the apple and is still not sent for it.
    makeWizard("wizard_chaos", 17.0f, 5.0f, RACE_2);
    pApple->autoPickUpCheck();
    EXPECT_TRUE(pApple->isInWorld());

    VLLogMobileActor* pGoblin = makeMobile("goblin", 18.0f, 8.0f);
    pGoblin->setHitPoints(5);
    ASSERT_TRUE(pGoblin->isIdle());
    // The goblin was made after the apple was placed, so the tracker is refreshed by hand to have
    // it know the newcomer before the update looks for a taker.
    pApple->placeTracker()->refresh();
    EXPECT_DOUBLE_EQ(pApple->update(0.0, 0), 1.0);
    ASSERT_TRUE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
    EXPECT_EQ(pGoblin->strategyQueue().size(), 2u) << "a stand-still after it";

    auto* pBusyApple = new VLLogFoodObject("apple");
    pBusyApple->placeInWorld(onGround(12.0f, 10.0f));
    VLLogMobileActor* pBusy = makeMobile("goblin", 13.0f, 10.0f);
    pBusy->setHitPoints(5);
    pBusyApple->placeTracker()->refresh();
    // The return leads to the spot where the goblin already stands: it gives the creature an order
    // without taking it away from the apple one unit off.
    pBusy->queueReturnTo(MexPoint3d(13.0f, 10.0f, groundAt(13.0f, 10.0f)), false);
    // The qualified name calls the base class's version directly, past any override in
    // VLLogMobileActor, because the point here is that an order is queued.
    ASSERT_FALSE(pBusy->VLLogActor::isIdle());
    // On its way back to its post it may still collect, but it has an order.
    pBusyApple->autoPickUpCheck();
    ASSERT_TRUE(pBusy->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
    EXPECT_EQ(pBusy->strategyQueue().size(), 2u) << "the interrupted return waits behind it; no stand-still is added";
}

TEST_F(InventoryTest, ASavedInventoryReadsBackInOrderWithItsCountsAndNoObservers)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    auto* pBread = heldBy(*pGoblin, new VLLogFoodObject("bread"));
    heldBy(*pGoblin, new VLLogFoodObject("apple"));
    heldBy(*pGoblin, new VLLogCampaignArtifact("crown"));
    // One use is spent before saving, so the bread is written with a value other than that of a
    // new one. Reading back 1 proves that the uses left were saved and not set afresh.
    pBread->useOn(*pGoblin, false);
    // Registered while the inventory is written and taken off straight after, so that its absence
    // from the copy shows that observers are not part of the saved form.
    NotingInventoryObserver view;
    pGoblin->inventory().addObserver(&view);
    // Written through the base pointer type, since load() below reads into a VLLogActor pointer.
    // The original is deleted before that, so the two never exist side by side.
    const std::string bytes = saved(static_cast<const VLLogActor*>(pGoblin));
    pGoblin->inventory().removeObserver(&view);
    deleteWithProcess(pGoblin);

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    // Reading alone is not enough: the physical layer is fixed up first, then the logic layer
    // finishes its load, and only then are owner, counts and weights looked at.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    VLLogInventory& inventory = pRead->inventory();
    ASSERT_EQ(inventory.nUseableObjects(), 2u);
    ASSERT_EQ(inventory.nNonUseableObjects(), 1u);
    std::vector<std::string> names;
    for (VLLogUseableInventoryObject* pObject : inventory.useableObjects())
    {
        names.emplace_back(pObject->typeData().name().c_str());
        EXPECT_EQ(pObject->owner(), pRead);
        EXPECT_FALSE(pObject->isInWorld());
        EXPECT_FALSE(pObject->isInTransfer()) << "a read object is never in transfer";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"bread", "apple"}));
    EXPECT_EQ(inventory.useableObjects().front()->usesLeft(), 1u);
    // The crown accounts for 3 of the 6, bread and apple together for the rest; the sum is right
    // only if both lists came back whole.
    EXPECT_EQ(inventory.totalWeight(), 6);
    EXPECT_EQ(inventory.weightLimit(), 57);
    EXPECT_FALSE(inventory.hasObserver(&view));
    deleteWithProcess(pRead);
}

TEST_F(InventoryTest, TheMakerPlacesKnownObjectsAndCopiesKeepTheirIds)
{
    VLLogFoodObject* pFood = VLLogActorMaker::createFood("apple", onGround(15.0f, 5.0f));
    ASSERT_NE(pFood, nullptr);
    EXPECT_TRUE(pFood->isInWorld());
    // Both names are known objects, but each is asked for as the wrong kind. The maker answers
    // with null instead of making an object of the other kind.
    EXPECT_EQ(VLLogActorMaker::createFood("crown", onGround(15.0f, 5.0f)), nullptr) << "not food";
    EXPECT_EQ(VLLogActorMaker::createCampaignArtifact("apple", onGround(15.0f, 5.0f)), nullptr);
    VLLogCampaignArtifact* pCopy = VLLogActorMaker::createCampaignArtifactWithId(3000, "crown", onGround(20.0f, 5.0f));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->clientData(), 3000u);
    // The crown made above still holds id 3000, so a second object under that id is refused, even
    // though its kind and place differ.
    EXPECT_EQ(VLLogActorMaker::createFoodWithId(3000, "apple", onGround(20.0f, 8.0f)), nullptr) << "id in use";
    // Neither object was ever picked up, so no inventory will delete them and the test does.
    delete pFood;
    delete pCopy;
}
