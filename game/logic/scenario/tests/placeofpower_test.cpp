// Places of power on the demo level (activation distance 3, attraction 6, extraction 2.0): the
// "place_of_power" lines and the "places" block, the random groups, occupation and mana, the
// models of the two states, the occupation orders and the saved form.

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/tests/wizardfixture.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/immobileactor.hpp"

#include "base/tests/recordingreporter.hpp"
#include "network/tests/pump.hpp"
#include "maths/basicrandom.hpp"
#include "maths/transform3d.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/manager.hpp"
#include "navigation/sphereslice.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace
{
// The fixture shared by the tests below. It adds races 1 and 2 to the scenario singleton, collects
// reports and sets the clock to 100. A test feeds place lines through the scenario's own parser,
// puts creatures near the places that result, and drives time by hand: a place takes or loses an
// occupier, pays mana and swaps its model during step, unless a test calls setOccupier itself.
// Places are reached through the scenario's list, which holds them in the order they were read.
class PlaceOfPowerTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        wiztest::WizardWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::PC, 1, "hero");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "qb");
        // Installed before any test reads a line, so that warnings and notices land in
        // reporter_.texts, where reportsWith searches.
        setErrorReporter(&reporter_);
        at(100.0);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so it is detached before the fixture goes;
        // reports made during the base tear-down no longer reach it.
        clearErrorReporter();
        wiztest::WizardWorldTest::TearDown();
    }
    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
    // The line read as the places block reads it.
    static std::optional<VLLogPlaceOfPowerLine> placeLine(const std::string& line)
    {
        std::istringstream stream(line + "\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("places.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        return VLLogPlaceOfPower::readPlaceLine(tokeniser);
    }
    static bool readBlock(const std::string& lines)
    {
        // The closing brace follows the text directly, so the last line handed in must end with
        // "\n" or the brace would join it. The tests expect false for a block read to its end,
        // even one with an unknown line in it.
        std::istringstream stream("places\n{\n" + lines + "}\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("places.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        return scenario().readPlacesBlock(tokeniser);
    }
    std::size_t reportsWith(const std::string& text) const
    {
        // Counts reports that contain the text somewhere; a report with the text twice still
        // counts once.
        return static_cast<std::size_t>(std::count_if(reporter_.texts.begin(), reporter_.texts.end(),
                                                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    // A goblin of the race at (x, y) serving a wizard of its race far off.
    VLLogMobileActor* servant(float x, float y, VLPhysRace race = RACE_1, const std::string& className = "goblin")
    {
        VLLogMobileActor* pGoblin = makeMobile(className, x, y, race);
        // Each call also makes a new wizard. At (18, 18) it is about 12.8 from a place at (10, 8),
        // well outside the attraction radius of 6, so it does not compete with the goblin for that
        // place.
        VLLogWizard* pWizard = makeWizard(race == RACE_1 ? "wizard_law" : "wizard_chaos", 18.0f, 18.0f, race);
        pGoblin->setMasterWizard(pWizard);
        return pGoblin;
    }
    static std::string modelOf(const VLLogPlaceOfPower& place)
    {
        // A place that has not been updated yet may have no model; the empty string stands for
        // that.
        if (!place.visual())
            return "";
        const W4dEntity& shown = *place.visual();
        // The model's name may sit on the shown entity itself or, when that one is nameless, on
        // its first child, so both are tried in that order.
        if (!shown.name().text().empty())
            return std::string(shown.name().text());
        return shown.pFirstChild() ? std::string(shown.pFirstChild()->name().text()) : std::string();
    }

    static void moveTo(VLLogMobileActor* pActor, float x, float y)
    {
        // The entity is moved first and the navigation actor then copies from it. Without the
        // second call the navigation would still have the creature at its old position.
        pActor->pEntity()->globalTransform(MexTransform3d(MexPoint3d(x, y, groundAt(x, y))));
        pActor->navActor().synchroniseWithEntity();
    }
    // The navigation and the place brought to t.
    static void step(VLLogPlaceOfPower& place, double t)
    {
        // The clock goes first, then the navigation, then the place, so the place sees creatures
        // where they stand at t. The 0.01 passed to update stays the same however far the clock
        // jumps: the mana paid in the tests follows the times set through at.
        at(t);
        scenario().navigation().update();
        place.update(0.01, 0);
    }

    RecordingReporter reporter_;
    // Starts at the time SetUp gives the clock. Tests that loop add to it, so time runs on from
    // one case to the next and does not go back.
    double now_ = 100.0;
};

TEST_F(PlaceOfPowerTest, LinesOfTheTwoShapesAndAnyOtherShapeMakingADefaultPlace)
{
    struct Case
    {
        const char* line;
        float x, y;
        double strength;
        const char* floor;
        // True where exactly one report naming the line is expected, false where there must be
        // none.
        bool warned;
    };
    // A line of the wrong shape falls back as a whole to position (0, 0), strength 200 and no
    // floor, even if its first numbers were good. With "ten" the shape is right, so there is no
    // warning: that one number becomes 0 while 8 and 5 are kept.
    const Case cases[] = {
        {"place_of_power position 10 8 minimum_recommended_military_strength 300", 10, 8, 300, "", false},
        {"place_of_power position 10 8 minimum_recommended_military_strength 200 floor_type knoll", 10, 8, 200, "knoll",
         false},
        {"place_of_power position 10 8 minimum_recommended_military_strength 200 floor_type", 0, 0, 200, "", true},
        {"place_of_power position 10 8 strength 250", 0, 0, 200, "", true},
        {"place_of_power position ten 8 minimum_recommended_military_strength 5", 0, 8, 5, "", false},
        {"place_of_power position 10 8 minimum_recommended_military_strength 200 colour knoll", 0, 0, 200, "", true},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, or the warning of an earlier line would be counted again.
        reporter_.texts.clear();
        // The class name is needed: the variable hides the helper of the same name from the moment
        // it is declared, before its initialiser is read.
        const std::optional<VLLogPlaceOfPowerLine> placeLine = PlaceOfPowerTest::placeLine(c.line);
        ASSERT_TRUE(placeLine) << c.line;
        const VLLogPlaceOfPowerLine& read = *placeLine;
        EXPECT_FLOAT_EQ(read.x, c.x) << c.line;
        EXPECT_FLOAT_EQ(read.y, c.y) << c.line;
        EXPECT_DOUBLE_EQ(read.minimumStrength, c.strength) << c.line;
        EXPECT_EQ(std::string(read.floorType), c.floor) << c.line;
        EXPECT_EQ(reportsWith("places.scn line 1"), c.warned ? 1u : 0u) << c.line;
    }
}

TEST_F(PlaceOfPowerTest, APlaceGetsItsIdZoneFloorAndTrackerAndLaterBlocksGoOnWithTheIds)
{
    // The unknown line in the middle must not end the block: the place after it is still made,
    // which gives the count of two.
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200 floor_type knoll\n"
                           "something else\n"
                           "place_of_power position 5 15 minimum_recommended_military_strength 150\n"));
    EXPECT_TRUE(scenario().placesRead());
    ASSERT_EQ(scenario().nPlacesOfPower(), 2u);
    VLLogPlaceOfPower& first = *scenario().placesOfPower()[0];
    // Ids start at 7000 and go up by one in reading order, so the second place is 7001.
    EXPECT_EQ(first.worldId(), 7000u);
    EXPECT_EQ(first.clientData(), 7000u);
    EXPECT_FLOAT_EQ(first.radius(), 6.0f);
    EXPECT_FLOAT_EQ(first.innerRadius(), 3.0f);
    EXPECT_FLOAT_EQ(first.zoneTracker().radius(), 6.0f);
    ASSERT_TRUE(first.hasZone());
    // The zone is named after the place's position and takes over its attraction radius and
    // minimum strength.
    EXPECT_EQ(first.zone().name(), "popzone(10,8)");
    EXPECT_FLOAT_EQ(first.zone().radius(), 6.0f);
    EXPECT_FLOAT_EQ(first.zone().minimumStrength(), 200.0f);
    // Zone and place point at each other, so either can be reached from the other.
    EXPECT_EQ(first.zone().placeOfPower(), &first);
    EXPECT_EQ(reportsWith("Created POP Zone named: 'popzone(10,8)'"), 1u);
    ASSERT_TRUE(first.hasFloor());
    EXPECT_FLOAT_EQ(first.floor().height(), 1.0f);
    EXPECT_FALSE(scenario().placesOfPower()[1]->hasFloor());
    // The two points lie 2.9 and 3.1 from the centre, on either side of the inner radius of 3. The
    // point after them lies exactly 6 away and still counts as in range.
    EXPECT_TRUE(first.isInInnerRange(MexPoint2d(12.9f, 8.0f)));
    EXPECT_FALSE(first.isInInnerRange(MexPoint2d(13.1f, 8.0f)));
    EXPECT_TRUE(first.isInRange(MexPoint2d(10.0f, 14.0f)));
    // Both zones went to the manager; the races without a controller do not use them.
    EXPECT_EQ(scenario().strategicZonesManager().zones().size(), 2u);
    EXPECT_FALSE(first.zone().isActiveFor(5));

    // A second block adds to the places already there. The first block used 7000 and 7001, so this
    // place gets 7002.
    ASSERT_FALSE(readBlock("place_of_power position 15 15 minimum_recommended_military_strength 100\n"));
    ASSERT_EQ(scenario().nPlacesOfPower(), 3u);
    EXPECT_EQ(scenario().placesOfPower()[2]->worldId(), 7002u) << "ids go on";
    EXPECT_EQ(scenario().placeOfPowerById(7002), scenario().placesOfPower()[2]);
    EXPECT_EQ(VLLogScenario::instance().placeOfPowerById(7000), &first);
    // The ids just past the last place and just before the first give null, not a neighbouring
    // place.
    EXPECT_EQ(scenario().placeOfPowerById(7003), nullptr);
    EXPECT_EQ(scenario().placeOfPowerById(6999), nullptr);
}

TEST_F(PlaceOfPowerTest, ARandomGroupMakesItsShareAndTheSameSeedTheSamePlaces)
{
    ctl_vector<VLLogPlaceOfPowerLine> five;
    // Candidates at x = 4, 7, 10, 13 and 16. The differing x lets the check below tell which ones
    // were picked.
    for (int i = 0; i < 5; ++i)
        five.push_back(VLLogPlaceOfPowerLine{4.0f + 3.0f * static_cast<float>(i), 10.0f, 200.0, string()});
    auto xs = [](const ctl_vector<VLLogPlaceOfPower*>& made) {
        std::vector<float> out;
        for (const VLLogPlaceOfPower* pPlace : made)
            out.push_back(pPlace->position().x());
        return out;
    };
    // Half of five is 2.5 and gives 3 places; 0 % still gives one, and 100 % gives all five.
    for (const auto& [percentage, expected] : {std::pair{50, 3u}, std::pair{0, 1u}, std::pair{100, 5u}})
    {
        // Two generators with the same seed, because picking draws from the generator: a single
        // one would be in another state at the second call.
        MexBasicRandom one(7);
        MexBasicRandom two(7);
        const auto first = VLLogPlaceOfPower::createShare(five, percentage, one);
        const auto second = VLLogPlaceOfPower::createShare(five, percentage, two);
        EXPECT_EQ(first.size(), expected) << percentage;
        EXPECT_EQ(xs(first), xs(second)) << "the same seed picks the same places";
    }
    MexBasicRandom any(3);
    // The minimum of one place does not apply when there are no candidates.
    EXPECT_TRUE(VLLogPlaceOfPower::createShare({}, 50, any).empty());

    // Read from a block: the candidates up to the group's "}", the block going on after it.
    const std::size_t before = scenario().nPlacesOfPower();
    // The group states no percentage. Ten per cent of two candidates is 0.2, which the minimum
    // raises to one; with the line after the group that makes two new places.
    ASSERT_FALSE(readBlock("random_group\n{\n"
                           "place_of_power position 4 4 minimum_recommended_military_strength 100\n"
                           "place_of_power position 8 4 minimum_recommended_military_strength 100\n"
                           "}\n"
                           "place_of_power position 15 15 minimum_recommended_military_strength 100\n"));
    EXPECT_EQ(scenario().nPlacesOfPower(), before + 2u) << "one of the group (10 %) and the last line";
}

TEST_F(PlaceOfPowerTest, AnOccupierPaysItsMasterAtItsOwnRateAndTheModelFollows)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    // An update with nobody near puts up the free model, so the change to the occupied one can be
    // seen afterwards.
    step(place, 100.0);
    EXPECT_EQ(place.modelState(), VLLogPlaceOfPower::FREE_MODEL);
    EXPECT_EQ(modelOf(place), "inactiveplaceofpower");

    VLLogMobileActor* pGoblin = servant(11.0f, 8.0f);
    VLLogWizard& master = *static_cast<VLLogWizard*>(pGoblin->masterWizard());
    master.setMana(0);
    step(place, 100.2);
    ASSERT_EQ(place.occupier(), pGoblin);
    EXPECT_TRUE(pGoblin->occupiesPlaceOfPower());
    EXPECT_TRUE(place.isOccupiedBy(*pGoblin));
    EXPECT_TRUE(place.isHeldByRace(1));
    EXPECT_EQ(place.modelState(), VLLogPlaceOfPower::OCCUPIED_MODEL);
    EXPECT_EQ(modelOf(place), "force2");
    // The goblin's own 1.0 a second, below the place's 2.0: 0.7 s pays nothing, 1.4 s pays 1.
    step(place, 100.9);
    // At the place's 2.0 a second, 0.7 s would already have paid 1, so a zero here shows that the
    // lower rate of the goblin is used.
    EXPECT_EQ(master.mana(), 0);
    step(place, 101.6);
    // The unpaid 0.7 was not lost: with the next 0.7 s it makes 1.4, of which the whole 1 is paid.
    // Dropping the fraction at each update would leave the wizard at 0.
    EXPECT_EQ(master.mana(), 1);

    // Walking off frees the place on the machine that owns the world.
    moveTo(pGoblin, 17.0f, 8.0f);
    step(place, 102.3);
    EXPECT_FALSE(place.isOccupied());
    EXPECT_FALSE(pGoblin->occupiesPlaceOfPower());
    EXPECT_EQ(modelOf(place), "inactiveplaceofpower");

    // Once a skirmish's time limit has run out nothing changes.
    moveTo(pGoblin, 10.5f, 8.0f);
    VLLogGameData& data = scenario().gameData();
    data.setGameType(VLLogGameType::SKIRMISH_GAME);
    data.timeLimit_ = 600.0;
    // Nothing left of a 600 s limit in a skirmish. The goblin stands 0.5 from the centre and would
    // otherwise be taken.
    data.timeRemaining_ = 0.0;
    step(place, 103.0);
    EXPECT_FALSE(place.isOccupied());
    // With time left again the same goblin on the same spot is taken, so it was the time limit
    // that kept it out.
    data.timeRemaining_ = 10.0;
    step(place, 103.7);
    EXPECT_TRUE(place.isOccupied());
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
}

TEST_F(PlaceOfPowerTest, AnOccupierDeletedFreesThePlaceAndAPlaceGoingFreesItsOccupier)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"
                           "place_of_power position 5 15 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& first = *scenario().placesOfPower()[0];
    VLLogPlaceOfPower& second = *scenario().placesOfPower()[1];
    VLLogMobileActor* pGoblin = servant(10.0f, 8.0f);
    first.setOccupier(pGoblin);
    ASSERT_TRUE(first.isOccupied());
    // The place holds a plain pointer to its occupier. Deleting the creature has to clear it, or
    // the next update would use a dead object.
    delete pGoblin;
    EXPECT_FALSE(first.isOccupied());

    VLLogMobileActor* pOther = servant(5.0f, 15.0f);
    second.setOccupier(pOther);
    // The other direction: the place's end clears the creature's flag and takes the place off the
    // scenario's list. The reference second must not be used from here on.
    delete &second;
    EXPECT_FALSE(pOther->occupiesPlaceOfPower());
    EXPECT_EQ(scenario().nPlacesOfPower(), 1u);
}

