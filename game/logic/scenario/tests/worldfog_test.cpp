// The world registry's fog of war: the grid it takes, the visual it binds to the local race, the
// visual's update in the per-frame step, freezing (the revealed circles go, the visual keeps
// its memory) and teardown. No render device: the visual draws nothing and still remembers.

#include "game/logic/scenario/tests/flatspace.hpp"
#include "game/logic/scenario/tests/worldfixture.hpp"

#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/fogofwarvisualmemento.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "world/manager.hpp"

#include <memory>

namespace
{
constexpr std::int32_t LOCAL_RACE = 2;

class WorldFogTest : public scntest::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        pSpace_ = scntest::flatSpace(400.0f);
        pHandler_ = new NavFogOfWarHandler(*pSpace_, MexPoint2d(0.0f, 0.0f), 10.0f, 40, 30);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        pSpace_.reset();
    }

    // The local race sees round cell (column, row) at the next refill.
    void reveal(int column, int row)
    {
        pHandler_->revealCircle(LOCAL_RACE, MexCircle2d(MexPoint2d(column * 10.0f + 5.0f, row * 10.0f + 5.0f), 5.0f));
    }
    void refill(double time)
    {
        W4dManager::instance().setTime(time);
        pHandler_->update(*pSpace_);
    }
    // What the visual remembers of the cell.
    float remembered(int column, int row) const
    {
        const std::unique_ptr<VLLogFogOfWarVisualMemento> pMemento(scenario.fogOfWarMemento().createMemento());
        return pMemento->values()[row * 40 + column];
    }

    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    std::unique_ptr<NavManager> pSpace_;
    NavFogOfWarHandler* pHandler_ = nullptr;
};
} // namespace

TEST_F(WorldFogTest, TheVisualIsBoundOnceToTheLocalRaceAndTakesTheFrozenState)
{
    EXPECT_FALSE(scenario.fogOfWarEnabled());
    scenario.update();
    scenario.setFrozen(true);
    scenario.setFogOfWarHandler(pHandler_);
    EXPECT_EQ(VLLogScenario::instance().fogOfWarHandler(), pHandler_);

    // Without a local race nothing happens.
    scenario.bindFogOfWarToLocalRace();
    EXPECT_FALSE(scenario.fogOfWarEnabled());
    EXPECT_FALSE(pHandler_->tracksRace(LOCAL_RACE));

    scenario.setLocalRace(LOCAL_RACE);
    scenario.bindFogOfWarToLocalRace();
    ASSERT_TRUE(VLLogScenario::instance().fogOfWarEnabled());
    EXPECT_TRUE(pHandler_->tracksRace(LOCAL_RACE));
    VLLogFogOfWarVisual& visual = scenario.fogOfWarMemento();
    EXPECT_EQ(&VLLogScenario::instance().fogOfWarMemento(), &visual);
    EXPECT_TRUE(visual.isFrozen());
    EXPECT_EQ(visual.cellCount(), 1200u);
    scenario.bindFogOfWarToLocalRace();
    EXPECT_EQ(&scenario.fogOfWarMemento(), &visual);

    scenario.teardown();
    EXPECT_FALSE(scenario.fogOfWarEnabled());
    EXPECT_EQ(scenario.fogOfWarHandler(), nullptr);
}

TEST_F(WorldFogTest, TheFrameUpdatesTheVisualAndFreezingDropsTheRevealedCircles)
{
    scenario.setFogOfWarHandler(pHandler_);
    scenario.setLocalRace(LOCAL_RACE);
    scenario.bindFogOfWarToLocalRace();
    reveal(10, 10);
    refill(1.0);
    EXPECT_FLOAT_EQ(remembered(10, 10), 1.0f);
    VLLogScenario::instance().update();
    EXPECT_FLOAT_EQ(remembered(10, 10), 0.0f);

    // Frozen, the circle revealed before is gone from the next refill, and what is seen now is
    // not remembered.
    VLLogScenario::instance().setFrozen(true);
    EXPECT_TRUE(scenario.isFrozen());
    EXPECT_TRUE(scenario.fogOfWarMemento().isFrozen());
    reveal(20, 20);
    refill(2.0);
    scenario.update();
    EXPECT_FLOAT_EQ(pHandler_->raceGrid(LOCAL_RACE)->cell(10, 10), 1.0f);
    EXPECT_FLOAT_EQ(pHandler_->raceGrid(LOCAL_RACE)->cell(20, 20), 0.0f);
    EXPECT_FLOAT_EQ(remembered(20, 20), 1.0f);
    EXPECT_FLOAT_EQ(remembered(10, 10), 0.0f);

    // Thawed, the circles revealed during the freeze go too.
    scenario.setFrozen(false);
    EXPECT_FALSE(scenario.fogOfWarMemento().isFrozen());
    refill(3.0);
    scenario.update();
    EXPECT_FLOAT_EQ(pHandler_->raceGrid(LOCAL_RACE)->cell(20, 20), 1.0f);
    reveal(5, 5);
    refill(4.0);
    scenario.update();
    EXPECT_FLOAT_EQ(remembered(5, 5), 0.0f);
}
