// A demo goblin's change of race in a single-player world: the process, the body and the navigation
// body of the new race, the squads left, the new race's wizard as master, the observers told; and
// the actor's parts that come and go with it: the pacifism effect of the immobile behaviours'
// callbacks (again after a load), the portal's exit, and an inactive actor read back inert.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorcallback.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/actor.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/observer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Notes the data of every event 1 while attached.
class Watcher : public W4dObserver
{
public:
    // Only the data of event 1 is kept, in order of arrival, so the list shows both which changes
    // were told and how many times. Other events pass without a trace.
    bool beNotified(W4dSubject*, std::int32_t event, std::int32_t data) override
    {
        if (event == 1)
            seen.push_back(data);
        return event != 0;
    }
    std::vector<std::int32_t> seen;
};

// The callbacks do nothing, since the tests only care whether an actor has any listed and which
// one is taken away.
class Callback : public VLLogActorCallback
{
public:
    void actorAdded(VLLogActor*) override {}
    void actorRemoved(VLLogActor*) override {}
    void actorLeftViaPortal(VLLogActor*, VLLogActor*) override {}
};

// Looks at direct children only, by exact name. An effect shows up as a child entity of the body,
// so the count tells whether it is there and whether it was added twice.
std::size_t childrenNamed(const VLLogActor& actor, const std::string& name)
{
    std::size_t count = 0;
    for (const W4dEntity* pChild = actor.pEntity()->pFirstChild(); pChild; pChild = pChild->pNextSibling())
        count += pChild->name().text() == name ? 1 : 0;
    return count;
}

// Compares addresses, so it finds this very actor and not one that merely has equal values.
bool listed(const ctl_pvector<VLLogActor>& actors, const VLLogActor* pActor)
{
    return std::find(actors.begin(), actors.end(), pActor) != actors.end();
}

class RaceChangeTest : public acttest::MobileWorldTest
{
protected:
    // The effect models must be loaded before a test makes an effect appear. The clock is put at
    // 50 s, and the delays expected in the tests count from there.
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        at(50.0);
    }
};
} // namespace

TEST_F(RaceChangeTest, TheGoblinJoinsTheNewRaceLeavesItsSquadsAndServesThatRacesWizard)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    VLLogWizard* pChaos = makeWizard("wizard_chaos", 15.0f, 15.0f, RACE_2);
    // The wizard has to be registered with race 2's controller before the goblin changes sides,
    // since the new master is looked up through the new race.
    VLLogScenarioImpl::instance().raceController(2).setWizard(pChaos);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_1);
    VLLogSquad squad(3);
    squad.setMode(pGoblin);
    Watcher watcher;
    pGoblin->attach(&watcher);
    // Gives the goblin an order to lose. Without it, the later check that it has none would pass
    // even if the change left its orders alone.
    ASSERT_TRUE(pGoblin->orderMoveToPoint(MexPoint3d(8.0f, 5.0f, 0.0f)));

    pGoblin->changeRace(RACE_2, false);
    EXPECT_EQ(pGoblin->race(), RACE_2);
    EXPECT_EQ(&pGoblin->process(), &scenario.raceProcess(2));
    // The logic actor and its simulation base each have a process accessor, and both must name the
    // new race's process, so the base one is asked for explicitly.
    EXPECT_EQ(&pGoblin->SimActor::process(), static_cast<SimProcess*>(&scenario.raceProcess(2)));
    EXPECT_EQ(pGoblin->physicalActor().race(), RACE_2);
    EXPECT_EQ(pGoblin->navActor().race(), 2);
    EXPECT_TRUE(pGoblin->squads().empty());
    EXPECT_FALSE(squad.contains(pGoblin));
    EXPECT_EQ(pGoblin->masterWizard(), pChaos);
    EXPECT_TRUE(listed(scenario.raceMobileActors(2), pGoblin));
    EXPECT_FALSE(listed(scenario.raceMobileActors(1), pGoblin));
    EXPECT_EQ(watcher.seen, std::vector<std::int32_t>{VLLogActor::RACE_CHANGED});
    EXPECT_TRUE(pGoblin->hasNoOrders());
    EXPECT_TRUE(pGoblin->isThinkDelayed());
    // The pause in thinking lasts half a second from the change at 50.0, so at 50.5 it is already
    // over.
    at(50.5);
    EXPECT_FALSE(pGoblin->isThinkDelayed()) << "0.5 s";

    // To its own race nothing happens.
    ASSERT_TRUE(pGoblin->orderMoveToPoint(MexPoint3d(8.0f, 5.0f, 0.0f)));
    pGoblin->changeRace(RACE_2, false);
    // The list still holds one entry and the new order survives, so a change to the present race
    // returns before it touches orders or tells anyone.
    EXPECT_EQ(watcher.seen.size(), 1u);
    EXPECT_FALSE(pGoblin->hasNoOrders());

    // A race without a wizard leaves the master as it was; one not in play is refused.
    pGoblin->changeRace(RACE_1, false);
    EXPECT_EQ(pGoblin->race(), RACE_1);
    // Race 1 has no wizard registered here, so there is nobody to replace the old master and the
    // goblin still names the wizard of race 2.
    EXPECT_EQ(pGoblin->masterWizard(), pChaos);
    pGoblin->changeRace(RACE_3, false);
    EXPECT_EQ(pGoblin->race(), RACE_1) << "race 3 has no process";
    // One notice for the move to race 2 and one for the move back to race 1. The refused move to
    // race 3 adds none.
    EXPECT_EQ(watcher.seen.size(), 2u);
    // The watcher is a local object and must be taken off before it goes out of scope, or the
    // goblin would be left with a dangling observer.
    pGoblin->detach(&watcher);
}

