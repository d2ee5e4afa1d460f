// Actor events and the race callback event: when they run, what a disarmed event touches, the
// forced update, the end of a flinch, their texts and their saved forms.

#include "game/logic/actors/tests/actorfixture.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/iracecallbackevent.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "simulation/manager.hpp"

#include <sstream>

using acttest::ActorWorldTest;
using acttest::TestActor;

TEST_F(ActorWorldTest, AnEventWithNoDelayRunsAtTheNextDiaryPassNotInsideSchedule)
{
    TestActor* pGoblin = make("goblin");
    pGoblin->setActivity(VLLogActivityCode::FLINCHING);
    // The fixture's clock stands at 10.0, so a delay of 0.0 makes the event due at 10.0.
    VLLogActorEvent* pEvent = VLLogActorEvent::schedule(0.0, pGoblin, FLINCH_FINISH);
    EXPECT_EQ(pEvent->actor(), pGoblin);
    EXPECT_DOUBLE_EQ(pEvent->time(), 10.0);
    // Scheduling only queues the event. Code that calls schedule can still rely on the actor's
    // state until the next executeDueEvents.
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::FLINCHING);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);
}

TEST_F(ActorWorldTest, TheEndOfAFlinchClearsOnlyAFlinch)
{
    TestActor* pGoblin = make("goblin");
    VLLogActorEvent::schedule(1.0, pGoblin, FLINCH_FINISH);
    // The activity changes while the event waits. When it runs at 11.0 (10.0 + 1.0) it has to look
    // at the present activity, or the late end of a flinch would undo STONE.
    pGoblin->setActivity(VLLogActivityCode::STONE);
    at(11.0);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::STONE);
}

TEST_F(ActorWorldTest, AnEventWhoseActorWasDeletedFallsDueAtOnceAndTouchesNothing)
{
    TestActor* pGoblin = make("goblin");
    // Due at 40.0 at first. The deletion at 12.0 pulls it forward, so it does not sit in the queue
    // for the other 28 seconds.
    VLLogActorEvent* pEvent = VLLogActorEvent::schedule(30.0, pGoblin, FORCE_ACTOR_UPDATE);
    at(12.0);
    delete pGoblin;
    EXPECT_EQ(pEvent->actor(), nullptr);
    EXPECT_DOUBLE_EQ(pEvent->time(), 12.0) << "moved to now";
    // The event runs with a null actor and then leaves the queue like one that did its work.
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);
}

TEST_F(ActorWorldTest, AnEventForADeadActorHoldsNone)
{
    TestActor* pGoblin = make("goblin");
    pGoblin->isDead(true);
    // The event is still created and returned, but it neither keeps the dead actor nor joins its
    // observers.
    VLLogActorEvent* pEvent = VLLogActorEvent::schedule(1.0, pGoblin, FORCE_ACTOR_UPDATE);
    EXPECT_EQ(pEvent->actor(), nullptr);
    EXPECT_EQ(pGoblin->nObservers(), 0u);
}

TEST_F(ActorWorldTest, AForcedUpdateRunsTheUpdateAndLeavesTheActorsSchedule)
{
    TestActor* pGoblin = make("goblin");
    pGoblin->setNextUpdateTime(50.0);
    // Due at 12.0, well before the actor's own update at 50.0, which must stay where it was.
    pGoblin->scheduleForcedUpdate(2.0);
    at(12.0);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pGoblin->updates, 1);
    EXPECT_DOUBLE_EQ(pGoblin->nextUpdateTime(), 50.0);
}

TEST_F(ActorWorldTest, ReplacingAHeadEffectDisarmsOnlyTheRemovalOfTheOldOne)
{
    TestActor* pGoblin = make("goblin");
    // Both events are due at 15.0 and the clock stays at 10.0, so neither runs: what changes them
    // here is the notification alone.
    VLLogActorEvent* pRemoval = VLLogActorEvent::schedule(5.0, pGoblin, REMOVE_SIMPLE_HEAD_EFFECT);
    VLLogActorEvent* pOther = VLLogActorEvent::schedule(5.0, pGoblin, FLINCH_FINISH);
    pGoblin->notifyObservers(1, VLLogActor::HEAD_EFFECT_REPLACED);
    EXPECT_EQ(pRemoval->actor(), nullptr);
    EXPECT_EQ(pOther->actor(), pGoblin);
    // A notification about something else leaves an armed event armed.
    pGoblin->notifyObservers(1, VLLogActor::HIT_POINTS_CHANGED);
    EXPECT_EQ(pOther->actor(), pGoblin);
}

