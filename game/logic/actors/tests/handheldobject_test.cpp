// Hand-held objects on the demo planet: placing one in the world and taking it out, its scenario
// variable, the races' scores, the kinds by name, who wants one, the pick-up's effects on the
// picker's head, and an order to fetch one saved and read back.

#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/actors/tests/testobject.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/persistence.hpp"

#include "base/progressreporter.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/observer.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using acttest::MobileWorldTest;
using acttest::TestObject;

namespace
{
// Notes the events of the subjects it watches.
class NotingObserver : public W4dObserver
{
public:
    // Keeps the raw pairs in order of arrival, so a test can compare the whole sequence and notice
    // an extra event as well as a missing one.
    bool beNotified(W4dSubject*, std::int32_t event, std::int32_t data) override
    {
        events.emplace_back(event, data);
        return true;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
};

// Keeps the information texts reported while it lives.
class InformationCollector : public BaseProgressReporter
{
public:
    // Takes the place of the current reporter and remembers it. The check comes first because
    // there may be no reporter to remember, in which case the pointer is null.
    InformationCollector() : pOld_(hasErrorReporter() ? &errorReporter() : nullptr) { setErrorReporter(this); }
    // Puts back what was there before, so the program is not left with a pointer to a dead
    // collector. Collectors that overlap must therefore end in the reverse order of their making.
    ~InformationCollector() override
    {
        if (pOld_)
            setErrorReporter(pOld_);
        else
            clearErrorReporter();
    }
    // Texts are joined without a separator, so a message reported twice shows up twice and fails a
    // comparison with a single one.
    void information(const char* pText, int) override { texts += pText; }
    std::string texts;

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}

private:
    BaseProgressReporter* pOld_;
};

class HandHeldObjectTest : public MobileWorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the prop models are then added to the entity
        // repository for the objects and effects used here.
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
    }

    // A transform at the ground's height under the point, raised by the lift, so that tests need
    // not know the level's heights.
    MexTransform3d onGround(float x, float y, float lift = 0.0f) const
    {
        return MexTransform3d(MexPoint3d(x, y, groundAt(x, y) + lift));
    }

    // The names of the models attached to the actor's entity.
    static std::vector<std::string> attachedTo(const VLLogActor& actor)
    {
        // Walks the direct children only: a model attached to another attached model is not
        // listed.
        std::vector<std::string> names;
        for (W4dEntity* pChild = actor.pEntity()->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            names.push_back(pChild->name().text().c_str());
        return names;
    }

    static std::size_t countOf(const std::vector<std::string>& names, const std::string& name)
    {
        std::size_t count = 0;
        for (const std::string& each : names)
            count += each == name ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(HandHeldObjectTest, AFreePlaceKeepsTheGivenTransformAnOccupiedOneMovesOffToTheGround)
{
    VLLogWorldObjectsStore& store = VLLogScenario::instance().worldObjectsStore();
    TestObject free;
    // The clear slope of the demo level.
    const MexTransform3d wanted = onGround(15.0f, 5.0f, 0.5f);
    // The lift of 0.5 tells two things apart: the recorded placement keeps it, while the model
    // itself ends up on the ground.
    free.placeInWorld(wanted);
    ASSERT_EQ(free.placements.size(), 1u);
    // The distance is squared, so 1e-8 allows a difference of 0.0001 in position.
    EXPECT_TRUE(free.placements[0].position().sqrEuclideanDistance(wanted.position()) < 1e-8f) << "the height too";
    EXPECT_TRUE(free.isInWorld());
    EXPECT_TRUE(store.containsObject(&free));
    ASSERT_TRUE(free.hasEntity());
    // The entity carries the object's own id, which ties the model in the world to its object.
    EXPECT_EQ(free.pEntity()->clientData(), free.clientData());
    EXPECT_NEAR(free.position().z(), groundAt(15.0f, 5.0f), 1e-3) << "the model stands on the ground";
    ASSERT_NE(free.placeTracker(), nullptr);
    EXPECT_NEAR(free.placeTracker()->radius(), 12.5f, 1e-6);

    // The goblin stands on the very spot asked for next, so the second object has to move aside.
    // Its lift of 3 is lost too: it gets the ground's height at the new place.
    makeMobile("goblin", 15.0f, 5.0f);
    TestObject crowded;
    crowded.placeInWorld(onGround(15.0f, 5.0f, 3.0f));
    ASSERT_EQ(crowded.placements.size(), 1u);
    const MexPoint3d moved = crowded.placements[0].position();
    EXPECT_GT(std::hypot(moved.x() - 15.0f, moved.y() - 5.0f), 0.01f) << "off the goblin";
    EXPECT_NEAR(moved.z(), groundAt(moved.x(), moved.y()), 1e-3) << "at the ground's height there";

    // Attached only now, so the events of the placement are not recorded and the removal must give
    // exactly one.
    NotingObserver observer;
    free.attach(&observer);
    free.removeFromWorld();
    EXPECT_EQ(observer.events, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 4}}));
    EXPECT_FALSE(free.isInWorld());
    EXPECT_FALSE(free.hasEntity());
    EXPECT_EQ(free.placeTracker(), nullptr);
    EXPECT_FALSE(store.containsObject(&free));
    // The observer is declared after the object and so is destroyed before it; without the detach
    // the object would keep a pointer to a dead observer.
    free.detach(&observer);
}

