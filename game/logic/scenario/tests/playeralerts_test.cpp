// The local player's alerts among demo goblins and wizards, on a simulation clock the tests set:
// slots, queue, renewals, expiry and the update events' cadence, an alerted actor deleted, the
// display observers; the invisibility rules of the race line-of-sight handler and the wizards it
// alerts about.

#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/playeralerts.hpp"

#include "game/data/classdata.hpp"

#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace
{
using Manager = VLLogPlayerAlertManager;

// Neither adds nor removes itself: the observer base puts a new display on the alerts' list and
// its destructor takes it off. A test only has to make one to start the count.
class CountingDisplay : public VLLogPlayerAlertsObserver
{
public:
    void alertsChanged() override { ++calls; }
    int calls = 0;
};

class PlayerAlertsTest : public acttest::MobileWorldTest
{
protected:
    // The clock is put at 0 before the manager is first asked for, so times in the tests are
    // absolute: an alert raised at once expires at 7.0.
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        at(0.0);
        Manager::instance();
    }
    // The manager is a singleton and outlives the test, so an alert left over would hold a slot in
    // the next one. It is emptied while the fixture's world still stands.
    void TearDown() override
    {
        Manager::instance().clear();
        acttest::MobileWorldTest::TearDown();
    }
    // The clock held at t and the events due run.
    static void runTo(double t)
    {
        at(t);
        SimManager::instance().executeDueEvents();
    }
    // Raiders' goblins in a row.
    std::vector<VLLogActor*> goblins(int n)
    {
        // The x positions are 4, 6, 8 and so on at y 30; twelve goblins end at x 26.
        std::vector<VLLogActor*> made;
        for (int i = 0; i < n; ++i)
            made.push_back(makeMobile("goblin", 4.0f + 2.0f * static_cast<float>(i), 30.0f, RACE_2));
        return made;
    }
    static std::size_t usedSlots()
    {
        // Queued alerts are not in this count, so the tests that overfill the slots check
        // nQueued() beside it.
        std::size_t used = 0;
        for (std::size_t i = 0; i < Manager::slotCount; ++i)
            used += Manager::instance().isSlotFree(i) ? 0 : 1;
        return used;
    }
};

// An alert lasts 7 s and is only looked at when an update event runs: first 7 s after it was
// raised, then every 3.5 s. A renewal moves the expiry but not the updates, so an alert can
// outstay its expiry until the next one.
TEST_F(PlayerAlertsTest, AnAlertIsRetiredAtTheFirstUpdateAtOrAfterItsExpiry)
{
    Manager& manager = Manager::instance();
    VLLogActor* pGoblin = goblins(1)[0];
    // The count before the alert is the baseline, as the goblin may already have observers of its
    // own.
    const std::size_t observers = pGoblin->nObservers();
    // The second call renews the first alert; it takes no second slot and does not observe the
    // goblin again.
    manager.addAlert(pGoblin, 0);
    manager.addAlert(pGoblin, 0);
    EXPECT_EQ(pGoblin->nObservers(), observers + 1) << "observed once";
    EXPECT_TRUE(manager.hasAlertFor(pGoblin));
    EXPECT_DOUBLE_EQ(manager.slot(0).expiry(), 7.0);
    runTo(6.9);
    EXPECT_FALSE(manager.isSlotFree(0));
    runTo(7.0);
    EXPECT_TRUE(manager.isSlotFree(0));
    EXPECT_FALSE(manager.isBusy());

    // Renewed at 9 (expiry 16): the update at 14 keeps it, the one 3.5 s later retires it.
    manager.addAlert(pGoblin, 0);
    runTo(9.0);
    manager.addAlert(pGoblin, 0);
    // Same actor, other kind: the alert held stays as it is, and the new one gets neither its slot
    // nor a place of its own.
    manager.addAlert(pGoblin, 1);
    EXPECT_EQ(manager.slot(0).kind(), 0) << "another kind is dropped";
    runTo(14.0);
    EXPECT_FALSE(manager.isSlotFree(0));
    // The expiry of 16 has passed, but the update due at 17.5 has not run, so the slot is still
    // taken.
    runTo(17.4);
    EXPECT_FALSE(manager.isSlotFree(0));
    runTo(17.5);
    EXPECT_TRUE(manager.isSlotFree(0));
    EXPECT_EQ(pGoblin->nObservers(), observers) << "the manager let go of the goblin";
}

