// Burning goblins on the demo planet: the reduced duration, the damage for the elapsed world time,
// the spread to a neighbour, what puts a fire out, the deferred lists of the burn manager, the
// flames and a saved fire read back.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorburndata.hpp"
#include "game/logic/actors/burnmanager.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/tests/quietbroker.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/data/physpersistence.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/weapondata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"
#include "world/timedattachments.hpp"

#include <cmath>
#include <string>
#include <vector>

using acttest::MobileWorldTest;

namespace
{
// The table's "fire" base: 100 makes every roll succeed (no ignition gets through, no flare-up),
// 0 or less makes every roll fail.
void setFireThrow(std::int32_t base)
{
    VLPhysSavingThrowTable::instance().set("fire", base);
}

VLLogActorBurnData& burnOf(VLLogActor& actor)
{
    return actor.impl().burnData_;
}

MexPoint3d at3d(const VLLogActor& actor)
{
    return actor.pEntity()->globalTransform().position();
}

class BurningTest : public MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()),
                                             true);
        at(0.0);
    }
    void TearDown() override
    {
        VLLogBurnManager::instance().clear();
        MobileWorldTest::TearDown();
    }

    // Frames of the fps from the current world time for the seconds.
    void runFrames(double from, double seconds, double fps)
    {
        const int frames = static_cast<int>(std::lround(seconds * fps));
        for (int frame = 1; frame <= frames; ++frame)
        {
            at(from + frame / fps);
            VLLogBurnManager::instance().update();
        }
    }

    // The copies of the flames that the actor's entity shows.
    std::size_t flamesOn(const VLLogActor& actor) const
    {
        if (!pSceneRoot_->hasTimedChildRegister())
            return 0;
        for (const W4dTimedAttachments* pTracker : pSceneRoot_->timedChildRegister())
            if (&pTracker->owner() == actor.pEntity())
                return pTracker->entries().size();
        return 0;
    }
};
} // namespace

TEST_F(BurningTest, TheFireSavingThrowShortensTheFireAndASecondIgnitionAddsToIt)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    ASSERT_NE(pGoblin, nullptr);
    VLLogActorBurnData& burn = burnOf(*pGoblin);
    struct Case
    {
        std::int32_t table;
        std::int32_t modifier;
        double duration;
        double reduced;
    };
    for (const Case& c : {Case{20, 10, 20.0, 14.0}, Case{0, 0, 20.0, 20.0}, Case{20, 5, 4.0, 3.0}})
    {
        setFireThrow(c.table);
        EXPECT_DOUBLE_EQ(burn.reducedDuration(c.duration, c.modifier), c.reduced) << c.table << " + " << c.modifier;
    }

    // A total of 0 never resists.
    setFireThrow(-5);
    VLPhysBurnData firebolt;
    firebolt.duration = 4.0;
    firebolt.savingThrowModifier = 5;
    firebolt.percentage = 50.0;
    firebolt.flameExemplar = "flame_small";
    firebolt.hasFlameExemplar = true;
    pGoblin->igniteFromWeapon(firebolt, at3d(*pGoblin), RACE_2);
    ASSERT_TRUE(pGoblin->isBurning());
    EXPECT_TRUE(VLLogBurnManager::instance().contains(&burn));
    EXPECT_DOUBLE_EQ(burn.duration(), 4.0);
    EXPECT_DOUBLE_EQ(burn.intensity(), 50.0);
    EXPECT_EQ(burn.race(), RACE_2);
    EXPECT_GT(flamesOn(*pGoblin), 0u) << "the flames show at the burn points";

    pGoblin->setBurning(6.0, "flame_small", 5, 30.0, at3d(*pGoblin), RACE_2);
    EXPECT_DOUBLE_EQ(burn.duration(), 10.0);
    EXPECT_DOUBLE_EQ(burn.intensity(), 50.0) << "the higher intensity stays";
    EXPECT_EQ(VLLogBurnManager::instance().size(), 1u);

    // A throw that always succeeds keeps a second goblin from catching fire.
    VLLogMobileActor* pOther = makeMobile("goblin", 20.0f, 10.0f);
    setFireThrow(100);
    pOther->igniteFromWeapon(firebolt, at3d(*pOther), RACE_2);
    EXPECT_FALSE(pOther->isBurning());
    EXPECT_EQ(flamesOn(*pOther), 0u);
}

