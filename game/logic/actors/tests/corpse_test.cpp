// Corpses of demo goblins on the demo level: the entity and world id handed over at death, the
// "Dying" animation or the fall, the decay and the fade of the pieces, and a raise whose raiser
// goes away.

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/tests/standingfixture.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/tests/quietbroker.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/data/physpersistence.hpp"

#include "game/data/actor.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"
#include "render/meshinstance.hpp"

#include <vector>

namespace acttest
{
namespace
{
// Drives corpses by hand: the tests set the clock with at() and call update() themselves, so each
// state change happens at a chosen world time. A corpse comes from killing a goblin, and it lives
// on after the goblin is deleted.
class CorpseTest : public StandingWorldTest
{
protected:
    // A goblin of race 1 standing at the point, z as given.
    TestActor* goblinAt(float x, float y, float z)
    {
        TestActor* pGoblin = make("goblin");
        pGoblin->physicalActor().setTransform(MexTransform3d(MexPoint3d(x, y, z)));
        VLLogScenario::instance().addActor(pGoblin);
        return pGoblin;
    }
    // The goblin killed at world time t and deleted at the end of the cycle: its corpse.
    VLLogCorpse& killAt(TestActor* pGoblin, double t)
    {
        at(t);
        // Damage equal to the hit points left kills at once. The corpse exists from this call on,
        // before the end of the cycle.
        pGoblin->takeDamage(pGoblin->hitPoints(), RACE_2, false);
        EXPECT_TRUE(pGoblin->hasCorpse());
        VLLogCorpse& corpse = pGoblin->corpse();
        // Deletes the goblin, so the corpse reference has to be fetched before this; pGoblin must
        // not be used by the caller afterwards.
        SimManager::instance().deleteDeadActors();
        return corpse;
    }
    static double updateAt(VLLogCorpse& corpse, double t)
    {
        // The clock is set first because the corpse compares its state's end with the world time.
        // The result is what update() returns: the tests see 0.5 while dying, 0.1 while decaying
        // and 0.0 once the corpse is gone.
        at(t);
        return corpse.update(0.01, 0);
    }
};

// The alpha of each renderable link of the composite, in link order.
std::vector<float> pieceAlphas(W4dEntity& entity)
{
    std::vector<float> alphas;
    // Links without a physical object or switched to not renderable are left out, so the size of
    // the result is the number of drawn pieces. Only mesh 0 of each piece is read.
    for (W4dEntity* pLink : entity.composite().links())
        if (pLink->hasPhysicalObject() && pLink->physicalObject()->isRenderable())
            alphas.push_back(pLink->physicalObject()->meshInstance(0).alpha());
    return alphas;
}
} // namespace

TEST_F(CorpseTest, ADeadGoblinHandsItsEntityAndIdToItsCorpseThatDiesOnTheGroundAndDecays)
{
    const float ground = groundAt(4.0f, 4.0f);
    TestActor* pGoblin = goblinAt(4.0f, 4.0f, ground);
    const std::uint32_t id = pGoblin->clientData();
    // Kept from before the death, because the actor swaps its entity for an empty one when the
    // corpse takes this one over.
    W4dEntity* pBody = pGoblin->pEntity();
    at(10.0);
    pGoblin->takeDamage(30, RACE_2, false);
    ASSERT_TRUE(pGoblin->hasCorpse());
    VLLogCorpse& corpse = pGoblin->corpse();
    EXPECT_EQ(corpse.pEntity(), pBody);
    EXPECT_EQ(corpse.clientData(), id);
    EXPECT_EQ(pGoblin->clientData(), id) << "the actor keeps its id";
    EXPECT_NE(pGoblin->pEntity(), pBody) << "on an empty entity";
    EXPECT_EQ(pGoblin->pEntity()->clientData(), id);
    EXPECT_TRUE(VLLogScenario::instance().worldObjectsStore().containsCorpse(&corpse));
    EXPECT_TRUE(corpse.looksForEaters()) << "the goblin is edible";
    EXPECT_TRUE(corpse.isLying());

    SimManager::instance().deleteDeadActors();
    EXPECT_EQ(corpse.state(), VLLogCorpse::DYING);
    // "Dying" is 40 frames at 30 a second.
    EXPECT_NEAR(corpse.stateEnd(), 10.0 + 40.0 / 30.0, 1e-6);
    // The animation ends at 11.33, so 11.3 still finds the corpse dying and 12.0 finds it lying.
    EXPECT_DOUBLE_EQ(updateAt(corpse, 11.3), 0.5);
    EXPECT_EQ(corpse.state(), VLLogCorpse::DYING);
    updateAt(corpse, 12.0);
    ASSERT_TRUE(corpse.isLying());

    // Four pieces fade: the links after the fourth draw nothing.
    std::size_t drawn = 0;
    // The count stands last in the condition, so it rises for renderable links alone; the fifth
    // and later ones are hidden. With four pieces each one stands for a quarter of the decay,
    // which gives the round alphas below.
    for (W4dEntity* pLink : corpse.pEntity()->composite().links())
        if (pLink->hasPhysicalObject() && pLink->physicalObject()->isRenderable() && ++drawn > 4)
            pLink->physicalObject()->renderable(false);

    // Decay 10 s from the first update lying.
    EXPECT_DOUBLE_EQ(updateAt(corpse, 12.0), 0.1);
    EXPECT_FLOAT_EQ(corpse.body(), 1.0f);
    updateAt(corpse, 17.0);
    EXPECT_FLOAT_EQ(corpse.body(), 0.5f);
    const std::vector<float> alphas = pieceAlphas(*corpse.pEntity());
    ASSERT_EQ(alphas.size(), 4u);
    EXPECT_EQ(alphas, (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f})) << "half decayed";
    // At 18.0 the body is 0.4, and 0.4 of four pieces is 1.6: the first piece is whole, the second
    // shows 0.6 and the last two are gone. Pieces fade from the end of the link order.
    updateAt(corpse, 18.0);
    const std::vector<float> later = pieceAlphas(*corpse.pEntity());
    ASSERT_EQ(later.size(), 4u);
    EXPECT_FLOAT_EQ(later[0], 1.0f);
    EXPECT_NEAR(later[1], 0.6f, 1e-5f) << "the piece fading now";
    EXPECT_FLOAT_EQ(later[2], 0.0f);
    EXPECT_FLOAT_EQ(later[3], 0.0f);
    EXPECT_FALSE(corpse.isDead());
    EXPECT_DOUBLE_EQ(updateAt(corpse, 22.0), 0.0);
    EXPECT_TRUE(corpse.isDead());
    EXPECT_FLOAT_EQ(corpse.body(), 0.0f);
    SimManager::instance().deleteDeadActors();
    EXPECT_FALSE(VLLogScenario::instance().hasActor(id));
}