TEST_F(ActorWorldTest, EventTypesPrintTheirNames)
{
    std::ostringstream text;
    actorEventTypeText(text, FORCE_ACTOR_UPDATE);
    actorEventTypeText(text, UPDATE_COMPOSITE_BOUNDING_VOLUME);
    // A code without a name prints a message with its number and a line end. The names print with
    // nothing after them, which is why the expected text runs together.
    actorEventTypeText(text, static_cast<VLLogActorEventType>(13));
    EXPECT_EQ(text.str(), "FORCE_ACTOR_UPDATEUPDATE_COMPOSITE_BOUNDING_VOLUMEUnknown event type code 13\n");
    TestActor* pGoblin = make("goblin", RACE_1, VLLogActor::CREATURE, 300);
    VLLogActorEvent* pEvent = VLLogActorEvent::schedule(1.0, pGoblin, FLINCH_FINISH);
    std::ostringstream print;
    pEvent->print(print);
    // Only the two ends of the text are checked, so what stands between the label and the id may
    // vary.
    EXPECT_NE(print.str().find("FLINCH_FINISH pActor_ "), std::string::npos) << print.str();
    EXPECT_NE(print.str().find(" 300 goblin"), std::string::npos) << print.str();
}

TEST_F(ActorWorldTest, ASavedEventObservesItsActorAgainAfterTheLoad)
{
    loadLevel();
    TestActor* pGoblin = make("goblin", RACE_1, VLLogActor::CREATURE, 88);
    // The constructor takes the due time itself, 15.0, where schedule takes a delay from now. The
    // id 88 given to the goblin comes back below as its clientData.
    VLLogActorEvent event(15.0, pGoblin, FORCE_ACTOR_UPDATE);
    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends the writer before the bytes are taken from the target.
        PerOstream out(target);
        // Written as a base pointer, because it is read back as one; the stream has to restore the
        // derived class.
        out << static_cast<const SimDiscreteEvent*>(&event);
    }
    event.beNotified(pGoblin, 0, 0);
    // The event on the stack outlives the goblin, so it is taken off the goblin's observers before
    // the delete.
    pGoblin->detach(&event);
    delete pGoblin;

    VLLogPersistence::instance().clearLoadRegistrations();
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    SimDiscreteEvent* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    auto* pReadEvent = dynamic_cast<VLLogActorEvent*>(pRead);
    ASSERT_NE(pReadEvent, nullptr);
    VLLogActor* pActor = pReadEvent->actor();
    ASSERT_NE(pActor, nullptr) << "the actor came with the event";
    EXPECT_EQ(pActor->clientData(), 88u);
    EXPECT_EQ(pActor->nObservers(), 0u) << "not attached while loading";
    // Observers are attached in this last step, not during the read: the count goes from 0 to 2
    // here. A load that skips it leaves the event unaware of its actor's deletion.
    VLLogPersistence::instance().finishLoad();
    EXPECT_EQ(pActor->nObservers(), 2u) << "the event, and the world registry the actor joined again";
    EXPECT_DOUBLE_EQ(pReadEvent->time(), 15.0);
    EXPECT_EQ(pReadEvent->type(), FORCE_ACTOR_UPDATE);
    // The process was read along with the actor and belongs to no race of the scenario, so it is
    // deleted here too.
    deleteWithProcess(pActor);
    EXPECT_EQ(pReadEvent->actor(), nullptr);
    delete pReadEvent;
}

TEST_F(ActorWorldTest, AnAIRaceIsCalledFiveSecondsAfterItsTypeAndThenEverySecond)
{
    VLLogIRace& race = VLLogScenario::instance().race(3);
    // Setting the type queues the first callback, due at 10.0 + 5.0 = 15.0.
    race.setType(VLLogRaceType::AI);
    ASSERT_EQ(SimManager::instance().eventCount(), 1u);
    at(14.9);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(SimManager::instance().eventCount(), 1u) << "not yet";
    at(15.0);
    SimManager::instance().executeDueEvents();
    // A callback that runs puts the next in its place, so the count stays at 1: it would be 0 if
    // the chain broke and 2 if it doubled.
    ASSERT_EQ(SimManager::instance().eventCount(), 1u) << "the next one";
    at(15.9);
    SimManager::instance().executeDueEvents();
    at(16.0);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(SimManager::instance().eventCount(), 1u);
}

TEST_F(ActorWorldTest, AReadRaceCallbackHasNoRaceAndDoesNothing)
{
    // This constructor takes a delay: 10.0 + 2.0 = 12.0. The event is not put in the queue, so the
    // count at the end can be 0.
    VLLogIRaceCallbackEvent event(2.0, &VLLogScenario::instance().race(1));
    EXPECT_DOUBLE_EQ(event.time(), 12.0);
    const std::string bytes = acttest::saved(static_cast<const SimDiscreteEvent*>(&event));
    SimDiscreteEvent* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    auto* pCallback = dynamic_cast<VLLogIRaceCallbackEvent*>(pRead);
    ASSERT_NE(pCallback, nullptr);
    EXPECT_EQ(pCallback->race(), nullptr);
    EXPECT_DOUBLE_EQ(pCallback->time(), 12.0);
    // Without a race there is nothing to call, and no next callback is queued either.
    pCallback->execute();
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);
    delete pCallback;
}