TEST_F(RaceChangeTest, ThePacifismEffectComesWithTheFirstCallbackAndGoesWithTheLast)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f);
    Callback first;
    Callback second;
    pGoblin->addActorCallback(&first);
    pGoblin->addActorCallback(&second);
    // Two callbacks share one effect: the second finds it in place and adds no other.
    EXPECT_EQ(childrenNamed(*pGoblin, "pacifism_victim"), 1u);
    pGoblin->removeActorCallback(&first);
    EXPECT_EQ(childrenNamed(*pGoblin, "pacifism_victim"), 1u);
    // Removing the same callback again must not be counted. If removals were merely counted, the
    // effect would vanish here although the second callback is still listed.
    pGoblin->removeActorCallback(&first);
    EXPECT_EQ(childrenNamed(*pGoblin, "pacifism_victim"), 1u) << "not one of its callbacks";
    pGoblin->removeActorCallback(&second);
    EXPECT_EQ(childrenNamed(*pGoblin, "pacifism_victim"), 0u);
    // The stored pointer must be cleared too, so that a later first callback makes a new effect
    // and does not rely on a deleted one.
    EXPECT_EQ(pGoblin->impl().pPacifismEffect_, nullptr);
}

TEST_F(RaceChangeTest, AReadGoblinWithCallbacksShowsTheEffectAgainAndAnInactiveOneIsInertAgain)
{
    VLLogMobileActor* pWatched = makeMobile("goblin", 5.0f, 5.0f);
    VLLogMobileActor* pAway = makeMobile("goblin", 8.0f, 5.0f);
    // Switched off before saving, so the bytes carry the inactive state that the read actor has to
    // turn back into its inert condition.
    pAway->isActive(false);
    const std::string watchedBytes = acttest::saved(static_cast<const VLLogActor*>(pWatched));
    const std::string awayBytes = acttest::saved(static_cast<const VLLogActor*>(pAway));
    delete pWatched;
    delete pAway;

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pReadWatched = nullptr;
    VLLogActor* pReadAway = nullptr;
    ASSERT_EQ(acttest::load(watchedBytes, pReadWatched), "");
    ASSERT_EQ(acttest::load(awayBytes, pReadAway), "");
    // A behaviour takes the read actor before the world is whole: its callback is listed bare.
    Callback callback;
    // Pushed straight into the list, which bypasses addActorCallback and so shows no effect yet.
    // Finishing the load has to notice the entry and make the effect, once.
    pReadWatched->impl().callbacks_.push_back(&callback);
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    EXPECT_EQ(childrenNamed(*pReadWatched, "pacifism_victim"), 1u);
    EXPECT_TRUE(pReadWatched->isActive());
    EXPECT_FALSE(pReadWatched->isImmuneNow());

    EXPECT_FALSE(pReadAway->isActive());
    // The flag alone is not enough: immunity, the halt in thinking and the hidden body must be set
    // up again from it after a load.
    EXPECT_TRUE(pReadAway->isImmuneNow());
    EXPECT_TRUE(pReadAway->isThinkDelayed());
    EXPECT_FALSE(pReadAway->pEntity()->visible());
    // The callback lives on this test's stack, so it is removed before the actor is deleted and
    // before it goes out of scope.
    pReadWatched->removeActorCallback(&callback);
    deleteWithProcess(pReadWatched);
    deleteWithProcess(pReadAway);
}

TEST_F(RaceChangeTest, LeavingThroughAPortalMakesABloodlustedGoblinInertForAMillionSeconds)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f);
    const std::int32_t bloodlust = VLPhysSpellDataStore::instance().spellData("bloodlust")->index();
    // Gives the goblin an enchantment with a visible model, so the test can tell the flash that
    // stays from the glow that must go.
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(bloodlust, pGoblin), false);
    EXPECT_DOUBLE_EQ(pGoblin->deactivateForPortal(), 1.0);
    EXPECT_FALSE(pGoblin->isActive());
    EXPECT_FALSE(pGoblin->pEntity()->visible());
    EXPECT_EQ(childrenNamed(*pGoblin, "magic_resistance"), 1u) << "the enchantments' flash";
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 0u) << "their models go";
    // The inert time runs from 50 to 1000050. This check is one second before its end and the next
    // is half a second after, so the two together pin the length at a million seconds.
    at(50.0 + 999999.0);
    EXPECT_TRUE(pGoblin->isImmuneNow());
    EXPECT_TRUE(pGoblin->isThinkDelayed());
    at(50.0 + 1000000.5);
    EXPECT_FALSE(pGoblin->isImmuneNow());
    EXPECT_FALSE(pGoblin->isThinkDelayed());
}
