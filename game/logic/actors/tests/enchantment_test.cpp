// Enchantments on actors: how a second one of a kind combines with the first, their ends by time
// (with the warning before, and across a world freeze), the look of iron skin, bloodlust's
// multiplier, the removals of a freeze and a release, and an element taking itself out while the
// collection walks.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"

#include "game/data/actor.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texture.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "simulation/simtime.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include <sstream>
#include <vector>

using acttest::MobileWorldTest;
using acttest::TestActor;

namespace
{
std::int32_t spellIndex(const char* name)
{
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

// The simulation clock and the world time set apart.
void clocks(double simulation, double world)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(simulation);
    W4dManager::instance().setTime(world);
}

// The materials drawn by the entity and every entity below it, in tree order.
void collectMaterials(const W4dEntity& entity, std::vector<RenMaterial>& out)
{
    if (entity.hasPhysicalObject())
    {
        const CtlCountedPtr<RenMaterialVec> materials = entity.physicalObject()->materials(0);
        for (std::size_t i = 0; materials.isSet() && i < materials->size(); ++i)
            out.push_back((*materials)[i]);
    }
    for (const W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        collectMaterials(*pChild, out);
}

std::vector<RenMaterial> materialsOf(const VLLogActor& actor)
{
    std::vector<RenMaterial> out;
    collectMaterials(*actor.pEntity(), out);
    return out;
}

std::size_t ironMaterials(const VLLogActor& actor)
{
    std::size_t count = 0;
    for (const RenMaterial& material : materialsOf(actor))
        count += material.texture().fileName().view().find("iron_skin_env") != std::string_view::npos ? 1 : 0;
    return count;
}

std::size_t childrenNamed(const VLLogActor& actor, const std::string& name)
{
    std::size_t count = 0;
    for (const W4dEntity* pChild = actor.pEntity()->pFirstChild(); pChild; pChild = pChild->pNextSibling())
        count += pChild->name().text() == name ? 1 : 0;
    return count;
}

// Runs what is due at the simulation time.
void runEventsAt(double simulation, double world)
{
    clocks(simulation, world);
    SimManager::instance().executeDueEvents();
}
} // namespace

class EnchantmentTest : public MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
    }
};

TEST_F(EnchantmentTest, ASecondOfAKindOnlyMovesTheEndAndBloodlustEndsAtOneWhateverCameBetween)
{
    TestActor* pGoblin = make("goblin");
    const std::int32_t bloodlust = spellIndex("bloodlust");
    SimManager::instance().clearEvents();
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(bloodlust, pGoblin), false);
    ASSERT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    const VLLogActorEnchantmentI* pFirst = pGoblin->enchantments()->list().front();
    EXPECT_TRUE(pFirst->isActive());
    EXPECT_DOUBLE_EQ(pFirst->expiryTime(), 40.0);
    EXPECT_FLOAT_EQ(pGoblin->attackMultiplier(), 1.5f);
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 1u) << "the victim effect";
    EXPECT_EQ(SimManager::instance().eventCount(), 2u) << "after 30 s and after 25 s";

    at(20.0);
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(bloodlust, pGoblin), false);
    ASSERT_EQ(pGoblin->enchantments()->list().size(), 1u);
    EXPECT_EQ(pGoblin->enchantments()->list().front(), pFirst) << "the first stays";
    EXPECT_DOUBLE_EQ(pFirst->expiryTime(), 50.0) << "its end moves to now + 30";
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 1u);

    // Another code coexists; each is found.
    pGoblin->addEnchantment(new VLLogActorEnchantmentInvisibilityI(spellIndex("invisibility"), pGoblin), false);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::INVISIBILITY));
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::HASTE));

    pGoblin->setAttackMultiplier(2.0f);
    runEventsAt(40.0, 40.0);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "the events of the first end";
    runEventsAt(50.0, 50.0);
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::INVISIBILITY)) << "both ran out";
    EXPECT_FLOAT_EQ(pGoblin->attackMultiplier(), 1.0f) << "1.0, not the 2.0 set between";
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 0u);
    EXPECT_FALSE(pGoblin->hasActiveEnchantments());

    // Removing a code the actor lacks, and every operation on the empty collection, do nothing.
    pGoblin->removeEnchantment(VLLogEnchantmentCode::HASTE, false);
    pGoblin->removeAllEnchantments();
    pGoblin->updateEnchantments();
    delete pGoblin;
}

