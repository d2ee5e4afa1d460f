// Entry/exit portals among demo goblins on the demo level: the block reader, the display states
// and their transitions on world time, the trigger and an actor leaving through it, listed actors
// going away, the campaign destination and the saved form.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/worldofrealms.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/sphereslice.hpp"
#include "persistence/persistence.hpp"
#include "render/scale.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityrepository.hpp"
#include "world/entityscale.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Portal = VLLogEntryExitPortal;
using Impl = VLLogEntryExitPortalImpl;

// Keeps one entry for each departure: the portal's name, the actor's client data and the seconds
// reported. These are stored as values, so an entry stays readable after the portal or the actor
// is deleted. Arrivals and removals are ignored.
class LeavingObserver : public VLLogScenarioActorObserver
{
public:
    void actorAdded(VLLogActor*) override {}
    void actorRemoved(VLLogActor*) override {}
    void actorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds) override
    {
        left.emplace_back(pPortal->name(), pActor->clientData(), seconds);
    }
    std::vector<std::tuple<std::string, std::uint32_t, double>> left;
};

// A block with a trigger of radius 2 around (15, 15), a floor and all three destination names.
// Since it admits all actors and hides nothing, its portal is active and has a trigger as soon as
// it is read.
const std::string eastGate = "entry_exit_portal east_gate\n{\nmodel portal\ntrigger_distance 2\n"
                             "transform 15 15 0 0 0 0\nfloor_type mound\ndestination_realm greenvale\n"
                             "destination_realm_portal_or_region ridge\ndestination_region_portal gate_ridge\n"
                             "sensitivity all_actors\n}\n";

