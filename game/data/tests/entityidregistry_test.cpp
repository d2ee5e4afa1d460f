// Entity ids by name in bands by kind.
#include "game/data/entityidregistry.hpp"
#include "game/data/entityidtable.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/tests/levelfixture.hpp"

#include "terrain/levelingame.hpp"
#include "terrain/tile.hpp"
#include "utility/pooledstring.hpp"

#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

using gdtest::ActorLevelTest;
using gdtest::ActorTest;
using gdtest::part;

// The registry is a single shared object, so these exact ids hold only while no other name has
// been numbered in this band before. The first new name takes 25000, its repeat finds the same id,
// and "well" moves on to 25001.
TEST(VLPhysEntityIdRegistry, NamesShareIdsAndNewNamesTakeTheNextOne)
{
    W4dEntity root;
    VLPhysEntityIdRegistry& registry = VLPhysEntityIdRegistry::instance();
    W4dEntity* pFirst = part(&root, "standing_stone", MexTransform3d(), nullptr);
    W4dEntity* pSecond = part(&root, "standing_stone", MexTransform3d(), nullptr);
    W4dEntity* pThird = part(&root, "well", MexTransform3d(), nullptr);
    registry.assignScenarioObjectId(*pFirst);
    registry.assignScenarioObjectId(*pSecond);
    registry.assignScenarioObjectId(*pThird);
    EXPECT_EQ(pFirst->externalId(), 25000u);
    EXPECT_EQ(pSecond->externalId(), 25000u);
    EXPECT_EQ(pThird->externalId(), 25001u);

    W4dEntity* pUnnamed = part(&root, "", MexTransform3d(), nullptr);
    pUnnamed->externalId(42);
    registry.assignScenarioObjectId(*pUnnamed);
    EXPECT_EQ(pUnnamed->externalId(), 42u) << "an entity without a name keeps its id";

    // Member pointers let one loop drive both assign methods. "well" already holds 25001 from
    // above and still gets 100000 and then 13000, so a name is looked up within its band and not
    // across the registry.
    const struct
    {
        void (VLPhysEntityIdRegistry::*assign)(W4dEntity&);
        std::uint32_t base;
    } bands[] = {{&VLPhysEntityIdRegistry::assignGuiId, 100000},
                 {&VLPhysEntityIdRegistry::assignProjectileId, 13000}};
    for (const auto& band : bands)
    {
        W4dEntity* pEntity = part(&root, "well", MexTransform3d(), nullptr);
        (registry.*band.assign)(*pEntity);
        EXPECT_EQ(pEntity->externalId(), band.base) << "each band numbers on its own";
    }
}

TEST(VLPhysEntityIdRegistry, BandsAreNotEnforced)
{
    VLPhysEntityIdTable& wizards = VLPhysEntityIdRegistry::instance().wizardTable();
    // Asking for an unknown name adds it, asking for a known one only looks it up. The loop uses
    // up 10000 to 10099, the next name runs on to 10100, and "wizard0" still answers 10000.
    for (int i = 0; i < 100; ++i)
        wizards.idOf("wizard" + std::to_string(i));
    EXPECT_EQ(wizards.idOf("wizard100"), 10100);
    EXPECT_EQ(wizards.idOf("wizard0"), 10000);
}

TEST_F(ActorTest, ActorsAreNumberedByTheirClasssActorType)
{
    VLPhysEntityIdRegistry& registry = VLPhysEntityIdRegistry::instance();
    VLPhysMobileActor mage(entityOf("mage"), RACE_1);
    VLPhysMobileActor goblin(entityOf("goblin"), RACE_1);
    VLPhysMobileActor golem(entityOf("golem"), RACE_1);
    VLPhysMobileActor goblin2(entityOf("goblin"), RACE_2);
    VLPhysImmobileActor tower(entityOf("tower"), NO_RACE);
    // The list type is spelled out because the addresses belong to two classes and no common type
    // could be deduced. The order matters: goblin takes 11000 and golem 11001, then the goblin of
    // the other race finds 11000 again, since race plays no part.
    for (const VLPhysActor* pActor : std::initializer_list<const VLPhysActor*>{&mage, &goblin, &golem, &goblin2, &tower})
        registry.assignActorId(*pActor);
    EXPECT_EQ(mage.entity().externalId(), 10000u);
    EXPECT_EQ(goblin.entity().externalId(), 11000u);
    EXPECT_EQ(golem.entity().externalId(), 11001u);
    EXPECT_EQ(goblin2.entity().externalId(), 11000u);
    EXPECT_EQ(tower.entity().externalId(), 15000u);

    W4dEntity* pStranger = part(pDomain_, "stranger", MexTransform3d(), nullptr);
    pStranger->externalId(7);
    VLPhysMobileActor stranger(pStranger, NO_RACE);
    registry.assignActorId(stranger);
    EXPECT_EQ(pStranger->externalId(), 7u) << "no class data: not numbered";
}

TEST_F(ActorLevelTest, TheLevelsTilesAreNumberedRowByRowAndEachLevelStartsAgain)
{
    VLPhysEntityIdRegistry& registry = VLPhysEntityIdRegistry::instance();
    EXPECT_EQ(registry.levelTable(), nullptr);
    W4dEntity* pGui = part(pDomain_, "button", MexTransform3d(), nullptr);
    // Numbered before the level tables are built, so that the last check can show that two builds
    // leave this id alone.
    registry.assignGuiId(*pGui);

    // The second pass expects the same ids from 1000 up, so a rebuild must start its counter again
    // as well as its names.
    for (int pass = 0; pass < 2; ++pass)
    {
        registry.buildLevelTable(*pLevel_);
        ASSERT_NE(registry.levelTable(), nullptr);
        // Mirrors the expected numbering: names take ids as first met, row by row. Tiles named a,
        // b, a would get 1000, 1001, 1000.
        std::map<std::string, std::uint32_t> ids;
        std::uint32_t next = 1000;
        for (std::uint32_t row = 0; row < pLevel_->rows(); ++row)
            for (std::uint32_t column = 0; column < pLevel_->columns(); ++column)
            {
                const W4dEntity& tile = *pLevel_->tile(int(column), int(row));
                const std::string name = tile.name().text().c_str();
                ASSERT_FALSE(name.empty());
                if (!ids.contains(name))
                    ids[name] = next++;
                EXPECT_EQ(tile.externalId(), ids[name]) << name << " at " << column << ", " << row;
            }
        // With a single kind every tile would get 1000 and the order of the walk would go
        // untested.
        EXPECT_GE(ids.size(), 2u) << "the demo level has two kinds of tile";
        EXPECT_EQ(registry.levelTable()->size(), ids.size());
    }
    EXPECT_EQ(pGui->externalId(), 100000u) << "other tables keep their ids";
}