TEST_F(BurningTest, DamageFollowsTheElapsedWorldTimeWithAFloorOfHalfIntensity)
{
    struct Case
    {
        double intensity;
        double fps;
        double perSecond;
    };
    // The demo rate 2.0 per second at full intensity.
    for (const Case& c : {Case{30.0, 30.0, 1.0}, Case{30.0, 144.0, 1.0}, Case{100.0, 30.0, 2.0},
                          Case{100.0, 144.0, 2.0}})
    {
        at(0.0);
        VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
        setFireThrow(0);
        pGoblin->setBurning(20.0, "flame_small", 0, c.intensity, at3d(*pGoblin), RACE_2);
        ASSERT_TRUE(pGoblin->isBurning());
        setFireThrow(100); // no flare-ups
        const std::int32_t before = pGoblin->hitPoints();
        runFrames(0.0, 4.0, c.fps);
        const VLLogActorBurnData& burn = burnOf(*pGoblin);
        // What was dealt and what waits add up to the rate over the time to the last tick, at
        // most 0.25 s short of the end, whatever the frame rate.
        const double accrued = (before - pGoblin->hitPoints()) + burn.pendingDamage();
        EXPECT_NEAR(accrued, c.perSecond * burn.lastUpdateTime(), 1e-6) << c.intensity << " at " << c.fps;
        EXPECT_GE(burn.lastUpdateTime(), 3.75);
        EXPECT_LT(burn.pendingDamage(), 1.0 + 1e-9);
        EXPECT_GE(before - pGoblin->hitPoints(), static_cast<std::int32_t>(c.perSecond * 4.0) - 1);
        VLLogBurnManager::instance().clear();
        delete pGoblin;
    }
}

TEST_F(BurningTest, AccruedDamageIsDealtInWholePointsAndTheRestKept)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    setFireThrow(0);
    pGoblin->setBurning(20.0, "flame_small", 0, 100.0, at3d(*pGoblin), RACE_2);
    setFireThrow(100);
    const std::int32_t before = pGoblin->hitPoints();
    at(1.35); // 2.7 points at 2.0 per second
    VLLogBurnManager::instance().update();
    EXPECT_EQ(before - pGoblin->hitPoints(), 2);
    EXPECT_NEAR(burnOf(*pGoblin).pendingDamage(), 0.7, 1e-9);
    EXPECT_DOUBLE_EQ(burnOf(*pGoblin).lastUpdateTime(), 1.35);

    at(1.5); // not yet 0.25 s since the last tick
    VLLogBurnManager::instance().update();
    EXPECT_DOUBLE_EQ(burnOf(*pGoblin).lastUpdateTime(), 1.35);
}

TEST_F(BurningTest, AFireSpreadsToANeighbourFromTheNextFrameAndEndsAfterItsTime)
{
    VLLogMobileActor* pBurning = makeMobile("goblin", 10.0f, 10.0f);
    VLLogMobileActor* pNear = makeMobile("goblin", 11.6f, 10.0f);
    VLLogMobileActor* pFar = makeMobile("goblin", 14.0f, 10.0f);
    VLLogBurnManager& manager = VLLogBurnManager::instance();
    // Every throw fails: the fire gets through and flares up by 10 at its first tick, to 80
    // (a spread radius of 4 x 0.8 = 3.2) before it spreads.
    setFireThrow(0);
    pBurning->setBurning(5.0, "flame_small", 0, 70.0, at3d(*pBurning), RACE_2);
    ASSERT_EQ(manager.size(), 1u);

    at(0.3);
    manager.update();
    EXPECT_DOUBLE_EQ(burnOf(*pBurning).intensity(), 80.0);
    ASSERT_TRUE(pNear->isBurning());
    EXPECT_NEAR(burnOf(*pNear).intensity(), 60.0, 1e-4) << "(10.24 - 2.56) / 10.24 x 80";
    EXPECT_DOUBLE_EQ(burnOf(*pNear).duration(), 10.0);
    EXPECT_EQ(burnOf(*pNear).race(), RACE_2) << "the race that set the first fire";
    EXPECT_DOUBLE_EQ(burnOf(*pNear).lastUpdateTime(), 0.3) << "not stepped in the pass that lit it";
    EXPECT_FALSE(pFar->isBurning()) << "3.2 is short of 4.0";
    EXPECT_EQ(manager.size(), 2u);

    // The first fire's time runs out: it leaves the list after the pass; the neighbour that it
    // keeps lighting burns on.
    setFireThrow(100);
    at(5.5);
    manager.update();
    EXPECT_FALSE(pBurning->isBurning());
    EXPECT_FALSE(manager.contains(&burnOf(*pBurning)));
    EXPECT_TRUE(manager.contains(&burnOf(*pNear)));
    EXPECT_EQ(manager.size(), 1u);
}