// Adds two races, the portal models and a departure observer to the mobile actors' world. The base
// world is set up first and taken down last, because the scenario and its navigation have to exist
// for as long as the observer is registered.
class EntryExitPortalTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        // The race names are what the lines of a listed_actors block refer to. A name not added
        // here, such as "elves", is refused with a message.
        scenario.addLogicalRace(VLLogRaceType::PC, 1, "hero");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "raiders");
        // Both model files have to be loaded before a block is read, as a block that names a model
        // the repository lacks builds no portal.
        for (const char* models : {"models/portals.mesh_set_low.bin", "models/props.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / models).string()), true);
        VLLogScenario::instance().addActorObserver(&observer_);
        // Portals read right after the setup start their animations at time 0, and the times
        // expected in the tests count from there.
        at(0.0);
    }
    void TearDown() override
    {
        // The scenario holds the address of a member of this fixture, so the observer is taken off
        // while both still exist.
        VLLogScenario::instance().removeActorObserver(&observer_);
        acttest::MobileWorldTest::TearDown();
    }

    // The portal of the text, whose first line is its header; null when it fails.
    static std::unique_ptr<Portal> read(const std::string& text)
    {
        std::istringstream stream(text);
        UtlLineTokeniser tokeniser(stream, SysPathName("portals.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        std::unique_ptr<Portal> portal;
        // The returned flag and the pointer have to agree: a failure leaves the pointer null, and
        // a success fills it.
        const bool read = Portal::create(&portal, tokeniser, VLLogScenario::instance().navigation());
        EXPECT_EQ(read, portal != nullptr);
        // A complete block leaves the tokeniser on its closing brace, so whoever reads the
        // surrounding text has to step past it. Input that ends inside the block has no such line,
        // and the check is skipped.
        if (read && !tokeniser.finished())
        {
            EXPECT_EQ(tokeniser.tokens()[0], "}") << "the block's end stays current";
        }
        return portal;
    }
    // Wraps the given lines in a valid block centred on (10, 10). They come after the model, the
    // distance and the transform, so a case can override any of these by repeating the keyword.
    static std::string block(const std::string& lines)
    {
        return "entry_exit_portal gate\n{\nmodel portal\ntrigger_distance 2\ntransform 10 10 0 0 0 0\n" + lines + "}\n";
    }
    static void moveTo(VLLogMobileActor* pActor, float x, float y)
    {
        // Setting the entity's transform alone is not enough: the navigation actor is synchronised
        // afterwards so that the next navigation update works with the new place.
        pActor->pEntity()->globalTransform(MexTransform3d(MexPoint3d(x, y, groundAt(x, y))));
        pActor->navActor().synchroniseWithEntity();
    }
    static void stepAt(double t)
    {
        // The time is set before the update, because what the update triggers is timed by the
        // world clock. Arrivals are noticed in this update, not in moveTo.
        at(t);
        VLLogScenario::instance().navigation().update();
    }
    // The uniform scale the portal's plans give at the world time: each animation of the demo
    // model has its own sizes.
    static float scaleAt(const Portal& portal, double t)
    {
        W4dEntity& entity = *portal.impl().pEntity();
        W4dEntityScale scale(&entity.entityPlanForEdit());
        std::uint32_t obsolete = 0;
        // Evaluates the plan at a time of the caller's choosing without moving the world clock, so
        // a test can look at transitions that are still to come. Only x is returned, as the scale
        // is uniform.
        entity.entityPlanForEdit().scale(t, &scale, &obsolete);
        return scale.scale().x();
    }

    LeavingObserver observer_;
};

TEST_F(EntryExitPortalTest, TheBlockGivesTheStateTriggerFloorAndSensitivity)
{
    // The "hero goblin" lines below need a goblin of the first race in the world to list.
    makeMobile("goblin", 20.0f, 20.0f, RACE_1);
    const std::unique_ptr<Portal> east = read(eastGate);
    ASSERT_NE(east, nullptr);
    const Impl& gate = east->impl();
    EXPECT_EQ(east->name(), "east_gate");
    EXPECT_EQ(gate.displayedState(), Impl::ACTIVE);
    ASSERT_TRUE(gate.hasTrigger());
    EXPECT_FLOAT_EQ(gate.trigger().circle().radius(), 2.0f);
    EXPECT_EQ(gate.trigger().circle().centre(), MexPoint2d(15.0f, 15.0f));
    ASSERT_TRUE(gate.hasFloor()) << "the demo's mound";
    EXPECT_EQ(gate.floorType(), "mound");
    EXPECT_EQ(gate.pEntity()->name().text(), "portal");
    EXPECT_TRUE(gate.pEntity()->meshInstanceFlag());

    // Each case gives extra lines for the standard block and what should come of them. A radius of
    // 0 stands for no trigger at all. A later sensitivity line overrides an earlier one, except
    // that all_actors leaves an existing list in place. A list that ends properly replaces the one
    // before even if none of its lines is valid, while a bad specifier changes nothing.
    const struct
    {
        const char* what;
        std::string lines;
        Impl::DisplayState state;
        bool all;
        std::size_t listed;
        float radius;
    } cases[] = {
        {"no sensitivity", "", Impl::INACTIVE, false, 0, 0.0f},
        {"hidden and listed", "visible false\nsensitivity listed_actors\n{\nhero goblin\n}\n", Impl::INVISIBLE, false,
         1, 0.0f},
        {"all then none", "sensitivity all_actors\nsensitivity no_actors\n", Impl::INACTIVE, false, 0, 0.0f},
        {"listed then all keeps the list", "sensitivity listed_actors\n{\nhero goblin\n}\nsensitivity all_actors\n",
         Impl::ACTIVE, true, 1, 2.0f},
        {"a negative distance", "trigger_distance -6\nsensitivity all_actors\n", Impl::ACTIVE, true, 0, 6.0f},
        {"every listed line fails", "sensitivity listed_actors\n{\nhero goblin\n}\nsensitivity listed_actors\n{\n"
                                    "elves goblin\nhero dragon\nhero\n}\n",
         Impl::INACTIVE, false, 0, 0.0f},
        {"a bad specifier", "sensitivity some_actors\nsensitivity all_actors extra\n", Impl::INACTIVE, false, 0, 0.0f},
    };
    // A list that the input ends inside leaves the list as it was; the portal block ends there too.
    const std::unique_ptr<Portal> unended = read("entry_exit_portal gate\n{\nmodel portal\ntrigger_distance 2\n"
                                                 "sensitivity listed_actors\n{\nhero goblin\n}\n"
                                                 "sensitivity listed_actors\n{\nhero goblin\n");
    ASSERT_NE(unended, nullptr);
    EXPECT_EQ(unended->impl().listedActors().size(), 1u);
    EXPECT_EQ(unended->impl().displayedState(), Impl::ACTIVE);

    for (const auto& c : cases)
    {
        // GoogleTest allows one capture of stderr at a time, so each case fetches its messages
        // before the next one starts.
        testing::internal::CaptureStderr();
        // A later "trigger_distance" replaces the first.
        const std::unique_ptr<Portal> portal = read(block(c.lines));
        const std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_NE(portal, nullptr) << c.what;
        EXPECT_EQ(portal->impl().displayedState(), c.state) << c.what;
        EXPECT_EQ(portal->impl().admitsAllActors(), c.all) << c.what;
        EXPECT_EQ(portal->impl().listedActors().size(), c.listed) << c.what;
        // The sign of the distance is dropped: -6 gives a trigger of radius 6. Portals that are
        // inactive or invisible have no trigger, whatever distance they were given.
        EXPECT_EQ(portal->impl().hasTrigger(), c.radius > 0.0f) << c.what;
        if (portal->impl().hasTrigger())
        {
            EXPECT_FLOAT_EQ(portal->impl().trigger().circle().radius(), c.radius) << c.what;
        }
        // The standard block has no floor_type line, so no floor is made.
        EXPECT_FALSE(portal->impl().hasFloor()) << c.what;
        if (std::string(c.what) == "every listed line fails")
        {
            EXPECT_NE(messages.find("'elves' is not a valid race name"), std::string::npos) << messages;
            EXPECT_NE(messages.find("'dragon' is not a valid actor"), std::string::npos) << messages;
        }
        if (std::string(c.what) == "a bad specifier")
        {
            EXPECT_NE(messages.find("'some_actors' is not a valid sensitivity specifier"), std::string::npos)
                << messages;
        }
    }
}

TEST_F(EntryExitPortalTest, AFaultyBlockBuildsNothing)
{
    // Each text spoils a single thing in an otherwise sufficient block: a required line is left
    // out, the header has no name, or the model is unknown. The transform is missing from all of
    // them and is not needed to build a portal.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"no model", "entry_exit_portal gate\n{\ntrigger_distance 2\n}\n"},
        {"no trigger distance", "entry_exit_portal gate\n{\nmodel portal\n}\n"},
        {"a header without a name", "entry_exit_portal\n{\nmodel portal\ntrigger_distance 2\n}\n"},
        {"a model the repository lacks", "entry_exit_portal gate\n{\nmodel arch\ntrigger_distance 2\n}\n"},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(c.text), nullptr) << c.what;
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(EntryExitPortalTest, HidingPlaysItsTransitionsAfterTheCurrentLoopOnce)
{
    const std::unique_ptr<Portal> east = read(eastGate);
    ASSERT_NE(east, nullptr);
    Impl& gate = east->impl();
    at(10.25);
    // Hiding comes first, so that arming finds a portal that takes nobody and drops the trigger.
    // The display update then queues the way from active to invisible. At 10.25 the active loop is
    // under way, so the first transition waits for the cycle to end at 11.
    gate.hide();
    gate.armTrigger();
    gate.updateDisplayState();
    EXPECT_FALSE(gate.hasTrigger());
    EXPECT_EQ(gate.displayedState(), Impl::INVISIBLE);
    // "deactivate" 1 to 0.9 from 11, "disappear" 0.9 to 0.1 from 11.5, "invisible" 0.1 from 12.
    EXPECT_NEAR(scaleAt(*east, 11.25), 0.95f, 1e-4f);
    // Halfway through "disappear", which runs from 11.5 to 12: the middle of 0.9 and 0.1 is 0.5.
    EXPECT_NEAR(scaleAt(*east, 11.75), 0.5f, 1e-4f);
    EXPECT_NEAR(scaleAt(*east, 12.5), 0.1f, 1e-4f);
    EXPECT_NEAR(scaleAt(*east, 10.75), 1.05f, 1e-4f) << "the active loop ends its cycle";
    // Any further animation would move the end time, so an unchanged end shows that a second
    // update in the same state queues nothing.
    const double end = gate.pEntity()->endTime(Impl::animationId);
    gate.updateDisplayState();
    EXPECT_DOUBLE_EQ(gate.pEntity()->endTime(Impl::animationId), end) << "nothing more is played";
}

TEST_F(EntryExitPortalTest, AnAdmittedActorLeavesStoppedHiddenAndInertAfterTheAnimation)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f, RACE_1);
    const std::unique_ptr<Portal> east = read(eastGate);
    ASSERT_NE(east, nullptr);
    // The order keeps the goblin busy. Without it, the later check that the goblin is idle would
    // prove nothing.
    pGoblin->giveOrder(new VLLogMoveToOperation(pGoblin, MexPoint3d(25.0f, 20.0f, 0.0f), false, -1.0f), 0);
    ASSERT_FALSE(pGoblin->isIdle());
    // The first step finds the goblin about 7 units from the portal's centre, well outside the
    // radius of 2, so the move that follows is a real arrival.
    stepAt(1.0);
    // Half a unit from the centre, inside the trigger's circle.
    moveTo(pGoblin, 15.5f, 15.0f);
    stepAt(1.5);
    ASSERT_EQ(observer_.left.size(), 1u);
    EXPECT_EQ(std::get<0>(observer_.left[0]), "east_gate");
    EXPECT_EQ(std::get<1>(observer_.left[0]), pGoblin->clientData());
    EXPECT_DOUBLE_EQ(std::get<2>(observer_.left[0]), 2.5) << "the demo's being_used";
    EXPECT_TRUE(pGoblin->isIdle()) << "its orders stop";
    // The goblin is hidden in the same step in which its departure is reported, not after the 2.5
    // seconds have passed.
    EXPECT_FALSE(pGoblin->pEntity()->visible());
    // The animation starts at the arrival at 1.5 without waiting for the active loop, so its
    // middle, 1.25 seconds on, falls at 2.75.
    EXPECT_NEAR(scaleAt(*east, 2.75), 1.3f, 1e-4f) << "being_used at its widest";
    // The goblin still stands inside the circle here, yet staying there does not count as another
    // arrival.
    stepAt(2.0);
    EXPECT_EQ(observer_.left.size(), 1u) << "once per arrival";
}