TEST_F(CorpseTest, AGoblinKilledAboveTheGroundFallsInWholeLoopsOfFallingAndANearDropPlaysDying)
{
    struct Case
    {
        float height;
        double duration;
        bool falls;
    };
    // "drop_speed" 5 and "Falling" 0.6 s: 3.5 is 0.7 s, one loop; 8.0 is 1.6 s, three; 0.01 no fall.
    for (const Case& c : {Case{3.5f, 0.6, true}, Case{8.0f, 1.8, true}, Case{0.01f, 40.0 / 30.0, false}})
    {
        SCOPED_TRACE(c.height);
        const float ground = groundAt(4.0f, 4.0f);
        VLLogCorpse& corpse = killAt(goblinAt(4.0f, 4.0f, ground + c.height), 10.0);
        EXPECT_EQ(corpse.state(), VLLogCorpse::DYING);
        EXPECT_NEAR(corpse.stateEnd() - 10.0, c.duration, 1e-5);
        W4dEntity& body = *corpse.pEntity();
        // A motion plan on the entity is what tells a fall from dying in place, since both have
        // the state DYING.
        EXPECT_EQ(body.entityPlan().hasMotionPlan(), c.falls);
        if (c.falls)
        {
            // The corpse's own position is already the landing point at the start of the fall,
            // before any update.
            EXPECT_NEAR(corpse.position().z(), ground, 1e-4f) << "it lands on the ground";
        }
        // One update 0.01 s before the expected end and one 0.01 s after it pin the change to
        // lying to that moment.
        updateAt(corpse, 10.0 + c.duration - 0.01);
        EXPECT_EQ(corpse.state(), VLLogCorpse::DYING);
        updateAt(corpse, 10.0 + c.duration + 0.01);
        EXPECT_TRUE(corpse.isLying());
        corpse.stopUpdates();
        SimManager::instance().deleteDeadActors();
    }
}