// Ten alerts fill the slots, so the eleventh (expiry 7) and the twelfth (raised at 1, expiry 8)
// queue. A queued alert keeps the expiry it was raised with; waiting does not prolong it.
TEST_F(PlayerAlertsTest, TheEleventhWaitsForASlotOrGoesUnseen)
{
    Manager& manager = Manager::instance();
    const std::vector<VLLogActor*> actors = goblins(12);
    for (int i = 0; i < 10; ++i)
        manager.addAlert(actors[static_cast<std::size_t>(i)], 0);
    EXPECT_EQ(usedSlots(), 10u);
    manager.addAlert(actors[10], 0);
    runTo(1.0);
    manager.addAlert(actors[11], 0);
    EXPECT_EQ(manager.nQueued(), 2u);
    // Filling the slots marked them changed. With the marks cleared, those found later come from
    // the update at 7.
    manager.clearSlotChanges();
    runTo(7.0);
    // The one raised at 0 expired in the queue; the one raised at 1 takes slot 0.
    EXPECT_EQ(usedSlots(), 1u);
    EXPECT_EQ(manager.nQueued(), 0u);
    EXPECT_EQ(manager.slot(0).subject(), actors[11]);
    EXPECT_FALSE(manager.hasAlertFor(actors[10]));
    // Slots 1 to 9 changed by falling empty, slot 0 by changing its subject.
    for (std::size_t i = 0; i < Manager::slotCount; ++i)
        EXPECT_TRUE(manager.slotChanged(i)) << i;
    // The next update comes 3.5 s after the one at 7; the alert moved from the queue expired at 8
    // and goes now.
    runTo(10.5);
    EXPECT_EQ(usedSlots(), 0u);
}

// Actors 0 to 9 hold the slots of the same index, 10 and 11 wait. Deleting actor 3 frees slot 3,
// which actor 10 takes in the same step, leaving one in the queue.
TEST_F(PlayerAlertsTest, ADeletedActorFreesItsSlotForTheOldestQueuedAlertAndTellsTheDisplayOnce)
{
    Manager& manager = Manager::instance();
    const std::vector<VLLogActor*> actors = goblins(12);
    for (VLLogActor* pActor : actors)
        manager.addAlert(pActor, 0);
    // The marks are cleared and the display is made only after the filling, so both show the
    // deletion alone.
    manager.clearSlotChanges();
    CountingDisplay display;
    VLLogActor* pThird = actors[3];
    delete pThird;
    // One call covers both the slot falling free and its being filled again.
    EXPECT_EQ(display.calls, 1);
    EXPECT_TRUE(manager.slotChanged(3));
    EXPECT_FALSE(manager.slotChanged(4));
    EXPECT_EQ(manager.slot(3).subject(), actors[10]) << "the oldest queued";
    EXPECT_EQ(manager.nQueued(), 1u);
}

// The interval also sets how long an alert lasts. With 10 s, the alert raised at 8 would expire at
// 18; renewed at 17 it expires at 27. Updates run at 8 + 10 = 18 and then every 5 s, at 23 and 28.
TEST_F(PlayerAlertsTest, UpdatesComeAfterTheIntervalThenEveryHalfOfIt)
{
    Manager& manager = Manager::instance();
    runTo(7.0);
    manager.setUpdateInterval(10.0);
    VLLogActor* pGoblin = goblins(1)[0];
    runTo(8.0);
    manager.addAlert(pGoblin, 0);
    runTo(17.0);
    manager.addAlert(pGoblin, 0);
    // Expiry 27: updates at 18, 23 keep it; 28 retires it.
    runTo(18.0);
    runTo(23.0);
    runTo(27.9);
    EXPECT_FALSE(manager.isSlotFree(0));
    runTo(28.0);
    EXPECT_TRUE(manager.isSlotFree(0));

    // The expiry then equals the present time, and a time equal to the expiry already counts as
    // expired.
    EXPECT_TRUE(VLLogPlayerAlert(pGoblin, 0, 0.0).isExpired()) << "a duration of 0";
    // A stopped clock expires nothing.
    const VLLogPlayerAlert alert(pGoblin, 0, 0.01);
    // The sleep is real time, three times the alert's 10 ms. The held simulation clock does not
    // follow it, even when asked to advance.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SimManager::instance().advanceTime();
    EXPECT_FALSE(alert.isExpired());
}