TEST_F(HandHeldObjectTest, TheScenarioVariableFollowsWhereTheObjectIs)
{
    // Turns plain words into the token list that the line tokeniser would hand to the parser.
    const auto tokens = [](std::vector<const char*> words)
    {
        UtlLineTokeniser::Tokens out;
        for (const char* word : words)
            out.push_back(string(word));
        return out;
    };
    TestObject last;
    // No name follows the keyword, so there is nothing to bind to, and the parser must not read
    // beyond the last token.
    last.parseVariable(tokens({"food", "apple", "variable"}));
    EXPECT_EQ(last.variable(), nullptr) << "\"variable\" is the last token";

    SimManager& manager = SimManager::instance();
    // The message expected below is reported on creation, so the name must not exist yet.
    ASSERT_FALSE(manager.isVariableDefined(string("apples")));
    std::string reported;
    TestObject first;
    TestObject second;
    {
        // The collector lives just for the two parses. Its texts are copied out before it ends and
        // the former reporter returns.
        InformationCollector collector;
        // The word after the name must not disturb the binding: this object and the next one,
        // which lacks that word, get the same variable.
        first.parseVariable(tokens({"food", "apple", "variable", "apples", "regen"}));
        second.parseVariable(tokens({"food", "apple", "variable", "apples"}));
        reported = collector.texts;
    }
    ASSERT_NE(first.variable(), nullptr);
    EXPECT_EQ(first.variable(), second.variable()) << "the second binds to the same variable";
    EXPECT_EQ(first.variable()->value(), 0);
    EXPECT_EQ(reported, "Created a NEW metavariable for the handheld object named apples\n") << "once";

    // The value follows the object through the steps below: 0 outside the world, 1 when placed, 2
    // when held, 1 when dropped and 0 when removed.
    SimMetaVariable& apples = *first.variable();
    first.placeInWorld(onGround(12.0f, 14.0f));
    EXPECT_EQ(apples.value(), 1);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 10.0f);
    // The object was never taken out of the world by the test, so the pick-up has to do that
    // itself before it sets 2.
    first.pickUp(*pGoblin, false);
    EXPECT_EQ(apples.value(), 2) << "picked up (0 on leaving the world first)";
    EXPECT_EQ(first.holders, std::vector<VLLogActor*>{pGoblin});
    first.placeInWorld(onGround(12.0f, 14.0f));
    EXPECT_EQ(apples.value(), 1) << "dropped";
    first.removeFromWorld();
    EXPECT_EQ(apples.value(), 0);
}

TEST_F(HandHeldObjectTest, EachRaceCountsAnObjectOnceHoweverOftenItChangesHands)
{
    for (const std::int32_t race : {3, 5})
        VLLogScenarioImpl::instance().race(race).setType(VLLogRaceType::PC);
    VLLogMobileActor* pFirst = makeMobile("goblin", 10.0f, 10.0f, RACE_3);
    VLLogMobileActor* pSecond = makeMobile("goblin", 12.0f, 10.0f, RACE_3);
    VLLogMobileActor* pOther = makeMobile("goblin", 14.0f, 10.0f, RACE_5);
    VLLogScenario& scenario = VLLogScenario::instance();
    // Asks the scenario anew at each call, so the checks see the score as it is after the latest
    // pick-up.
    const auto pickUps = [&](std::int32_t race) { return scenario.raceScore(race).pickUps(ENCHANTED_ITEM); };

    TestObject item(ENCHANTED_ITEM);
    item.placeInWorld(onGround(16.0f, 14.0f));
    pFirst->pickUpObject(item, false);
    EXPECT_EQ(pickUps(RACE_3), 1);
    EXPECT_TRUE(item.wasCollectedByRace(RACE_3));
    item.placeInWorld(onGround(16.0f, 14.0f)); // dropped
    // Another actor of the same race picks it up: the mark belongs to the race and not to the
    // actor, so the score stays at 1.
    pSecond->pickUpObject(item, false);
    EXPECT_EQ(pickUps(RACE_3), 1) << "race 3 has it already";
    // Here the object passes straight from one holder to the next with no drop between, and race
    // 5, which has not had it yet, still scores.
    pOther->pickUpObject(item, false);
    EXPECT_EQ(pickUps(RACE_5), 1);

    TestObject unscored(ENCHANTED_ITEM);
    // An object without a score leaves race 5 at 1 and does not get the race's mark either.
    unscored.setNoScore(true);
    pOther->pickUpObject(unscored, false);
    EXPECT_EQ(pickUps(RACE_5), 1);
    EXPECT_FALSE(unscored.wasCollectedByRace(RACE_5));

    // Races outside 0 to 15 have no bit.
    item.markCollectedByRace(16);
    item.markCollectedByRace(-1);
    EXPECT_FALSE(item.wasCollectedByRace(16));
    EXPECT_FALSE(item.wasCollectedByRace(-1));
    // The mark race 5 got at its pick-up survives the two calls with races out of range.
    EXPECT_TRUE(item.wasCollectedByRace(RACE_5));
}