TEST_F(BurningTest, AFrozenActorStopsBurningAtItsNextTick)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    setFireThrow(0);
    pGoblin->setBurning(20.0, "flame_small", 0, 50.0, at3d(*pGoblin), RACE_2);
    ASSERT_TRUE(pGoblin->isBurning());
    pGoblin->setFrozen(true);
    at(0.1);
    VLLogBurnManager::instance().update();
    EXPECT_TRUE(pGoblin->isBurning()) << "before its tick";
    at(0.3);
    VLLogBurnManager::instance().update();
    EXPECT_FALSE(pGoblin->isBurning());
    EXPECT_EQ(VLLogBurnManager::instance().size(), 0u);

    pGoblin->setBurning(20.0, "flame_small", 0, 50.0, at3d(*pGoblin), RACE_2);
    EXPECT_FALSE(pGoblin->isBurning()) << "a frozen actor cannot catch fire";
}

TEST_F(BurningTest, IronSkinStopsAFireAtItsNextTickAndKeepsAnotherFromCatching)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    ASSERT_TRUE(pGoblin->isSelectable());
    setFireThrow(0);
    pGoblin->setBurning(20.0, "flame_small", 0, 50.0, at3d(*pGoblin), RACE_2);
    ASSERT_TRUE(pGoblin->isBurning());
    const std::int32_t ironSkin = VLPhysSpellDataStore::instance().spellData("iron_skin")->index();
    pGoblin->addEnchantment(new VLLogActorEnchantmentIronSkinI(ironSkin, pGoblin), false);
    at(0.3);
    VLLogBurnManager::instance().update();
    EXPECT_FALSE(pGoblin->isBurning());
    EXPECT_EQ(VLLogBurnManager::instance().size(), 0u);
    pGoblin->setBurning(20.0, "flame_small", 0, 50.0, at3d(*pGoblin), RACE_2);
    EXPECT_FALSE(pGoblin->isBurning()) << "an iron-skinned actor cannot catch fire";

    pGoblin->removeEnchantment(VLLogEnchantmentCode::IRON_SKIN, false);
    pGoblin->setBurning(20.0, "flame_small", 0, 50.0, at3d(*pGoblin), RACE_2);
    EXPECT_TRUE(pGoblin->isBurning()) << "without it again";
}

TEST_F(BurningTest, AnActorThatGoesLeavesTheBurnManager)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    setFireThrow(0);
    pGoblin->setBurning(20.0, "flame_small", 0, 50.0, at3d(*pGoblin), RACE_2);
    ASSERT_EQ(VLLogBurnManager::instance().size(), 1u);
    delete pGoblin;
    EXPECT_EQ(VLLogBurnManager::instance().size(), 0u);
}

