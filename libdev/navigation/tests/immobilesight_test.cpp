// Immobile sights: registration in the space and its grid, the circle query over them, what
// they carve into the fog, and their sensors: seen once stays seen, and a sight sees the mobile
// actors within its radius.
#include "navigation/tests/actorfixture.hpp"

#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/immobilesight.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/sensor.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

using navtest::ActorWorld;

namespace
{
// An entity of its own at (x, y, 0) with client data, and the sight on it.
struct Tower
{
    Tower(ActorWorld& world, float x, float y, std::int32_t race, std::uint32_t clientData)
        : pEntity(new W4dEntity(&world.root, MexTransform3d(MexPoint3d(x, y, 0.0f))))
    {
        pEntity->clientData(clientData);
        pSight = std::make_unique<NavImmobileSight>(pEntity, *world.pSpace, race);
    }
    W4dEntity* pEntity;
    std::unique_ptr<NavImmobileSight> pSight;
};

bool files(const NavGridCell* pCell, const NavImmobileSight* pSight)
{
    const auto* pList = pCell ? pCell->sightTargets() : nullptr;
    return pList && std::find(pList->begin(), pList->end(), pSight) != pList->end();
}
} // namespace

TEST(NavImmobileSightTest, ASightRegistersAndFilesItselfUntilDestroyedAndIsFoundWithinItsRadius)
{
    ActorWorld world;
    NavManagerImpl& space = world.pSpace->impl();
    auto pTower = std::make_unique<Tower>(world, 100.0f, 100.0f, 1, 41);
    const Tower shrine(world, 106.0f, 108.0f, 2, 42);
    NavImmobileSight& sight = *pTower->pSight;
    ASSERT_EQ(space.immobileBodies().size(), 2u);
    EXPECT_EQ(space.immobileBodies()[0], &sight);
    EXPECT_EQ(sight.cell(), space.grid().cellAt(100.0f, 100.0f));
    EXPECT_TRUE(files(sight.cell(), &sight));
    EXPECT_FLOAT_EQ(sight.sightRadius(), 0.0f);
    EXPECT_FALSE(sight.sensor().isMobile());

    // Distance 10 from (100, 100) to the shrine: found at radius 10, not at 9.99; a vector that
    // holds entries keeps them.
    ctl_pvector<NavImmobileSight> found{&sight};
    EXPECT_EQ(space.sightTargetsInCircle(MexPoint2d(100.0f, 100.0f), 10.0f, found), 2u);
    EXPECT_EQ(found.size(), 3u);
    found.clear();
    EXPECT_EQ(space.sightTargetsInCircle(MexPoint2d(100.0f, 100.0f), 9.99f, found), 1u);
    EXPECT_EQ(found, (ctl_pvector<NavImmobileSight>{&sight}));

    sight.setSightRadius(25.0f);
    EXPECT_FLOAT_EQ(world.pSpace->raceRelations().largestImmobileSightRadius(), 25.0f);
    std::ostringstream out;
    out << sight;
    EXPECT_NE(out.str().find("NavImmobileSight of race 1"), std::string::npos) << out.str();

    NavGridCell* pCell = sight.cell();
    pTower.reset();
    EXPECT_FALSE(files(pCell, found[0]));
    EXPECT_EQ(space.immobileBodies().size(), 1u);
}

TEST(NavImmobileSightTest, ASightCarvesItsCircleForItsRaceEntryAndOfRadiusZeroNothing)
{
    SimManager::instance();
    ActorWorld world;
    NavRaceRelations& relations = world.pSpace->raceRelations();
    relations.setEntry(1, NavRaceMask(1u << 1 | 1u << 2));
    NavFogOfWarHandler handler(*world.pSpace, MexPoint2d(0.0f, 0.0f), 10.0f, 40, 40);
    for (const std::uint32_t race : {1u, 2u, 3u, 4u})
        handler.trackRace(race);
    // The tower sees 20 and shares its sight with race 3: the fog knows only its friends.
    const Tower tower(world, 105.0f, 105.0f, 1, 41);
    tower.pSight->setSightRadius(20.0f);
    tower.pSight->sensor().setSharedWith(NavRaceMask(1u << 3));
    const Tower blind(world, 305.0f, 305.0f, 4, 42);

    W4dManager::instance().setTime(1.0);
    world.pSpace->update();
    for (const std::uint32_t race : {1u, 2u})
    {
        EXPECT_FLOAT_EQ(handler.raceGrid(race)->cell(10, 10), 0.0f) << race;
        EXPECT_FLOAT_EQ(handler.raceGrid(race)->cell(11, 10), 0.25f) << race;
    }
    EXPECT_FLOAT_EQ(handler.raceGrid(3)->cell(10, 10), 1.0f);
    EXPECT_FLOAT_EQ(handler.raceGrid(4)->cell(30, 30), 1.0f);
}

TEST(NavImmobileSightTest, AnObjectOnceSeenStaysSeenAndASightSeesTheActorsInItsRadius)
{
    SimManager::instance();
    W4dManager::instance().setTime(0.0);
    ActorWorld world;
    const Tower tower(world, 100.0f, 100.0f, 1, 41);
    tower.pSight->setSightRadius(10.0f);
    world.add(105.0f, 100.0f, 2, 7).setSightRadius(10.0f);
    NavMobileActor& far = world.add(109.95f, 100.0f, 3, 8);
    NavMobileActor& beyond = world.add(110.05f, 100.0f, 4, 9);

    // The space's step gives each sight its due check: the first comes at once.
    world.pSpace->update();
    const NavSensor& sensor = tower.pSight->sensor();
    EXPECT_DOUBLE_EQ(sensor.lastUpdate(), 0.0);
    EXPECT_TRUE(sensor.seenBy().contains(2));
    EXPECT_TRUE(tower.pSight->wasSeenBy(2, 0.0));

    // The scout goes; race 2 still knows the tower.
    world.actors.erase(world.actors.begin());
    tower.pSight->updateSight();
    EXPECT_TRUE(sensor.seenBy().contains(2));
    EXPECT_TRUE(sensor.seenBy().contains(1));

    // 9.95 away is within the tower's 10, 10.05 is not.
    far.impl().sensor().update();
    beyond.impl().sensor().update();
    EXPECT_TRUE(far.impl().sensor().seenBy().contains(1));
    EXPECT_FALSE(beyond.impl().sensor().seenBy().contains(1));
    MexPoint3d where;
    EXPECT_TRUE(far.lastSeenPosition(1, where));
    EXPECT_FLOAT_EQ(where.x(), 109.95f);
}