TEST_F(HandHeldObjectTest, KindsByNameAndWhoWantsThem)
{
    struct Name
    {
        const char* text;
        VLLogHandHeldObjectType kind;
    };
    // A name that is no known kind, such as "scroll", falls back to FOOD and is no error.
    for (const Name& n : {Name{"spell_ingredient", INGREDIENT_OBJECT}, Name{"Talisman", TALISMAN_OBJECT},
                          Name{"Mana_Sprite", MANA_SPRITE}, Name{"scroll", FOOD}, Name{"", FOOD}})
        EXPECT_EQ(VLLogHandHeldObject::handHeldObjectTypeFromName(n.text), n.kind) << n.text;

    // The demo goblin is a collector; the archer is not.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    VLLogMobileActor* pArcher = makeMobile("archer", 12.0f, 10.0f);
    ASSERT_TRUE(pGoblin->isCollector());
    ASSERT_FALSE(pArcher->isCollector());
    for (const VLLogHandHeldObjectType kind :
         {FOOD, CAMPAIGN_ARTIFACT, ENCHANTED_ITEM, MANA_SPRITE, INGREDIENT_OBJECT, TALISMAN_OBJECT})
    {
        // Three of the six kinds can be wanted. The other three are refused by the collector and
        // stay refused when the object appeals to the archer.
        const bool wantable = kind == FOOD || kind == ENCHANTED_ITEM || kind == MANA_SPRITE;
        TestObject object(kind);
        EXPECT_EQ(object.isWantedBy(*pGoblin), wantable) << kind << ": by an idle collector";
        EXPECT_FALSE(object.isWantedBy(*pArcher)) << kind;
        // Set after the archer's refusal has been checked, so the appeal alone accounts for the
        // change in its answer.
        object.appealing = true;
        EXPECT_EQ(object.isWantedBy(*pArcher), wantable) << kind << ": by its appeal";
        EXPECT_EQ(pArcher->canPickUp(object), wantable) << kind;
    }
    TestObject food;
    // Food is a kind this goblin would take when idle, as the loop has shown, so the refusal comes
    // from the place it occupies.
    pGoblin->setOccupiesPlaceOfPower(true);
    EXPECT_FALSE(pGoblin->canPickUp(food)) << "on a place of power";
}

TEST_F(HandHeldObjectTest, APickUpShowsPingsAndTheObjectOverThePicker)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    TestObject apple;
    apple.placeInWorld(onGround(12.0f, 14.0f));
    SimManager& manager = SimManager::instance();
    // Events left by the set-up are dropped, so that those run below stem from the pick-up.
    manager.clearEvents();
    // The pick-up happens at 1.0 and the second ping is due at 1.7; the checks at 1.65 and 1.75
    // lie on either side of it.
    at(1.0);
    pGoblin->pickUpObject(apple, false);
    std::vector<std::string> shown = attachedTo(*pGoblin);
    EXPECT_EQ(countOf(shown, "collect_item_ping"), 1u);
    EXPECT_EQ(countOf(shown, "apple"), 1u) << "the object's model";
    at(1.65);
    manager.executeDueEvents();
    EXPECT_EQ(countOf(attachedTo(*pGoblin), "collect_item_ping"), 1u) << "not yet the second ping";
    at(1.75);
    manager.executeDueEvents();
    shown = attachedTo(*pGoblin);
    // Both are counted, so the first ping is still attached when the second one appears.
    EXPECT_EQ(countOf(shown, "collect_item_ping"), 2u) << "the second ping at 0.7 s";

    TestObject quiet;
    // A second goblin picks this one up, since the first still wears its pings. The object was
    // never placed, so this also covers a pick-up from outside the world.
    quiet.setQuietPickUp(true);
    VLLogMobileActor* pOther = makeMobile("goblin", 20.0f, 10.0f);
    pOther->pickUpObject(quiet, false);
    EXPECT_EQ(countOf(attachedTo(*pOther), "collect_item_ping"), 0u) << "a quiet pick-up";
}