TEST_F(PlaceOfPowerTest, OccupiersChosenByKindReachAndValue)
{
    VLLogMobileActor* pGoblin = servant(2.0f, 2.0f);
    VLLogMobileActor* pOther = servant(3.0f, 2.0f);
    VLLogWizard* pWizard = makeWizard("wizard_law", 4.0f, 2.0f);
    EXPECT_TRUE(pGoblin->isBetterOccupierThan(*pWizard)) << "a creature before a wizard";
    EXPECT_FALSE(static_cast<VLLogMobileActor*>(pWizard)->isBetterOccupierThan(*pGoblin));
    // Two goblins of value 50: the one occupying counts 35.
    pOther->setOccupiesPlaceOfPower(true);
    // The lower value is the better one: 35 beats 50, so a creature already on a place is not
    // pushed out by an equal rival.
    EXPECT_FALSE(pGoblin->isBetterOccupierThan(*pOther));
    EXPECT_TRUE(pOther->isBetterOccupierThan(*pGoblin));
    // Both count 50 again. The comparison is strict, so a tie favours neither.
    pOther->setOccupiesPlaceOfPower(false);
    EXPECT_FALSE(pGoblin->isBetterOccupierThan(*pOther)) << "equal values: not better";
}

TEST_F(PlaceOfPowerTest, AnIdlePlayerGoblinIsSentOntoTheFreePlaceAndASecondOfItsRaceIsNot)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    scenario().setLocalRace(1);
    // The goblins stand 4.5 and 5.5 from the centre: within the attraction radius of 6 but outside
    // the inner 3, so they can be called but do not occupy the place. The nearer one is chosen.
    VLLogMobileActor* pNear = servant(14.5f, 8.0f);
    VLLogMobileActor* pFar = servant(15.5f, 8.0f);
    step(place, 100.0);
    EXPECT_FALSE(place.isOccupied()) << "both outside the inner radius";
    EXPECT_TRUE(pNear->isMovingOntoPlaceOfPower());
    EXPECT_FALSE(pFar->isMovingOntoPlaceOfPower());
    at(100.5);
    // The attraction is run directly on a freshly filled tracker, so the far goblin is passed over
    // because of its approaching fellow and not because it went unseen.
    place.zoneTracker().refresh();
    place.attractOccupier();
    EXPECT_FALSE(pFar->isMovingOntoPlaceOfPower()) << "its race is approaching already";

    // A point beside the place lies 4 to 6 from the centre.
    for (int i = 0; i < 50; ++i)
    {
        // Asked fifty times, since the point may differ from call to call. Even the nearest
        // allowed distance, 4, is beyond the inner radius of 3, so a creature sent there leaves
        // the place.
        const MexPoint2d beside = place.pointBesidePlace();
        const float distance = std::hypot(beside.x() - 10.0f, beside.y() - 8.0f);
        EXPECT_GE(distance, 4.0f - 1e-4f);
        EXPECT_LE(distance, 6.0f + 1e-4f);
    }
}

