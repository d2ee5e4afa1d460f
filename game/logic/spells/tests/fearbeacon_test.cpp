// The fear beacon on the demo level: who it frightens (enemies of the caster's race that this
// computer drives, within the radius), the immunity after a try, its life in simulation time, the
// module that leaves it, and its saved form.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/fearbeacon.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/key.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/process.hpp"

#include <memory>
#include <string>

namespace
{
using acttest::load;
using acttest::saved;

class FearBeaconTest : public spelltest::SpellWorldTest
{
protected:
    void SetUp() override
    {
        SpellWorldTest::SetUp();
        vlLogRegisterPersistentClasses();
        pFear_ = VLPhysSpellDataStore::instance().spellData("fear");
        ASSERT_NE(pFear_, nullptr);
        VLPhysSavingThrowTable::instance().set("fear", 0);
        VLLogScenario::instance().setDisposition(RACE_2, RACE_1, Disposition::ENEMY);
        at(10.0);
    }
    void TearDown() override
    {
        VLLogNetwork::instance().setLocalRace(2, true);
        SpellWorldTest::TearDown();
    }

    VLLogIFearBeacon* beaconAt(float x, float y)
    {
        return VLLogIFearBeacon::create(MexPoint3d(x, y, groundAt(x, y)), *pFear_, 1);
    }
    static bool frightened(const VLLogActor& actor) { return actor.hasEnchantment(VLLogEnchantmentCode::FEAR); }

    const VLPhysSpellData* pFear_ = nullptr;
};

TEST_F(FearBeaconTest, OnlyEnemiesOfTheCastersRaceWithinTheRadiusAreFrightenedAndEachIsLeftAloneAfterATry)
{
    VLLogMobileActor* pEnemy = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    VLLogMobileActor* pOwn = makeMobile("goblin", 10.0f, 13.0f, RACE_1);
    VLLogMobileActor* pFar = makeMobile("goblin", 19.0f, 10.0f, RACE_2);
    VLLogIFearBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    EXPECT_DOUBLE_EQ(pBeacon->endTime(), 16.0) << "6 s of simulation time";

    EXPECT_DOUBLE_EQ(pBeacon->update(0.0, 0), 1.0);
    EXPECT_TRUE(frightened(*pEnemy));
    EXPECT_EQ(pEnemy->activity(), VLLogActivityCode::FLEEING);
    EXPECT_FALSE(frightened(*pOwn)) << "the caster's own race";
    EXPECT_FALSE(frightened(*pFar)) << "beyond 8";
    EXPECT_TRUE(pEnemy->savingThrowStillValid(vlPhysKey("fear")));

    // A neutral race is left alone; so is one that resisted, for the victim-effect duration.
    VLLogScenario::instance().setDisposition(RACE_2, RACE_1, Disposition::NEUTRAL);
    VLLogMobileActor* pNeutral = makeMobile("goblin", 10.0f, 7.0f, RACE_2);
    at(11.2);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pNeutral));
    VLLogScenario::instance().setDisposition(RACE_2, RACE_1, Disposition::ENEMY);
    VLPhysSavingThrowTable::instance().set("fear", 100);
    at(12.2);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pNeutral)) << "it resisted";
    EXPECT_TRUE(pNeutral->savingThrowStillValid(vlPhysKey("fear")));
    VLPhysSavingThrowTable::instance().set("fear", 0);
    at(13.2);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pNeutral)) << "left alone after resisting";

    // Dead at the first update after its end.
    at(16.0);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(pBeacon->isDead());
    at(16.5);
    pBeacon->update(0.0, 0);
    EXPECT_TRUE(pBeacon->isDead());
}

TEST_F(FearBeaconTest, EachComputerFrightensOnlyTheActorsOfTheRacesItDrives)
{
    VLLogMobileActor* pEnemy = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    VLLogNetwork::instance().setLocalRace(2, false);
    VLLogIFearBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    pBeacon->update(0.0, 0);
    EXPECT_FALSE(frightened(*pEnemy));
    EXPECT_FALSE(pEnemy->savingThrowStillValid(vlPhysKey("fear"))) << "not tried either";
    pBeacon->isDead(true);
}

TEST_F(FearBeaconTest, TheModuleLeavesABeaconOfTheCastersRaceAndNoneWithoutACaster)
{
    VLLogMobileActor* pCaster = makeMobile("goblin", 4.0f, 4.0f, RACE_1);
    const std::size_t before = VLLogScenario::instance().neutralProcess().actorCount();
    std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless("fear", RACE_1))
        ->impl()
        .module()
        ->affectLocation(MexPoint3d(10.0f, 10.0f, 0.0f));
    EXPECT_EQ(VLLogScenario::instance().neutralProcess().actorCount(), before);
    const std::unique_ptr<VLLogSpell> pSpell(VLLogSpell::create(pCaster, "fear", VLLogCastMode::FREE_ABILITY));
    pSpell->impl().module()->affectLocation(MexPoint3d(10.0f, 10.0f, 0.0f));
    ASSERT_EQ(VLLogScenario::instance().neutralProcess().actorCount(), before + 1);
}

TEST_F(FearBeaconTest, ASavedBeaconReadsBackAndAnUnknownSpellIsRefused)
{
    VLLogIFearBeacon* pBeacon = beaconAt(10.0f, 10.0f);
    const std::string bytes = saved(static_cast<const SimActor*>(pBeacon));
    delete pBeacon;
    SimActor* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    auto* pBack = dynamic_cast<VLLogIFearBeacon*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_DOUBLE_EQ(pBack->endTime(), 16.0);
    EXPECT_EQ(pBack->race(), 1);
    EXPECT_EQ(&pBack->spell(), pFear_);
    EXPECT_EQ(saved(static_cast<const SimActor*>(pBack)), bytes);
    VLLogMobileActor* pEnemy = makeMobile("goblin", 13.0f, 10.0f, RACE_2);
    pBack->update(0.0, 0);
    EXPECT_TRUE(frightened(*pEnemy)) << "its tracker made again";

    std::string unknown = bytes;
    const std::size_t offset = unknown.rfind("fear");
    ASSERT_NE(offset, std::string::npos);
    unknown.replace(offset, 4, "feat");
    SimActor* pDamaged = nullptr;
    EXPECT_NE(load(unknown, pDamaged), "");
}
} // namespace