TEST_F(HandHeldObjectTest, AReplacedHeadEffectLeavesOnlyTheNewestRemovalArmed)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    SimManager& manager = SimManager::instance();
    manager.clearEvents();
    // The apple's "use" lasts 0.5 s: removals due at 0.5, 0.7 and 0.9.
    for (const double t : {0.0, 0.2, 0.4})
    {
        at(t);
        // Each call puts its model in place of the former one and arms a removal 0.5 s ahead,
        // while the removals armed earlier remain in the event queue.
        pGoblin->showUseEffect("apple");
        ASSERT_TRUE(pGoblin->hasSimpleHeadEffect());
    }
    EXPECT_EQ(countOf(attachedTo(*pGoblin), "apple"), 1u) << "one head effect at a time";
    // The removals due at 0.5 and 0.7 run now. If they still worked, they would take away the
    // effect shown at 0.4, whose time ends at 0.9.
    at(0.8);
    manager.executeDueEvents();
    EXPECT_TRUE(pGoblin->hasSimpleHeadEffect()) << "the older removals are disarmed";
    // Now the removal due at 0.9 has run, and it takes the model off the goblin as well as
    // clearing the effect.
    at(0.95);
    manager.executeDueEvents();
    EXPECT_FALSE(pGoblin->hasSimpleHeadEffect());
    EXPECT_EQ(countOf(attachedTo(*pGoblin), "apple"), 0u);
}

TEST_F(HandHeldObjectTest, AGoblinSavedOnItsWayToAnAppleReadsBackWithTheOrderAndTheAppleInTheWorld)
{
    // The bytes will hold an apple and an order, and reading must make both again as their own
    // types, so their classes are registered first.
    Persistence::instance().registerClass<TestObject>();
    Persistence::instance().registerClass<VLLogPickUpObjectOperation>();
    VLLogMobileActor* pGoblin = makeMobile("goblin", 15.0f, 9.0f);
    auto* pApple = new TestObject(ENCHANTED_ITEM);
    pApple->placeInWorld(onGround(15.0f, 5.0f));
    // The mark and the quiet flag differ from a new object's state, so finding them after the load
    // shows that they were saved.
    pApple->markCollectedByRace(RACE_3);
    pApple->setQuietPickUp(true);
    // Both ids are noted now because the originals are deleted before the read.
    const std::uint32_t goblinId = pGoblin->clientData();
    const std::uint32_t appleId = pApple->clientData();
    pGoblin->giveOrder(new VLLogPickUpObjectOperation(pGoblin, pApple), 0);
    ASSERT_TRUE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
    // Only the goblin is saved; the apple gets into the bytes through the order that refers to it.
    // The cast to the base class matches the pointer type that is read below.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    // The originals must go before the load, or the read actor and apple would share their ids
    // with living ones. The empty store then proves that an apple found later came from the bytes.
    delete pGoblin;
    delete pApple;
    ASSERT_TRUE(VLLogScenario::instance().worldObjectsStore().handHeldObjects().empty());

    // Clears what an earlier load may have noted, so that the count of placements below belongs to
    // this one.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(VLLogPersistence::instance().nHandHeldPlacements(), 1u);
    // Reading has merely noted the apple's placement. The physical side is fixed up before the
    // logic side finishes, and the apple is expected in the world after both steps.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    EXPECT_EQ(pRead->clientData(), goblinId);
    ASSERT_TRUE(pRead->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
    // A cast to a reference throws if the operation has another type, so a wrong order ends the
    // test here.
    const auto& order = dynamic_cast<const VLLogPickUpObjectOperation&>(*pRead->strategyQueue().front());
    ASSERT_NE(order.object(), nullptr);
    auto* pReadApple = dynamic_cast<TestObject*>(order.object());
    ASSERT_NE(pReadApple, nullptr);
    EXPECT_EQ(pReadApple->clientData(), appleId);
    EXPECT_EQ(pReadApple->objectType(), ENCHANTED_ITEM);
    EXPECT_TRUE(pReadApple->isInWorld()) << "placed again after the load";
    EXPECT_TRUE(VLLogScenario::instance().worldObjectsStore().containsObject(pReadApple));
    EXPECT_NEAR(pReadApple->position().x(), 15.0f, 1e-4);
    EXPECT_TRUE(pReadApple->wasCollectedByRace(RACE_3));
    EXPECT_TRUE(pReadApple->isQuietPickUp());

    // The order hears of the removal and lets go of the apple, so it holds no pointer to it when
    // the apple is deleted next.
    pReadApple->removeFromWorld();
    EXPECT_FALSE(order.hasObject()) << "the order watches the read apple";
    delete pReadApple;
    deleteWithProcess(pRead);
}