TEST_F(BurningTest, TwoSavedFiresReadBackIntoTheBurnManagerAndBurnOn)
{
    VLLogMobileActor* pFirst = makeMobile("goblin", 10.0f, 10.0f);
    VLLogMobileActor* pSecond = makeMobile("goblin", 20.0f, 10.0f);
    setFireThrow(0);
    pFirst->setBurning(20.0, "flame_small", 0, 40.0, at3d(*pFirst), RACE_2);
    at(1.0);
    pSecond->setBurning(12.0, "flame_small", 0, 90.0, at3d(*pSecond), RACE_3);
    setFireThrow(100);
    at(1.6);
    VLLogBurnManager::instance().update(); // both tick: damage accrues, the times move on

    // The fields of a fire that its saved form keeps.
    const auto fieldsOf = [](const VLLogActorBurnData& burn) {
        return std::vector<double>{burn.duration(),  burn.startTime(),     burn.lastUpdateTime(),
                                   burn.intensity(), burn.pendingDamage(), static_cast<double>(burn.race())};
    };
    // The first goblin's saved form holds its process, and with it the second goblin.
    const std::uint32_t ids[] = {pFirst->clientData(), pSecond->clientData()};
    const std::vector<std::vector<double>> burns{fieldsOf(burnOf(*pFirst)), fieldsOf(burnOf(*pSecond))};
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pFirst));
    delete pFirst;
    delete pSecond;
    ASSERT_EQ(VLLogBurnManager::instance().size(), 0u);

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    std::vector<VLLogActor*> read;
    for (std::size_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(VLLogScenario::instance().hasActor(ids[i]));
        read.push_back(&VLLogScenario::instance().actor(ids[i]));
        VLLogActorBurnData& burn = burnOf(*read[i]);
        EXPECT_EQ(burn.actor(), read[i]);
        EXPECT_TRUE(VLLogBurnManager::instance().contains(&burn));
        EXPECT_EQ(fieldsOf(burn), burns[i]) << "the same times, intensity, damage and race";
    }
    EXPECT_EQ(read[0], pRead);
    EXPECT_EQ(VLLogBurnManager::instance().size(), 2u);
    EXPECT_DOUBLE_EQ(burnOf(*read[1]).startTime(), 1.0);

    const std::int32_t before = read[1]->hitPoints();
    at(2.6);
    VLLogBurnManager::instance().update();
    EXPECT_LT(read[1]->hitPoints(), before) << "burning on: 1.8 points at 90 for 1 s";
    at(13.5);
    VLLogBurnManager::instance().update();
    EXPECT_FALSE(read[1]->isBurning()) << "its 12 s from 1.0 are over";
    EXPECT_TRUE(read[0]->isBurning());
    VLLogBurnManager::instance().clear();
    deleteWithProcess(pRead);
}

TEST_F(BurningTest, InASessionAWeaponOfARaceDrivenElsewhereAsksNoFireForAnActorDrivenElsewhere)
{
    // Race 2 is driven by another computer; this one hosts and drives race 1.
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    VLLogNetwork::instance().setLocalRace(2, false);
    VLLogMobileActor* pTheirs = makeMobile("goblin", 10.0f, 10.0f, RACE_2);
    VLLogMobileActor* pMine = makeMobile("goblin", 20.0f, 10.0f, RACE_1);
    setFireThrow(0);
    VLPhysBurnData firebolt;
    firebolt.duration = 4.0;
    firebolt.percentage = 50.0;
    const std::uint32_t sent = broker.sentCount();
    struct Case
    {
        VLLogMobileActor* pVictim;
        VLPhysRace burner;
        std::uint32_t messages;
        bool burning;
    };
    // The copy here of race 2's blow leaves race 2's goblin to race 2's computer; race 1's fire is
    // asked of it (type 52); a goblin driven here burns whoever's fire it is, and shows its flames
    // to the others (type 53).
    for (const Case c : {Case{pTheirs, RACE_2, 0, false}, Case{pTheirs, RACE_1, 1, false}, Case{pMine, RACE_2, 2, true}})
    {
        c.pVictim->igniteFromWeapon(firebolt, at3d(*c.pVictim), c.burner);
        EXPECT_EQ(broker.sentCount() - sent, c.messages) << c.pVictim->race() << " by " << c.burner;
        EXPECT_EQ(c.pVictim->isBurning(), c.burning);
    }
    VLLogNetwork::instance().setLocalRace(2, true);
    NetNetwork::instance().closeSession();
}