// The event is saved and read through a base class pointer, so its own class has to come back with
// it, as well as its absolute time.
TEST_F(PlayerAlertsTest, AScheduledEventRunsAtItsTimeAlsoAfterASaveAndLoad)
{
    // The reader can only make an object of a class that is registered, so this precedes the load.
    Persistence::instance().registerClass<VLLogPlayerAlertManagerUpdateEventI>();
    runTo(3.0);
    const SimDiscreteEvent* pEvent = new VLLogPlayerAlertManagerUpdateEventI(4.5);
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pEvent;
    }
    // The original is gone before the load, so what is read must be a new object, which the test
    // owns and deletes.
    delete pEvent;
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    SimDiscreteEvent* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(dynamic_cast<VLLogPlayerAlertManagerUpdateEventI*>(pRead), nullptr);
    EXPECT_DOUBLE_EQ(pRead->time(), 4.5);
    delete pRead;

    // An alert's update event is due at now + the interval.
    VLLogActor* pGoblin = goblins(1)[0];
    // Raised at 3 with an interval of 1.5, the alert expires at 4.5, and its first update falls
    // due at that same moment.
    Manager::instance().setUpdateInterval(1.5);
    Manager::instance().addAlert(pGoblin, 0);
    runTo(4.4);
    EXPECT_TRUE(Manager::instance().hasAlertFor(pGoblin));
    runTo(4.5);
    EXPECT_FALSE(Manager::instance().hasAlertFor(pGoblin));
}

// The list holds one entry per registration, without a check for duplicates. Construction makes
// the first entry and addObserver the second, so one notification adds 2 calls. Removing takes off
// a single entry, so the next notification adds 1 and makes 3.
TEST_F(PlayerAlertsTest, AnObserverRegisteredTwiceIsCalledTwice)
{
    VLLogPlayerAlerts& alerts = VLLogPlayerAlerts::instance();
    CountingDisplay display;
    EXPECT_TRUE(alerts.hasObserver(&display));
    alerts.addObserver(&display);
    alerts.notifyObservers();
    EXPECT_EQ(display.calls, 2);
    alerts.removeObserver(&display);
    EXPECT_TRUE(alerts.hasObserver(&display));
    alerts.notifyObservers();
    EXPECT_EQ(display.calls, 3);
    {
        auto* pOther = new CountingDisplay;
        VLLogPlayerAlertsObserver* pBase = pOther;
        delete pBase;
        EXPECT_FALSE(alerts.hasObserver(pOther)) << "deleted through the base, it leaves the list";
    }
    EXPECT_EQ(alerts.slotCount(), 10u);
}

// Both goblins are of another race than the wolf, 1.5 and 4.0 away from it. Each check changes one
// condition, so the order matters: whatever a step switches on is switched off again, or the next
// check would pass for the wrong reason.
TEST_F(PlayerAlertsTest, AnInvisibleWolfIsSeenByTheRulesOfItsClassTheObserverAndThePlaceOfPower)
{
    VLLogNavRaceHandler handler;
    auto* pWolf = static_cast<VLLogMobileActor*>(makeMobile("wolf", 20.0f, 20.0f, RACE_2));
    auto* pNear = static_cast<VLLogMobileActor*>(makeMobile("goblin", 21.5f, 20.0f, RACE_1));
    auto* pFar = static_cast<VLLogMobileActor*>(makeMobile("goblin", 24.0f, 20.0f, RACE_1));
    runTo(10.0);
    const std::uint32_t wolf = pWolf->clientData();
    EXPECT_TRUE(handler.canSee(wolf, pFar->clientData())) << "visible";
    pWolf->mobileImpl().becomeInvisible(true);
    ASSERT_TRUE(pWolf->isInvisible());
    EXPECT_TRUE(handler.canSee(wolf, pNear->clientData())) << "within 2.0";
    EXPECT_FALSE(handler.canSee(wolf, pFar->clientData())) << "4.0 away";
    // The attack is at 10. It shows the wolf beyond the usual range at 11, but no longer at 12.5,
    // which is 2.5 s after it.
    pWolf->markAttackedNow();
    runTo(11.0);
    EXPECT_TRUE(handler.canSee(wolf, pFar->clientData())) << "attacked 1 s ago";
    runTo(12.5);
    EXPECT_FALSE(handler.canSee(wolf, pFar->clientData()));
    // The observer class's override.
    auto& farData = const_cast<VLPhysMobileObjectData&>(pFar->physicalData());
    // 5.0 reaches over the 4.0 between them. The data belongs to the goblin class and not to this
    // one goblin, so the value is put back to 0 after the check; otherwise the near goblin would
    // have the override too.
    farData.invisibilityData().overrideMaximumEnemyDetectionRange = 5.0f;
    EXPECT_TRUE(handler.canSee(wolf, pFar->clientData()));
    farData.invisibilityData().overrideMaximumEnemyDetectionRange = 0.0f;
    // Only visible in combat: off a place of power none but the override; on one, the usual range.
    auto& wolfData = const_cast<VLPhysMobileObjectData&>(pWolf->physicalData());
    wolfData.invisibilityData().onlyVisibleInCombat = true;
    EXPECT_FALSE(handler.canSee(wolf, pNear->clientData()));
    pWolf->setOccupiesPlaceOfPower(true);
    EXPECT_TRUE(handler.canSee(wolf, pNear->clientData()));
    // Class data again, put back so that later wolves start with the usual rules.
    wolfData.invisibilityData().onlyVisibleInCombat = false;
    pWolf->setOccupiesPlaceOfPower(false);
}

