// Avoidance areas on the demo level: the "avoidance_areas" block and its lines, the navigation
// areas that keep actors out unless their race passes, activation changes, the saved form with
// restoreAll, and the teardown that leaves no area and no navigation area behind.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/avoidancearea.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "base/tests/recordingreporter.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/avoidanceareabody.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racefilter.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
// Every test runs on the mobile world with two logical races added, 1 named "hero" and 2 named
// "raiders", so the race names in the block lines resolve to those numbers. Messages go to a
// recording reporter and can be counted afterwards.
class AvoidanceAreaTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::PC, 1, "hero");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "raiders");
        // The saved-form test reads areas through pointers, so the persistence must know the class
        // before it can create one.
        Persistence::instance().registerClass<VLLogAvoidanceAreaI>();
        // Installed after the world and the races are set up, so what their set-up reports is not
        // counted by the tests.
        setErrorReporter(&reporter_);
    }
    void TearDown() override
    {
        // The reporter is a member of this fixture, so the global hook must let go of it before
        // the fixture is destroyed.
        clearErrorReporter();
        acttest::MobileWorldTest::TearDown();
    }
    static VLLogAvoidanceAreaManagerI& areas() { return VLLogScenarioImpl::instance().avoidanceAreaManager(); }
    // The block read from its keyword line: true when it FAILED.
    static bool readBlock(const std::string& lines)
    {
        std::istringstream stream("avoidance_areas\n{\n" + lines + "}\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("areas.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        return VLLogScenarioImpl::instance().readAvoidanceAreasBlock(tokeniser);
    }
    // Whether the area keeps the actor out on its way to the far side of the level.
    static bool keepsOut(const VLLogAvoidanceAreaI& area, const VLLogMobileActor* pActor)
    {
        // Asks the navigation side, not the list of races, so the area must already have its
        // navigation area. A change to the list shows here once the navigation area has been
        // rebuilt from it.
        return area.navigationArea().body().applies(pActor->navActor().impl(), MexPoint2d(19.0f, 19.0f));
    }
    std::size_t reportsWith(const std::string& text) const
    {
        // Counts the recorded texts that contain the given part. The searched parts carry the
        // digit in front of the message: 1 for the unknown race that fails the block, 2 for the
        // problems that let reading go on.
        return static_cast<std::size_t>(std::count_if(reporter_.texts.begin(), reporter_.texts.end(),
                                                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    static std::size_t navigationAreas()
    {
        // Counts what the navigation manager holds, independently of the scenario's own list, so
        // an area left behind by its owner would show.
        return VLLogScenarioImpl::instance().navigation().impl().avoidanceAreas().size();
    }

    RecordingReporter reporter_;
};

TEST_F(AvoidanceAreaTest, LinesReadTheirValuesAtFixedPlacesWithDefaultsNamesAndRacesThatPass)
{
    // The second line uses c, r, h and w in place of the long words and reads the same, because
    // the values are found by their place. "something else" makes no area and does not fail the
    // block: four lines give three areas.
    EXPECT_FALSE(readBlock("avoidance_area centre 6 4 radius 3 height 20 weight 1.0 name pond not_used_by hero\n"
                           "avoidance_area c 12.34 40 r 2 h 5 w 0.5 not_used_by raiders hero raiders\n"
                           "something else\n"
                           "avoidance_area c 1 2 name\n"));
    ASSERT_EQ(areas().areas().size(), 3u);
    const VLLogAvoidanceAreaI& pond = *areas().areas()[0];
    EXPECT_EQ(pond.name(), "pond");
    EXPECT_EQ(pond.centre(), MexPoint2d(6.0f, 4.0f));
    EXPECT_FLOAT_EQ(pond.radius(), 3.0f);
    EXPECT_FLOAT_EQ(pond.height(), 20.0f);
    EXPECT_FLOAT_EQ(pond.secondValue(), 1.0f);
    EXPECT_EQ(pond.racesNotUsing(), ctl_vector<std::int32_t>{1});
    const VLLogAvoidanceAreaI& unnamed = *areas().areas()[1];
    // Without a name the area is called after its centre, with the numbers shortened: 12.34
    // becomes 12.3, and 40 has no decimals.
    EXPECT_EQ(unnamed.name(), "avoidance_area(12.3,40)");
    EXPECT_EQ(unnamed.racesNotUsing(), (ctl_vector<std::int32_t>{2, 1, 2})) << "a race named twice is listed twice";
    const VLLogAvoidanceAreaI& shortLine = *areas().areas()[2];
    EXPECT_EQ(shortLine.name(), "avoidance_area(1,2)") << "\"name\" last";
    // The line ends before these three values, so the defaults stand: radius 5, height 20 and
    // second value 1.
    EXPECT_FLOAT_EQ(shortLine.radius(), 5.0f);
    EXPECT_FLOAT_EQ(shortLine.height(), 20.0f);
    EXPECT_FLOAT_EQ(shortLine.secondValue(), 1.0f);
    EXPECT_EQ(reportsWith("2 areas.scn line 6"), 4u) << "three values missing and the name";
    EXPECT_EQ(navigationAreas(), 3u) << "each made its navigation area at once";

    // An unknown race: the area is made with the races known, and the block stops there.
    EXPECT_TRUE(readBlock("avoidance_area c 3 3 r 1 h 1 w 1 not_used_by elves hero\n"
                          "avoidance_area c 4 4 r 1 h 1 w 1\n"));
    // The second block adds to the three areas already there. Its first line makes the fourth, and
    // the line at 4 4 is not read any more. Reading goes on past "elves" within the line, so
    // "hero" still gives race 1.
    ASSERT_EQ(areas().areas().size(), 4u);
    EXPECT_EQ(areas().areas()[3]->racesNotUsing(), ctl_vector<std::int32_t>{1});
    EXPECT_EQ(reportsWith("1 areas.scn line 3: \"elves\""), 1u);
}

TEST_F(AvoidanceAreaTest, AnAreaKeepsOutEveryRaceButThoseThatPassAndANameTwiceNeedsTwoEnables)
{
    // Both actors start outside all three circles, for example (1, 1) lies about 5.8 from the
    // pond's centre with a radius of 3, so it is their race that tells the answers apart.
    VLLogMobileActor* pHero = makeMobile("goblin", 1.0f, 1.0f, RACE_1);
    VLLogMobileActor* pRaider = makeMobile("goblin", 1.0f, 2.0f, RACE_2);
    ASSERT_FALSE(readBlock("avoidance_area c 6 4 r 3 h 20 w 1.0 name pond not_used_by hero\n"
                           "avoidance_area c 12 12 r 2 h 20 w 1.0 name pit\n"
                           "avoidance_area c 15 5 r 2 h 20 w 1.0 name bog not_used_by raiders raiders\n"));
    VLLogAvoidanceAreaI& pond = *areas().findByName("pond");
    EXPECT_FALSE(keepsOut(pond, pHero));
    EXPECT_TRUE(keepsOut(pond, pRaider));
    VLLogAvoidanceAreaI& pit = *areas().findByName("pit");
    EXPECT_TRUE(keepsOut(pit, pHero)) << "no race passes";
    EXPECT_TRUE(keepsOut(pit, pRaider));

    VLLogAvoidanceAreaI& bog = *areas().findByName("bog");
    // The list of bog is {2, 2} and an enable takes out one entry. After the first call {2} is
    // left and the raider still passes; after the second the list is empty and the area holds for
    // it.
    bog.enableForRace(2);
    bog.rebuild();
    EXPECT_FALSE(keepsOut(bog, pRaider)) << "one entry of two gone";
    bog.enableForRace(2);
    bog.rebuild();
    EXPECT_TRUE(keepsOut(bog, pRaider));
    // Unlike the reader of the block, this call does not add a race that is already listed, so two
    // calls leave one entry and a single enable would undo them.
    pit.disableForRace(1);
    pit.disableForRace(1);
    pit.rebuild();
    EXPECT_EQ(pit.racesNotUsing(), ctl_vector<std::int32_t>{1});
    EXPECT_FALSE(keepsOut(pit, pHero));
    // Three rebuilds have run by now. Had one of them added a navigation area without dropping the
    // old one, the count would be above 3.
    EXPECT_EQ(navigationAreas(), 3u) << "a rebuild replaces the navigation area";
}

TEST_F(AvoidanceAreaTest, SavedAreasComeBackAndGetTheirNavigationAreasAtRestoreAll)
{
    VLLogMobileActor* pRaider = makeMobile("goblin", 1.0f, 2.0f, RACE_2);
    VLLogMobileActor* pHero = makeMobile("goblin", 1.0f, 1.0f, RACE_1);
    ASSERT_FALSE(readBlock("avoidance_area c 6 4 r 3 h 20 w 1.0 name pond not_used_by hero\n"
                           "avoidance_area c 12 12 r 2 h 7 w 0.5 name pit not_used_by raiders hero\n"));
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << areas();
    }
    // On the heap because the scenario takes it over in setAvoidanceAreaManager; the test must not
    // delete it after that.
    auto* pLoaded = new VLLogAvoidanceAreaManagerI;
    {
        std::istringstream source(target.str(), std::ios::binary);
        PerIstream in(source);
        in >> *pLoaded;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_EQ(pLoaded->areas().size(), 2u);
    for (const VLLogAvoidanceAreaI* pArea : pLoaded->areas())
        EXPECT_FALSE(pArea->hasNavigationArea()) << "none until restoreAll";
    // The order lets both effects be seen: the swap alone takes the count from 2 to 0, since
    // reading made no navigation areas, and restoreAll then brings it back to 2.
    VLLogScenarioImpl::instance().setAvoidanceAreaManager(pLoaded);
    EXPECT_EQ(navigationAreas(), 0u) << "the old areas went with their manager";
    pLoaded->restoreAll();
    EXPECT_EQ(navigationAreas(), 2u);
    const VLLogAvoidanceAreaI& pit = *pLoaded->findByName("pit");
    EXPECT_EQ(pit.centre(), MexPoint2d(12.0f, 12.0f));
    EXPECT_FLOAT_EQ(pit.height(), 7.0f);
    EXPECT_FLOAT_EQ(pit.secondValue(), 0.5f);
    // The saved list keeps the order of the line, raiders before hero, and is not sorted.
    EXPECT_EQ(pit.racesNotUsing(), (ctl_vector<std::int32_t>{2, 1}));
    EXPECT_FALSE(keepsOut(*pLoaded->findByName("pond"), pHero));
    EXPECT_TRUE(keepsOut(*pLoaded->findByName("pond"), pRaider));

    // A race past 8 is dropped with a warning.
    auto* pStrange = new VLLogAvoidanceAreaI(string("odd"), MexPoint2d(1.0f, 1.0f), 1.0f, 1.0f, 1.0f,
                                             new VLLogAvoidanceAreaI::Races{3, 12, 4});
    std::ostringstream oddTarget(std::ios::binary);
    {
        PerOstream out(oddTarget);
        // Written through the pointer, unlike the manager above, so the read creates a new object,
        // which the test owns and deletes.
        out << pStrange;
    }
    delete pStrange;
    VLLogAvoidanceAreaI* pOdd = nullptr;
    {
        std::istringstream source(oddTarget.str(), std::ios::binary);
        PerIstream in(source);
        in >> pOdd;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    // Only the entry 12 goes; its neighbours 3 and 4 stay in order, and the read as a whole does
    // not fail.
    EXPECT_EQ(pOdd->racesNotUsing(), (ctl_vector<std::int32_t>{3, 4}));
    EXPECT_EQ(reportsWith("2 the saved avoidance area \"odd\" names race 12"), 1u);
    delete pOdd;
}

TEST_F(AvoidanceAreaTest, TheTeardownLeavesNoAreaAndNoNavigationArea)
{
    ASSERT_FALSE(readBlock("avoidance_area c 6 4 r 3 h 20 w 1.0 name pond not_used_by hero\n"
                           "avoidance_area c 12 12 r 2 h 7 w 0.5 name pit\n"));
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.teardown();
    // The manager can still be asked after the teardown; it is its list that has been emptied.
    EXPECT_TRUE(areas().areas().empty());
    EXPECT_FALSE(scenario.hasNavigation());
    // Done after the checks, because the fixture's own TearDown still has to run on this scenario.
    scenario.createRaces();
}
} // namespace