TEST_F(CorpseTest, ARaiserDeletedWhileTheCorpseStandsUpSendsItBackToDyingAndLying)
{
    VLLogCorpse& corpse = killAt(goblinAt(4.0f, 4.0f, groundAt(4.0f, 4.0f)), 10.0);
    updateAt(corpse, 12.0);
    ASSERT_TRUE(corpse.isLying());
    TestActor* pRaiser = make("goblin", RACE_2);
    at(13.0);
    corpse.raise(pRaiser);
    EXPECT_TRUE(corpse.isRising());
    EXPECT_TRUE(corpse.hasRaiser());
    EXPECT_EQ(corpse.pEntity()->clientData(), corpse.clientData());
    // "StandUp" is 45 frames.
    EXPECT_NEAR(corpse.riseEnd(), 14.5, 1e-6);
    EXPECT_EQ(pieceAlphas(*corpse.pEntity()), std::vector<float>(7, 1.0f)) << "the fade restored";

    // The corpse must drop its pointer to the raiser when that actor is deleted, or the end of the
    // rise would use a dead object.
    delete pRaiser;
    EXPECT_FALSE(corpse.hasRaiser());
    updateAt(corpse, 14.0);
    EXPECT_TRUE(corpse.isRising()) << "until the rise ends";
    // The rise ended at 14.5 with nobody to raise for, so this update starts the dying again. Its
    // 1.33 s are counted from here, which is why the last update lies just beyond 14.6 + 1.33.
    updateAt(corpse, 14.6);
    EXPECT_EQ(corpse.state(), VLLogCorpse::DYING);
    updateAt(corpse, 14.6 + 40.0 / 30.0 + 0.01);
    EXPECT_TRUE(corpse.isLying());
}

TEST_F(CorpseTest, InASessionARaiseCompletedHereTellsTheOthersOfTheCreatureAndTheCorpsesEnd)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    VLLogCorpse& corpse = killAt(goblinAt(4.0f, 4.0f, groundAt(4.0f, 4.0f)), 10.0);
    updateAt(corpse, 12.0);
    TestActor* pRaiser = make("goblin", RACE_2);
    corpse.raise(pRaiser);
    // Taken after raise(), so messages sent by starting the raise are not counted, only those of
    // its completion.
    const std::uint32_t sent = broker.sentCount();
    // The clock still stands at 12.0 when the raise starts, so 1.51 s is just past the 1.5 s of
    // "StandUp".
    updateAt(corpse, 12.0 + 1.51);
    ASSERT_EQ(corpse.state(), VLLogCorpse::RAISED);
    EXPECT_EQ(broker.sentCount(), sent + 2) << "the creature (type 3) and the corpse's end (type 27)";
    SimManager::instance().deleteDeadActors();
    const ctl_vector<VLLogActor*>& raised = VLLogScenarioImpl::instance().raceActors(RACE_2);
    ASSERT_FALSE(raised.empty());
    // The raised creature is the last actor of the raiser's race. The test deletes it itself,
    // after the finished corpse has gone with the dead actors.
    delete raised.back();
    delete pRaiser;
    NetNetwork::instance().closeSession();
}

TEST_F(CorpseTest, ARaisedGoblinStandsUpForTheRaisersRaceWithHealthByTheFreshnessOfItsCorpse)
{
    struct Case
    {
        double lying;
        std::int32_t hitPoints;
    };
    // "minhealthafterraise" 20 and "maxhealthafterraise" 80 of the goblin's 30.
    for (const Case& c : {Case{0.0, 24}, Case{5.0, 15}})
    {
        SCOPED_TRACE(c.lying);
        VLLogCorpse& corpse = killAt(goblinAt(4.0f, 4.0f, groundAt(4.0f, 4.0f)), 10.0);
        W4dEntity* pBody = corpse.pEntity();
        updateAt(corpse, 12.0);
        // The first update makes the corpse lie and this one starts its decay, so c.lying is
        // exactly the time decayed.
        updateAt(corpse, 12.0);
        updateAt(corpse, 12.0 + c.lying);
        TestActor* pRaiser = make("goblin", RACE_2);
        corpse.raise(pRaiser);
        EXPECT_EQ(corpse.physicalActorRace(), RACE_2);
        updateAt(corpse, 12.0 + c.lying + 1.51);
        EXPECT_EQ(corpse.state(), VLLogCorpse::RAISED);
        EXPECT_TRUE(corpse.isDead());
        const ctl_vector<VLLogActor*>& raised = VLLogScenarioImpl::instance().raceActors(RACE_2);
        ASSERT_FALSE(raised.empty());
        VLLogActor& creature = *raised.back();
        EXPECT_NE(&creature, pRaiser);
        EXPECT_EQ(creature.pEntity(), pBody) << "the creature stands on the corpse's model";
        EXPECT_EQ(creature.race(), RACE_2);
        // The maximum is lowered too, so a creature raised from an old corpse cannot heal back to
        // the goblin's 30.
        EXPECT_EQ(creature.maxHitPoints(), c.hitPoints);
        EXPECT_EQ(creature.hitPoints(), c.hitPoints);
        EXPECT_EQ(creature.bodyType(), 0) << "undead";
        SimManager::instance().deleteDeadActors();
        delete &creature;
        delete pRaiser;
    }
}