// In these calls false reports an actor coming into a race's sight and true one leaving it. An
// alert needs both the local race and a wizard; the first two calls each lack one of these.
TEST_F(PlayerAlertsTest, AWizardComingIntoTheLocalRacesSightRaisesOneAlert)
{
    VLLogNavRaceHandler handler;
    acttest::TestActor* pWizard = make("wizard_chaos", RACE_2, VLLogActor::WIZARD);
    VLLogScenario::instance().addActor(pWizard);
    VLLogActor* pGoblin = goblins(1)[0];
    Manager& manager = Manager::instance();
    // The calls below pass 1 as the local race, so the test means nothing if the scenario has
    // another.
    ASSERT_EQ(VLLogScenario::instance().localRace(), 1);
    handler.seenChanged(pWizard->clientData(), false, 2);
    EXPECT_FALSE(manager.hasAlertFor(pWizard)) << "another race's sight";
    handler.seenChanged(pGoblin->clientData(), false, 1);
    EXPECT_FALSE(manager.isBusy()) << "no alert for a creature";
    runTo(1.0);
    handler.seenChanged(pWizard->clientData(), false, 1);
    ASSERT_TRUE(manager.hasAlertFor(pWizard));
    EXPECT_EQ(manager.slot(0).kind(), 0);
    runTo(3.0);
    // Leaving sight does not end the alert. Coming back renews it in its slot: the expiry moves
    // from 1 + 7 = 8 to 3 + 7 = 10.
    handler.seenChanged(pWizard->clientData(), true, 1);
    handler.seenChanged(pWizard->clientData(), false, 1);
    EXPECT_EQ(usedSlots(), 1u);
    EXPECT_DOUBLE_EQ(manager.slot(0).expiry(), 10.0) << "renewed";
}

// The body starts hidden, and only the local race's sight may show it. The state between leaving
// and returning is not checked, only that the actor is visible at the end.
TEST_F(PlayerAlertsTest, AnActorHiddenOutOfTheLocalRacesSightShowsOnceItComesIntoSight)
{
    VLLogNavRaceHandler handler;
    VLLogActor* pGoblin = goblins(1)[0];
    W4dEntity& body = *pGoblin->pEntity();
    // Registered out of sight.
    VLLogNavRaceHandler::showEntity(body, false);
    ASSERT_FALSE(body.visible());
    handler.seenChanged(pGoblin->clientData(), false, 2);
    EXPECT_FALSE(body.visible()) << "another race's sight shows nothing";
    handler.seenChanged(pGoblin->clientData(), false, 1);
    EXPECT_TRUE(body.visible()) << "in the local race's sight";
    runTo(0.5);
    handler.seenChanged(pGoblin->clientData(), true, 1);
    handler.seenChanged(pGoblin->clientData(), false, 1);
    EXPECT_TRUE(body.visible()) << "out of sight and back";
}
} // namespace