TEST_F(EnchantmentTest, TheWarningShowsAfterTheTimerAndAWorldFreezeDelaysTheEndByWorldTime)
{
    TestActor* pGoblin = make("goblin");
    clocks(0.0, 0.0);
    SimManager::instance().clearEvents();
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pGoblin), true);
    const VLLogActorEnchantmentI* pBloodlust = pGoblin->enchantments()->list().front();

    clocks(24.9, 24.9);
    pGoblin->update(0.01, 0);
    EXPECT_EQ(pBloodlust->expiryEffect(), nullptr);
    runEventsAt(25.0, 25.0);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "the warning's event finds nothing";
    EXPECT_EQ(pBloodlust->expiryEffect(), nullptr) << "the model comes with an update";
    clocks(25.1, 25.1);
    pGoblin->update(0.01, 0);
    ASSERT_NE(pBloodlust->expiryEffect(), nullptr);
    EXPECT_EQ(childrenNamed(*pGoblin, "expiry_warning"), 1u);
    pGoblin->update(0.01, 0);
    EXPECT_EQ(childrenNamed(*pGoblin, "expiry_warning"), 1u) << "made once";
    runEventsAt(30.0, 30.0);
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    EXPECT_EQ(childrenNamed(*pGoblin, "expiry_warning"), 0u);
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 0u);

    // The world stands from simulation 5 to 15: at simulation 25 and 30 the world is at 15 and 20.
    clocks(0.0, 0.0);
    SimManager::instance().clearEvents();
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pGoblin), true);
    runEventsAt(25.0, 15.0);
    runEventsAt(30.0, 20.0);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "both events came early";
    runEventsAt(39.9, 29.9);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    runEventsAt(40.0, 30.0);
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "the re-armed event removes it";
    delete pGoblin;
}

TEST_F(EnchantmentTest, IronSkinLaysItsLookOnceKeepsItThroughAnUpgradeAndLeavesTheRaceColours)
{
    TestActor* pPlain = make("goblin");
    pPlain->applyUpgrade();
    const std::vector<RenMaterial> upgraded = materialsOf(*pPlain);
    const bool chiefBodyType = pPlain->hasSpecialBodyType();
    delete pPlain;

    TestActor* pGoblin = make("goblin");
    const std::vector<RenMaterial> own = materialsOf(*pGoblin);
    ASSERT_EQ(ironMaterials(*pGoblin), 0u);
    const std::int32_t ironSkin = spellIndex("iron_skin");
    pGoblin->addEnchantment(new VLLogActorEnchantmentIronSkinI(ironSkin, pGoblin), false);
    const std::size_t iron = ironMaterials(*pGoblin);
    EXPECT_EQ(iron, own.size()) << "every material is overlaid";
    EXPECT_TRUE(pGoblin->hasSpecialBodyType());
    pGoblin->addEnchantment(new VLLogActorEnchantmentIronSkinI(ironSkin, pGoblin), false);
    EXPECT_EQ(pGoblin->enchantments()->list().size(), 1u);
    EXPECT_EQ(ironMaterials(*pGoblin), iron) << "laid once";

    pGoblin->applyUpgrade();
    EXPECT_EQ(pGoblin->physicalActor().objectData()->name(), "goblin_chief");
    EXPECT_EQ(ironMaterials(*pGoblin), materialsOf(*pGoblin).size()) << "laid again on the new form";

    pGoblin->removeEnchantment(VLLogEnchantmentCode::IRON_SKIN, false);
    EXPECT_EQ(ironMaterials(*pGoblin), 0u);
    EXPECT_EQ(materialsOf(*pGoblin), upgraded) << "the upgraded form's race colours";
    EXPECT_EQ(pGoblin->hasSpecialBodyType(), chiefBodyType);
    delete pGoblin;
}