TEST_F(EntryExitPortalTest, OnlyAdmittedLivingActorsLeaveAndTheDelayIsAtLeastOneSecond)
{
    // Both actors use the goblin class and differ only in race, so the list has to tell them apart
    // by race.
    VLLogMobileActor* pHero = makeMobile("goblin", 20.0f, 20.0f, RACE_1);
    VLLogMobileActor* pRaider = makeMobile("goblin", 22.0f, 20.0f, RACE_2);
    // A model without "being_used": the crate.
    const std::unique_ptr<Portal> west =
        read("entry_exit_portal west_gate\n{\nmodel box\ntrigger_distance 2\ntransform 10 10 0 0 0 0\n"
             "visible false\nsensitivity listed_actors\n{\nhero goblin\n}\n}\n");
    ASSERT_NE(west, nullptr);
    Impl& gate = west->impl();
    EXPECT_FALSE(gate.hasTrigger());
    // The raider is put inside the circle while the portal is hidden and has no trigger, so it is
    // already there when the trigger appears.
    moveTo(pRaider, 10.0f, 10.5f);
    stepAt(1.0);
    // The portal has to be shown before it is armed, because arming gives a trigger only to an
    // active portal. The display update then brings the displayed state into line.
    gate.show();
    gate.armTrigger();
    gate.updateDisplayState();
    EXPECT_EQ(gate.displayedState(), Impl::ACTIVE);
    stepAt(2.0);
    EXPECT_TRUE(observer_.left.empty()) << "the raider is not listed";
    // The hero stands as far from the centre as the raider, half a unit, so the distance cannot
    // explain the different outcome.
    moveTo(pHero, 10.0f, 9.5f);
    stepAt(3.0);
    ASSERT_EQ(observer_.left.size(), 1u);
    EXPECT_EQ(std::get<1>(observer_.left[0]), pHero->clientData());
    EXPECT_DOUBLE_EQ(std::get<2>(observer_.left[0]), 1.0) << "no being_used: the deactivation's second";

    // The listed goblin deleted: the list empties, the portal is no longer active, and the next
    // arming deletes the trigger.
    delete pHero;
    EXPECT_TRUE(gate.listedActors().empty());
    EXPECT_FALSE(west->isActive());
    EXPECT_TRUE(gate.hasTrigger());
    // The change to the list did not touch the trigger; it goes only when the portal is armed
    // again.
    gate.armTrigger();
    EXPECT_FALSE(gate.hasTrigger());

    // A dead actor is ignored.
    gate.admitAllActors();
    // Admitting everyone makes the portal active again, and arming gives it a new trigger. The
    // raider still stands inside that circle, so being dead is what keeps it from leaving at the
    // next step.
    gate.armTrigger();
    pRaider->isDead(true);
    stepAt(4.0);
    EXPECT_EQ(observer_.left.size(), 1u);
}