TEST_F(PlaceOfPowerTest, AComputerRaceThatRelinquishesStepsAsideForThePlayersIdleGoblin)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    scenario().setLocalRace(1);
    scenario().race(2).setType(VLLogRaceType::AI);
    struct Case
    {
        const char* profile;
        bool relinquishes;
    };
    // The two profiles differ in whether the computer race gives way; everything else in the two
    // runs is the same.
    for (const Case& c : {Case{"steward", true}, Case{"warden", false}})
    {
        scenario().race(2).setAIProfile(string(c.profile));
        ASSERT_EQ(scenario().race(2).aiProfileName(), c.profile);
        VLLogMobileActor* pHolder = servant(10.0f, 8.0f, RACE_2);
        place.setOccupier(pHolder);
        ASSERT_EQ(place.occupier(), pHolder) << c.profile;
        // 3.5 from the centre: near enough to be attracted, too far to occupy the place without
        // being sent.
        VLLogMobileActor* pPlayers = servant(13.5f, 8.0f);
        // The qualified call runs VLLogActor's own isIdle, even if a derived class overrides it.
        ASSERT_TRUE(pPlayers->VLLogActor::isIdle());
        step(place, now_ += 0.7);
        EXPECT_EQ(pPlayers->isMovingOntoPlaceOfPower(), c.relinquishes) << c.profile;
        EXPECT_EQ(pHolder->VLLogActor::isIdle(), !c.relinquishes) << c.profile << ": sent aside";
        EXPECT_FALSE(pHolder->isMovingOntoPlaceOfPower()) << c.profile;
        EXPECT_EQ(place.occupier(), pHolder) << c.profile << ": it holds the place until it has left";
        // Leaves the place free for the second profile. The holder is released before it is
        // deleted.
        place.releaseOccupier();
        delete pPlayers;
        delete pHolder;
    }
}