// A half-decayed corpse reads back lying where it lay with its body, id and eater tracker, and
// writes the same bytes again; damaged forms of it fail with a message and join nothing.
TEST_F(CorpseTest, ASavedCorpseReadsBackLyingAndADamagedOneFailsCleanly)
{
    VLLogCorpse* pCorpse = &killAt(goblinAt(4.0f, 4.0f, groundAt(4.0f, 4.0f)), 10.0);
    updateAt(*pCorpse, 12.0);
    updateAt(*pCorpse, 12.0);
    updateAt(*pCorpse, 17.0);
    ASSERT_TRUE(pCorpse->isLying());
    const std::uint32_t id = pCorpse->clientData();
    const MexPoint3d where = pCorpse->position();
    const std::string bytes = saved(pCorpse);
    // The original must be gone before reading, since the copy takes the same world id and the
    // store is searched for leftovers later.
    delete pCorpse;
    VLLogWorldObjectsStore& store = VLLogScenario::instance().worldObjectsStore();

    // Reads one corpse from the bytes and returns the error text, empty on success. Registrations
    // left by an earlier read are cleared first, and finishLoad() runs only after a good read;
    // after a failed one the registrations are dropped, so nothing later refers to a half-read
    // object.
    auto read = [](const std::string& form, VLLogCorpse*& pRead) {
        VLLogPersistence::instance().clearLoadRegistrations();
        VLPhysPersistence::instance().clear();
        pRead = nullptr;
        const std::string error = load(form, pRead);
        VLPhysPersistence::instance().fixUp();
        if (error.empty())
            VLLogPersistence::instance().finishLoad();
        else
            VLLogPersistence::instance().clearLoadRegistrations();
        return error;
    };

    VLLogCorpse* pBack = nullptr;
    ASSERT_EQ(read(bytes, pBack), "");
    ASSERT_NE(pBack, nullptr);
    EXPECT_TRUE(pBack->isLying());
    EXPECT_FLOAT_EQ(pBack->body(), 0.5f);
    EXPECT_EQ(pBack->clientData(), id);
    EXPECT_EQ(pBack->pEntity()->clientData(), id);
    EXPECT_EQ(pBack->position(), where);
    EXPECT_EQ(pBack->pEntity()->globalTransform().position(), where);
    EXPECT_TRUE(store.containsCorpse(pBack));
    EXPECT_TRUE(pBack->looksForEaters());
    EXPECT_EQ(saved(pBack).size(), bytes.size());
    // It decays on from where it was.
    updateAt(*pBack, 22.0);
    EXPECT_TRUE(pBack->isDead());
    delete pBack;

    // The world id is the last field; a state of 3 (raised) or more cannot come back.
    std::string noId = bytes;
    const std::string zeroId(4, '\0');
    // Searches from the end because the same four bytes may occur earlier in the data; the last
    // match is the field wanted. The bytes are taken as they lie in memory.
    const std::size_t idAt = noId.rfind(std::string(reinterpret_cast<const char*>(&id), 4));
    ASSERT_NE(idAt, std::string::npos);
    noId.replace(idAt, 4, zeroId);
    // The message is a part that the error must contain. An empty one is found in any text, so for
    // the two cut forms only the presence of an error counts. The second cut leaves two of the
    // id's four bytes.
    const struct
    {
        const char* name;
        std::string form;
        const char* message;
    } cases[] = {
        {"world id 0", noId, "world id 0"},
        {"cut short", bytes.substr(0, bytes.size() / 2), ""},
        {"cut before the id", bytes.substr(0, idAt + 2), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLLogCorpse* pRead = nullptr;
        const std::string error = read(c.form, pRead);
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        ctl_vector<VLLogCorpse*> left;
        // A failed read must leave no corpse in the store, whether or not pRead was set; deleting
        // a null pRead below does nothing.
        EXPECT_EQ(store.corpsesWithin(where, 1000.0f, left), 0u);
        delete pRead;
    }
}
} // namespace acttest