TEST_F(EntryExitPortalTest, TheDestinationGoesToTheCampaignState)
{
    // The demo campaign's state (greenvale / meadow / gate_south) and its map, whose realm's model
    // set and planet must be at hand.
    std::filesystem::create_directories("models/realms");
    // These paths are relative to the working folder, where the campaign's data look for their
    // files. The folders have to exist before copy_file is called, since it does not create them.
    std::filesystem::create_directories("models/planets/greenvale_map");
    for (const char* file : {"models/realms/greenvale_map.mesh_set_low.bin",
                             "models/planets/greenvale_map/greenvale_map.psf"})
        std::filesystem::copy_file(testsupport::demoDir() / file, file,
                                   std::filesystem::copy_options::overwrite_existing);
    UtlLineTokeniser tokeniser(SysPathName("data/campaign.dat"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    std::unique_ptr<VLLogCampaignState> state;
    std::unique_ptr<VLLogWorldOfRealms> world;
    // Takes the state and the map in whatever order the file gives them and passes over other
    // lines. The assertion after the loop stops the test if either is absent.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
        if (tokeniser.tokens()[0] == VLLogCampaignState::variablesKeyword())
            state = std::make_unique<VLLogCampaignState>(tokeniser);
        else if (tokeniser.tokens()[0] == VLLogWorldOfRealms::campaignKeyword())
            world = std::make_unique<VLLogWorldOfRealms>(tokeniser);
    ASSERT_TRUE(state && world);
    // The starting portal has to differ from gate_north, or the change below could not be seen.
    ASSERT_EQ(state->currentRegionPortal(), "gate_south");

    // The block names no realm and no realm portal or region, so the state keeps its own values
    // for both.
    const std::unique_ptr<Portal> only = read(block("destination_region_portal gate_north\n"));
    ASSERT_NE(only, nullptr);
    only->applyDestinationTo(*state);
    EXPECT_EQ(state->currentRealm(), "greenvale");
    EXPECT_EQ(state->currentRealmPortalOrRegion(), "meadow");
    EXPECT_EQ(state->currentRegionPortal(), "gate_north") << "only the region portal changes";
    const std::unique_ptr<Portal> east = read(eastGate);
    east->applyDestinationTo(*state);
    EXPECT_EQ(state->currentRealm(), "greenvale");
    EXPECT_EQ(state->currentRealmPortalOrRegion(), "ridge");
    EXPECT_EQ(state->currentRegionPortal(), "gate_ridge");
    // The new realm, region and portal also have to exist together in the campaign's map, which
    // comparing the strings would not show.
    EXPECT_TRUE(state->isValid(*world));
}
} // namespace