TEST_F(PlaceOfPowerTest, AnArcherHoldingAPlaceGivesUpAnAttackOutOfReachOnceItsUserOrderIsOld)
{
    ASSERT_FALSE(readBlock("place_of_power position 3 3 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    scenario().setMutualDisposition(1, 2, Disposition::ENEMY);
    VLLogMobileActor* pArcher = servant(3.5f, 3.0f, RACE_1, "archer");
    // The archer gets the place through an ordinary update, which sets the place's occupier as
    // well as the creature's own flag.
    step(place, 100.0);
    ASSERT_TRUE(pArcher->occupiesPlaceOfPower());
    // An enemy building about 20 away: beyond the bow's 12 and the archer's scanning range.
    CtlCountedPtr<W4dEntity> prototype;
    W4dEntityRepository::instance().prototypeEntity(&prototype, string("tower"));
    ASSERT_TRUE(prototype.isSet());
    auto* pEntity =
        new W4dEntity(*prototype, pDomain_.get(), MexTransform3d(MexPoint3d(17.0f, 17.0f, groundAt(17.0f, 17.0f))));
    pEntity->name("tower");
    auto* pTower = new VLLogImmobileActor(&scenario().raceProcess(RACE_2), new VLPhysImmobileActor(pEntity, RACE_2),
                                          pEntity->globalTransform(), VLLogActor::ARTIFACT);
    scenario().addActor(pTower);
    // The case rests on this: with the tower in reach the archer could attack from the place and
    // would have no reason to give up.
    ASSERT_FALSE(pArcher->canAttackWithAnyWeapon(*pTower));

    struct Case
    {
        const char* what;
        std::int32_t kind;
        bool user;
        // Clears the archer's own flag after the order is made; the place still has it as
        // occupier.
        bool offThePlace;
        bool givenUp;
    };
    const Case cases[] = {
        {"a user order, 3.5 s old", VLLogAttackOperation::ORDINARY, true, false, true},
        {"a lured attack keeps its target", VLLogAttackOperation::LURED, true, false, false},
        {"no user order: given up at once", VLLogAttackOperation::ORDINARY, false, false, true},
        {"off the place, it leaves to attack", VLLogAttackOperation::ORDINARY, true, true, false},
    };
    // The queue checks the target at every update; an order given up leaves it.
    auto attacking = [&] { return pArcher->strategyQueue().isAttackingActor(*pTower); };
    double t = 100.2;
    for (const Case& c : cases)
    {
        // Each case 10 s after the last, whose user order is old by then.
        t += 10.0;
        at(t);
        // The operation notes when it is constructed whether the archer is on a place, so it must
        // be built before the flag is changed below.
        auto* pAttack = new VLLogAttackOperation(pArcher, pTower, c.kind);
        EXPECT_TRUE(pAttack->startedOnPlaceOfPower()) << c.what;
        if (c.user)
            pAttack->markAsUserOrder();
        pArcher->giveOrder(pAttack, 0);
        pArcher->setOccupiesPlaceOfPower(!c.offThePlace);
        at(t + 0.8);
        pArcher->updateOrders();
        // After 0.8 s a user order still stands, even one that is later given up. For the case
        // without a user order both sides are false, so that attack must be gone by now.
        EXPECT_EQ(attacking(), c.user || !c.givenUp) << c.what;
        at(t + 3.8);
        pArcher->updateOrders();
        // After 3.8 s the user order no longer protects the ordinary attack. The lured one and the
        // one off the place go on.
        EXPECT_EQ(attacking(), !c.givenUp) << c.what;
        // The place itself is not updated in this loop, so clearing the creature's flag does not
        // cost it the place.
        EXPECT_TRUE(place.isOccupiedBy(*pArcher)) << c.what;
        pArcher->strategyQueue().clear();
        pArcher->setOccupiesPlaceOfPower(true);
    }
    // Not on a place when ordered: it goes after the target wherever it stands later.
    pArcher->setOccupiesPlaceOfPower(false);
    pArcher->giveOrder(new VLLogAttackOperation(pArcher, pTower, VLLogAttackOperation::ORDINARY), 0);
    pArcher->setOccupiesPlaceOfPower(true);
    at(t + 20.0);
    pArcher->updateOrders();
    EXPECT_TRUE(attacking());
    pArcher->strategyQueue().clear();
}

TEST_F(PlaceOfPowerTest, AFollowerHoldingAPlaceEndsALinkedFollowButNotAnUnlinkedOrAUserOne)
{
    ASSERT_FALSE(readBlock("place_of_power position 3 3 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    VLLogMobileActor* pGoblin = servant(3.5f, 3.0f);
    VLLogMobileActor* pLeader = makeMobile("goblin", 12.0f, 12.0f);
    // Makes the goblin the occupier before any follow is given; the check under test applies to a
    // follower that holds a place.
    step(place, 100.0);
    ASSERT_TRUE(place.isOccupiedBy(*pGoblin));

    struct Case
    {
        const char* what;
        bool noLink;
        bool user;
        bool ends;
    };
    const Case cases[] = {
        {"linked", false, false, true},
        {"unlinked: not listed among the followers", true, false, false},
        {"a user order", false, true, false},
    };
    for (const Case& c : cases)
    {
        auto* pFollow = new VLLogFollowOperation(pGoblin, pLeader, c.noLink);
        if (c.user)
            pFollow->markAsUserOrder();
        // Started at once; a follow that the check ends leaves the queue at that update.
        pGoblin->giveOrder(pFollow, 0);
        EXPECT_EQ(pGoblin->strategyQueue().isEmpty(), c.ends) << c.what;
        // This says something just for the case that ends. For the other two the second operand is
        // false and the check passes whatever the leader's list holds.
        EXPECT_FALSE(pLeader->hasFollower(pGoblin) && c.ends) << c.what << ": the ended follow unlinks";
        pGoblin->strategyQueue().clear();
        // Clearing the queue is not relied on to unlink; the leader's list must be without the
        // goblin when the next case starts.
        pLeader->removeFollower(pGoblin);
    }
    // Walked off the place, a linked follower follows.
    moveTo(pGoblin, 9.0f, 3.0f);
    step(place, 100.7);
    ASSERT_FALSE(pGoblin->occupiesPlaceOfPower());
    pGoblin->giveOrder(new VLLogFollowOperation(pGoblin, pLeader, false), 0);
    EXPECT_FALSE(pGoblin->strategyQueue().isEmpty());
    EXPECT_TRUE(pLeader->hasFollower(pGoblin));
}

TEST_F(PlaceOfPowerTest, ASavedPlaceKeepsItsIdZoneAndFloorAndStartsFree)
{
    Persistence& persistence = Persistence::instance();
    // Both classes are registered before anything is written, since the place and its zone are
    // saved and created again by class.
    persistence.registerClass<VLLogPlaceOfPower>();
    persistence.registerClass<VLLogIRoundStrategicZone>();
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200 floor_type knoll\n"));
    VLLogPlaceOfPower* pPlace = scenario().placesOfPower()[0];
    VLLogMobileActor* pGoblin = servant(10.0f, 8.0f);
    step(*pPlace, 100.0);
    ASSERT_TRUE(pPlace->isOccupied());
    std::ostringstream target(std::ios::binary);
    {
        // The inner scope ends the writer before the text is taken from the target stream.
        PerOstream out(target);
        out << static_cast<const VLLogPlaceOfPower*>(pPlace);
    }
    pPlace->releaseOccupier();
    // The order matters: the manager lets go of the zones before this one is deleted, and the zone
    // is reached through the place, so it has to go before the place does.
    scenario().strategicZonesManager().clear();
    delete &pPlace->zone();
    delete pPlace;
    EXPECT_EQ(scenario().nPlacesOfPower(), 0u);

    VLLogPlaceOfPower* pLoaded = nullptr;
    {
        std::istringstream source(target.str(), std::ios::binary);
        PerIstream in(source);
        in >> pLoaded;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_EQ(scenario().nPlacesOfPower(), 1u);
    EXPECT_EQ(pLoaded->worldId(), 7000u);
    ASSERT_TRUE(pLoaded->hasZone());
    EXPECT_EQ(pLoaded->zone().name(), "popzone(10,8)");
    // The link has to lead to the newly read place, not to the address of the deleted one.
    EXPECT_EQ(pLoaded->zone().placeOfPower(), pLoaded);
    EXPECT_TRUE(pLoaded->hasFloor()) << "the knoll is kept";
    // The place was saved while occupied, but neither the occupier nor the model state comes back;
    // the first update works both out again.
    EXPECT_FALSE(pLoaded->isOccupied());
    EXPECT_EQ(pLoaded->modelState(), VLLogPlaceOfPower::NO_MODEL);
    // The goblin has stood at (10, 8) all along, so the update takes it as occupier and puts up
    // the occupied model.
    step(*pLoaded, 100.7);
    EXPECT_EQ(pLoaded->occupier(), pGoblin) << "the next update finds it";
    EXPECT_EQ(modelOf(*pLoaded), "force2");
    // A read place comes with the process it was saved in.
    SimProcess* pProcess = &pLoaded->process();
    // Deleting the process takes the place with it, so pLoaded must not be used or deleted
    // afterwards.
    delete pProcess;
    EXPECT_EQ(scenario().nPlacesOfPower(), 0u);
}
} // namespace

TEST_F(PlaceOfPowerTest, APushedOccupierIsRecalledAtTheThreeSecondCheckUnlessJustOrdered)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    for (const bool ordered : {false, true})
    {
        VLLogMobileActor* pGoblin = servant(10.0f, 8.0f);
        step(place, now_ += 0.7);
        ASSERT_EQ(place.occupier(), pGoblin) << ordered;
        // Kept apart from now_, because both later times are counted from the moment of
        // occupation.
        const double occupiedAt = now_;
        // Pushed off the centre, still within the inner radius.
        moveTo(pGoblin, 11.5f, 8.0f);
        if (ordered)
        {
            // The target is the spot where the goblin already stands: the order does not take it
            // off the place and matters for its age alone.
            auto* pMove = new VLLogMoveToOperation(pGoblin, MexPoint3d(11.5f, 8.0f, 0.0f), false, -1.0f);
            pMove->markAsUserOrder();
            // Given 0.5 s after the occupation, the order is 2.6 s old at the check 3.1 s after
            // it, recent enough to hold back the recall.
            at(occupiedAt + 0.5);
            VLLogIOperationsMinister::issue(pGoblin, pMove, 0);
        }
        step(place, now_ += 0.7);
        EXPECT_FALSE(pGoblin->isMovingOntoPlaceOfPower()) << ordered << ": the check is not due";
        // Set from the time of occupation and not added to, so the step falls just past the three
        // seconds. The assignment also carries the clock into the second run.
        step(place, now_ = occupiedAt + 3.1);
        EXPECT_EQ(place.occupier(), pGoblin);
        EXPECT_EQ(pGoblin->isMovingOntoPlaceOfPower(), !ordered) << ordered;
        // The deletion frees the place for the second run.
        delete pGoblin;
    }
}

TEST_F(PlaceOfPowerTest, AnOccupierThatAnotherComputerDrivesIsNotRecalledHere)
{
    NetNetwork& net = nettest::network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Places"), string("hosty")), NetError::OK);
    // Race 1 is marked as not driven here, while this machine is the host of the game.
    VLLogNetwork::instance().setLocalRace(1, false);
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    VLLogMobileActor* pGoblin = servant(10.0f, 8.0f);
    step(place, now_ += 0.7);
    ASSERT_EQ(place.occupier(), pGoblin) << "the host chooses the occupier";
    const double occupiedAt = now_;
    moveTo(pGoblin, 11.5f, 8.0f);
    // The same push and the same times as in the test before, where the recall does come, so its
    // absence here is due to the remote race.
    step(place, now_ = occupiedAt + 3.1);
    EXPECT_EQ(place.occupier(), pGoblin);
    EXPECT_FALSE(pGoblin->isMovingOntoPlaceOfPower()) << "its own computer recalls it";
    delete pGoblin;
    // Race 1 is made local again before the session is closed, so the later tests start with it
    // driven here.
    VLLogNetwork::instance().setLocalRace(1, true);
    net.closeSession();
}

TEST_F(PlaceOfPowerTest, AFullPartyMemberWizardsManaGoesToThePlayersWizard)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    scenario().setLocalRace(1);
    VLLogWizard* pPlayer = makeWizard("wizard_law", 18.0f, 18.0f, RACE_1);
    // The race controller is what ties this wizard to the player; at (18, 18) it is too far off to
    // occupy the place itself.
    scenario().raceController(1).setWizard(pPlayer);
    pPlayer->setMana(0);
    VLLogWizard* pAlly = makeWizard("wizard_chaos", 10.0f, 8.0f, RACE_2);
    // Full mana leaves no room for the place's pay, which is what sends it on to the player.
    pAlly->setMana(pAlly->maxMana());
    // Set in one direction, from the ally's race 2 towards the player's race 1.
    scenario().setDisposition(2, 1, Disposition::PARTY_MEMBER);
    place.setOccupier(pAlly);
    ASSERT_EQ(place.occupier(), pAlly);
    step(place, now_ += 0.7);
    step(place, now_ += 1.4);
    EXPECT_GT(pPlayer->mana(), 0) << "the player's wizard takes what the full ally would";
    EXPECT_EQ(pAlly->mana(), pAlly->maxMana());

    // Below its maximum the ally keeps its own.
    pAlly->setMana(pAlly->maxMana() - 50);
    const std::int32_t playerMana = pPlayer->mana();
    step(place, now_ += 1.4);
    EXPECT_EQ(pPlayer->mana(), playerMana);
    EXPECT_GT(pAlly->mana(), pAlly->maxMana() - 50);
}

TEST_F(PlaceOfPowerTest, TheKillerOfAnOccupierIsOfferedThePlace)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    scenario().race(2).setType(VLLogRaceType::PC);
    scenario().setMutualDisposition(1, 2, Disposition::ENEMY);
    struct Case
    {
        const char* what;
        float x;
        bool occupies;
    };
    // The killers stand 1.5 and 4.5 from the centre, on either side of the inner radius of 3.
    for (const Case& c : {Case{"within the inner radius", 11.5f, true}, Case{"beyond it", 14.5f, false}})
    {
        VLLogMobileActor* pVictim = servant(10.0f, 8.0f);
        place.setOccupier(pVictim);
        ASSERT_TRUE(pVictim->occupiesPlaceOfPower()) << c.what;
        VLLogMobileActor* pKiller = servant(c.x, 8.0f, RACE_2);
        // Damage equal to all its hit points kills the victim in this call. No update follows, so
        // the new occupier or the order onto the place must come from the death itself. The victim
        // is not touched again afterwards.
        pVictim->takeDamage(pVictim->hitPoints(), pKiller, false);
        EXPECT_EQ(place.occupier() == pKiller, c.occupies) << c.what;
        EXPECT_EQ(pKiller->isMovingOntoPlaceOfPower(), !c.occupies) << c.what << ": ordered onto it";
        delete pKiller;
        // Deleting a killer that held the place has already freed it, so the release is made under
        // a check.
        if (place.isOccupied())
            place.releaseOccupier();
    }
}

TEST_F(PlaceOfPowerTest, SightChangesFadeThePlaceOverTheOneSecondAnimationsAndAReversalGoesOnFromTheFade)
{
    ASSERT_FALSE(readBlock("place_of_power position 10 8 minimum_recommended_military_strength 200\n"));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    step(place, 100.0);
    ASSERT_NE(place.visual(), nullptr) << "the free place's model";
    W4dEntity& entity = *place.visual();
    // The fade's state and start time are kept by the caller and changed by each call, so the same
    // two variables must be passed throughout.
    std::int32_t state = VLLogNavRaceHandler::NO_FADE;
    double start = 0.0;
    at(200.0);
    // The flag asks for hiding; the value returned is the number of seconds the fade still needs.
    EXPECT_DOUBLE_EQ(VLLogNavRaceHandler::updateVisibility(entity, true, state, start), 1.0) << "a whole fade out";
    EXPECT_EQ(state, VLLogNavRaceHandler::FADING_OUT);
    EXPECT_TRUE(entity.visible()) << "fading, not hidden at once";
    at(200.25);
    // A quarter of the fade out is done, so the entity is still three quarters visible and needs
    // 0.25 s to return.
    EXPECT_NEAR(VLLogNavRaceHandler::updateVisibility(entity, false, state, start), 0.25, 1e-9)
        << "back in from the three quarters reached";
    EXPECT_EQ(state, VLLogNavRaceHandler::FADING_IN);
    // The fade in is dated back as if it had already run for 0.75 s: 200.25 - 0.75 = 199.5.
    EXPECT_NEAR(start, 199.5, 1e-9);
    at(200.3);
    // From that start 0.8 s have passed at 200.3, which leaves 0.2. Repeating the same wish does
    // not start the fade again.
    EXPECT_NEAR(VLLogNavRaceHandler::updateVisibility(entity, false, state, start), 0.2, 1e-9)
        << "the fade in goes on";
}
