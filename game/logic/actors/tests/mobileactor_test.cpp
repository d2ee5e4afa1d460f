// The mobile actor on the demo planet: its navigation body and the class data on it, the layout's
// lookup of bodies by world id, holding motion, suspending and resuming, the update, and the
// saved form with the body rebuilt after a load.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/terrain.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"
#include "sound/device.hpp"
#include "sound/sound.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>

using acttest::MobileWorldTest;
using Code = VLLogActivityCode;

namespace
{
// Returns the body the layout finds for a world id, or null when it reports none. The id is cut to
// 16 bits for the lookup, so ids above 65535 would wrap.
NavMobileActor* bodyById(std::uint32_t id)
{
    // The pointer starts as a non-null marker that is not dereferenced here. A lookup that claimed
    // success without setting it would give back this marker, which matches neither a real body
    // nor null, so the comparisons in the tests would fail.
    NavMobileActor* pBody = reinterpret_cast<NavMobileActor*>(1);
    const bool found =
        VLLogScenario::instance().navigation().terrain().mobileActorById(static_cast<std::uint16_t>(id), pBody);
    return found ? pBody : nullptr;
}
} // namespace

TEST_F(MobileWorldTest, ACreatureMovesThroughItsOwnNavigationBodyWithItsClassValues)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    ASSERT_NE(pGoblin, nullptr);
    const VLPhysMobileObjectData& goblin = *VLPhysDataParser::instance().mobileObjectData("goblin");
    // Addresses are compared, not values: the creature must refer to the parser's own record, not
    // to a copy of it.
    EXPECT_EQ(&pGoblin->physicalData(), &goblin);
    NavMobileActor& body = pGoblin->navActor();
    EXPECT_EQ(&body.entity(), pGoblin->pEntity());
    EXPECT_FLOAT_EQ(body.clearance(), goblin.clearance());
    EXPECT_FLOAT_EQ(body.interactionClearance(), goblin.interactionClearance());
    EXPECT_FLOAT_EQ(body.sightRadius(), goblin.sightRadius());
    EXPECT_EQ(body.race(), 1);
    EXPECT_EQ(body.impl().motionSync(), nullptr) << "a single-player space keeps no network copies";
    EXPECT_NE(pGoblin->mobileImpl().pLocomotionController_, nullptr) << "a biped walks";
    EXPECT_EQ(pGoblin->mobileImpl().pFlightController_, nullptr);
    EXPECT_FALSE(body.canFly());
    EXPECT_TRUE(pGoblin->isStandingStill());
    EXPECT_TRUE(pGoblin->isTargetable(7));

    VLLogMobileActor* pBat = makeMobile("bat", 6.0f, 4.0f);
    ASSERT_NE(pBat, nullptr);
    // The bat is the counterpart of the goblin: its class brings a flight controller, and with it
    // canFly answers true.
    EXPECT_NE(pBat->mobileImpl().pFlightController_, nullptr);
    EXPECT_TRUE(pBat->navActor().canFly());

    // The layout answers the bodies of the scenario's mobile actors only.
    EXPECT_EQ(bodyById(pGoblin->clientData()), &body);
    EXPECT_EQ(bodyById(pBat->clientData()), &pBat->navActor());
    EXPECT_EQ(bodyById(4321), nullptr);
    acttest::TestActor* pShrine = make("shrine", RACE_1, VLLogActor::ARTIFACT);
    // The shrine is put into the scenario, so it does have a world id there; the null answer comes
    // from its not being a mobile actor, not from an unknown id as with 4321.
    VLLogScenario::instance().addActor(pShrine);
    EXPECT_EQ(bodyById(pShrine->clientData()), nullptr);
}

// Edits the data file on disk while a goblin is alive, reloads the parser, and expects the
// goblin's existing body to carry the new clearances without being made again.
TEST_F(MobileWorldTest, AReReadOfTheDataAppliesTheClassAgain)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.find("clearance 0.3 0.6");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of the text searched for, and the replacement is just as long, so the rest
    // of the file keeps its position.
    text.replace(at, 17, "clearance 0.4 0.9");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reload opens the file.
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    VLPhysDataParser::instance().reload();
    // The record is looked up after the reload, so the comparison does not depend on a reference
    // taken before it.
    const VLPhysMobileObjectData& goblin = *VLPhysDataParser::instance().mobileObjectData("goblin");
    EXPECT_FLOAT_EQ(pGoblin->navActor().clearance(), goblin.clearance());
    EXPECT_FLOAT_EQ(pGoblin->navActor().interactionClearance(), goblin.interactionClearance());
    // Without this check the test would also pass if the reload had changed nothing, since body
    // and record would still agree on the old value. The file's number is multiplied by the import
    // scale, so the old clearance is 0.3 times that scale.
    EXPECT_NE(goblin.clearance(), 0.3f * goblin.importScale());
}

TEST_F(MobileWorldTest, HoldingMotionStopsTheBodyUntilWorldTimeNowPlusTheSeconds)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    at(30.0);
    pGoblin->holdMotion(2.5);
    const NavMobileActorImpl& body = pGoblin->navActor().impl();
    EXPECT_FALSE(body.synchronised()) << "stopped";
    // The hold is stored as an absolute world time: 30.0 plus 2.5 gives 32.5. The release that
    // follows comes with the clock still at 30.0, so it ends the hold early instead of waiting for
    // that time.
    EXPECT_DOUBLE_EQ(body.resumeTime(), 32.5);
    pGoblin->releaseMotion();
    EXPECT_TRUE(body.synchronised());
}

TEST_F(MobileWorldTest, SuspendingAnIdleCreatureAndResumingIt)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    at(40.0);
    // A motion mode other than ground is set first, so that finding GROUND after the resume shows
    // a real change.
    pGoblin->navActor().setMotionMode(2);
    pGoblin->suspendForActivity(Code::STONE, true);
    EXPECT_EQ(pGoblin->activity(), Code::STONE);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
    // Thinking is put off by 9999 seconds from now, to 10039, while the next update stays due at
    // once. The suspended creature is therefore still updated, though it does not think.
    EXPECT_DOUBLE_EQ(pGoblin->impl().thinkDelayUntil_, 40.0 + 9999.0);
    EXPECT_DOUBLE_EQ(pGoblin->nextUpdateTime(), 40.0);
    EXPECT_FALSE(pGoblin->navActor().impl().synchronised()) << "stopped";
    EXPECT_GT(pGoblin->navActor().impl().resumeTime(), 1e6) << "until further notice";
    EXPECT_FALSE(pGoblin->standingAnimPlaying());

    at(41.0);
    pGoblin->resumeFromActivity(Code::STONE, true);
    EXPECT_EQ(pGoblin->activity(), Code::NONE);
    EXPECT_FALSE(pGoblin->isThinkDelayed());
    EXPECT_DOUBLE_EQ(pGoblin->nextUpdateTime(), 41.0);
    EXPECT_EQ(pGoblin->navActor().motionMode(), NavMotionMode::GROUND);
    EXPECT_FALSE(pGoblin->navActor().isMotionModeHeld());
    EXPECT_TRUE(pGoblin->navActor().impl().synchronised());

    // Resuming from another activity leaves the current one.
    pGoblin->suspendForActivity(Code::SWALLOWED, true);
    // The code passed must match the current activity. STONE does not match SWALLOWED, so the call
    // changes nothing, and one effect's end cannot cancel another that has since taken over.
    pGoblin->resumeFromActivity(Code::STONE, true);
    EXPECT_EQ(pGoblin->activity(), Code::SWALLOWED);
}

TEST_F(MobileWorldTest, TheUpdateTellsTheBodyWhetherTheActorIsIdle)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    // The flag is set to the opposite of the truth first, so the true found after the update must
    // have been written by it.
    pGoblin->navActor().setIdle(false);
    EXPECT_DOUBLE_EQ(pGoblin->update(0.01, 0), 0.5);
    EXPECT_TRUE(pGoblin->navActor().isIdle());
    // Frozen: the body is left as it was.
    pGoblin->navActor().setIdle(false);
    pGoblin->setFrozen(true);
    // A frozen actor's update still asks for the same 0.5 as before, so the return value does not
    // reveal the skipped work; only the untouched idle flag does.
    EXPECT_DOUBLE_EQ(pGoblin->update(0.01, 0), 0.5);
    EXPECT_FALSE(pGoblin->navActor().isIdle());
}

TEST_F(MobileWorldTest, ABatSavedInFlightReadsBackInFlightWithANewBody)
{
    VLLogMobileActor* pBat = makeMobile("bat", 6.0f, 4.0f);
    ASSERT_NE(pBat, nullptr);
    const std::uint32_t id = pBat->clientData();
    // Mode 1 is the one read back below as HIGH_FLIGHT. Together with the lowered hit points it
    // gives the saved form values that a freshly made bat would not be expected to show.
    pBat->navActor().setMotionMode(1);
    pBat->setHitPoints(5);
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pBat));
    // The original goes before the load, so the id is free again and the later lookup by that id
    // can only find the body of the creature read.
    delete pBat;
    EXPECT_EQ(bodyById(id), nullptr);

    // Registrations left from earlier loads are dropped, so the count of one mobile actor below
    // belongs to this load alone.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(VLLogPersistence::instance().nMobileActors(), 1u);
    // Loading takes three steps in this order: read the bytes, fix up the physical side, then
    // finish the logic side. The new body is looked at only after the last of them.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogMobileActor*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->clientData(), id);
    EXPECT_EQ(pBack->hitPoints(), 5);
    EXPECT_EQ(pBack->navActor().motionMode(), NavMotionMode::HIGH_FLIGHT);
    EXPECT_EQ(&pBack->navActor().entity(), pBack->pEntity());
    EXPECT_TRUE(pBack->navActor().canFly()) << "the controllers come again";
    EXPECT_EQ(bodyById(id), &pBack->navActor()) << "the read creature rejoins the scenario";
    EXPECT_EQ(acttest::saved(pRead).size(), bytes.size());
    deleteWithProcess(pRead);
}

TEST_F(MobileWorldTest, VoiceMessagesPlayTheClassSoundsAndWaitTwoAndAHalfSeconds)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    VLLogMobileActor* pWolf = makeMobile("wolf", 8.0f, 4.0f);
    at(10.0);
    EXPECT_FALSE(pGoblin->canPlayVMail()) << "no sound manager";

    std::filesystem::copy(testsupport::demoDir() / "sounds", "sounds",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Sounds and their definitions are copied into the working folder before this point because
    // the definitions are read by relative path. The manager is created this late so that the
    // check above can run without one.
    w4dCreateSoundManager(std::unique_ptr<SndDevice>(openSoundDevice(nullptr, 2)));
    W4dSoundManager& sounds = W4dSoundManager::instance();
    sounds.readDefinitions(SysPathName("sounds/high_quality_sfx/snddef_22k.dat"));
    ASSERT_NE(sounds.findSound("goblin_select"), nullptr);
    // Waiting and active sounds are added together, so a message counts whether or not it has
    // started to play.
    const auto playing = [&] { return sounds.nWaiting() + sounds.nActive(); };

    ASSERT_TRUE(pGoblin->canPlayVMail());
    // An unknown kind plays nothing but still starts the wait. Asked for at 10.0, it blocks until
    // 12.5, so 12.4 is too early and 12.6 is late enough.
    pGoblin->playVMail(5);
    EXPECT_EQ(playing(), 0u) << "no message of kind 5";
    EXPECT_FALSE(pGoblin->canPlayVMail());
    at(12.4);
    EXPECT_FALSE(pGoblin->canPlayVMail());
    at(12.6);
    ASSERT_TRUE(pGoblin->canPlayVMail());
    // The class sounds were looked up by the call with kind 5 already, since no other message has
    // been asked for yet.
    EXPECT_TRUE(pGoblin->mobileImpl().vMailLookedUp_);
    EXPECT_EQ(pGoblin->mobileImpl().pAttackVMail_, sounds.findSound("goblin_attack"));

    for (const std::int32_t kind : {VLLogMobileActor::SELECTION_V_MAIL, VLLogMobileActor::TASK_V_MAIL,
                                    VLLogMobileActor::ATTACK_V_MAIL})
    {
        const std::size_t before = playing();
        // The clock stands still through this loop, yet each kind plays. The wait is thus not
        // enforced by playVMail itself; callers have to ask canPlayVMail first.
        pGoblin->playVMail(kind);
        EXPECT_EQ(playing(), before + 1) << "kind " << kind;
    }

    // The wolf's class names no sounds: nothing plays, and it still waits.
    const std::size_t before = playing();
    pWolf->playVMail(VLLogMobileActor::SELECTION_V_MAIL);
    EXPECT_EQ(playing(), before);
    EXPECT_FALSE(pWolf->canPlayVMail());
    EXPECT_EQ(pWolf->mobileImpl().pSelectionVMail_, nullptr);
}

TEST_F(MobileWorldTest, AHoldStopsTheBodyAndItsDueReleaseLandsAndResynchronisesIt)
{
    VLLogMobileActor* pBat = makeMobile("bat", 6.0f, 4.0f);
    at(50.0);
    pBat->navActor().setMotionMode(1);
    // Held at 50.0 for 2.0 seconds, the bat is due at 52.0. Nothing ends the hold by itself here:
    // releaseHoldIfDue has to be called, and at 51.0 it leaves everything as it is.
    pBat->holdFor(2.0);
    const NavMobileActorImpl& body = pBat->navActor().impl();
    EXPECT_FALSE(body.synchronised()) << "stopped";
    EXPECT_TRUE(pBat->isHeld());
    at(51.0);
    pBat->releaseHoldIfDue();
    EXPECT_TRUE(pBat->isHeld()) << "not due";
    EXPECT_FALSE(body.synchronised());
    at(52.0);
    // The due time itself counts as due. The release also brings the bat from flight to the ground
    // and makes its next update due now.
    pBat->releaseHoldIfDue();
    EXPECT_FALSE(pBat->isHeld());
    EXPECT_TRUE(body.synchronised());
    EXPECT_EQ(body.currentMotionMode(), NavMotionMode::GROUND);
    EXPECT_DOUBLE_EQ(pBat->nextUpdateTime(), 52.0);

    // Frozen: the hold is only recorded.
    pBat->setFrozen(true);
    // The body is released first, so finding it synchronised after holdFor shows that the hold did
    // not stop it.
    pBat->releaseMotion();
    pBat->holdFor(1.0);
    EXPECT_TRUE(body.synchronised());
}

TEST_F(MobileWorldTest, ATransformedCreatureKeepsItsWayBackAndAClassTheDataLackFailsTheRead)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 8.0f);
    const std::uint32_t id = pGoblin->clientData();
    VLLogMobileActorImpl& body = pGoblin->mobileImpl();
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    // The state of a transformation is written straight into the fields, without running one. The
    // two records name different classes, goblin and wolf, so swapping them on the way through the
    // saved form would be noticed.
    body.transformed_ = true;
    body.upgradesBeforeTransformation_ = 1;
    body.pUntransformedClassData_ = parser.mobileObjectData("goblin");
    body.pUntransformedObjectData_ = parser.objectData("wolf");
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    delete pGoblin;

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogMobileActor*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_TRUE(pBack->mobileImpl().transformed_);
    EXPECT_EQ(pBack->mobileImpl().upgradesBeforeTransformation_, 1);
    // The same record addresses are expected back, so the read must resolve the saved names
    // through the parser.
    EXPECT_EQ(pBack->mobileImpl().pUntransformedClassData_, parser.mobileObjectData("goblin"));
    EXPECT_EQ(pBack->mobileImpl().pUntransformedObjectData_, parser.objectData("wolf"));
    EXPECT_EQ(pBack->clientData(), id);
    deleteWithProcess(pRead);

    // The way back names a class the data no longer hold: the read fails with the class named.
    std::string renamed = bytes;
    // The search runs from the end, since the last "wolf" in the bytes is taken to be the name of
    // the way back.
    const std::size_t at = renamed.rfind("wolf");
    ASSERT_NE(at, std::string::npos);
    // The new name has the same four letters' length, so the stored text length stays right and
    // the read fails on the unknown class, not on a broken layout.
    renamed.replace(at, 4, "wulf");
    VLLogPersistence::instance().clearLoadRegistrations();
    pRead = nullptr;
    const std::string error = acttest::load(renamed, pRead);
    EXPECT_NE(error.find("\"wulf\""), std::string::npos) << error;
    VLLogPersistence::instance().clearLoadRegistrations();
    // A failed read may or may not have handed out an actor. The pointer was reset to null before
    // the load, so a non-null value here comes from this read and has to be cleaned up.
    if (pRead)
        deleteWithProcess(pRead);
}

TEST_F(MobileWorldTest, ACreatureSavedDuringAFallStandsAtItsLandingPointOnceRead)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 8.0f);
    at(60.0);
    pGoblin->mobileImpl().fallEndTime_ = 61.5;
    // The landing point is allocated here and left to the creature, which the test deletes without
    // freeing the point itself. It differs from the starting place at (12, 8), so the two
    // positions cannot be confused.
    pGoblin->mobileImpl().pFallLandingPoint_ = new MexPoint3d(13.0f, 9.0f, 0.25f);
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    delete pGoblin;

    // The same bytes are read on both sides of the fall's end at 61.5. At 61.0 the creature is put
    // at its landing point; at 62.0 the stored point is no longer applied.
    for (const double readAt : {61.0, 62.0})
    {
        at(readAt);
        VLLogPersistence::instance().clearLoadRegistrations();
        VLLogActor* pRead = nullptr;
        ASSERT_EQ(acttest::load(bytes, pRead), "");
        VLPhysPersistence::instance().fixUp();
        // The physical registrations are cleared in each pass, so the second read does not meet
        // entries from the first.
        VLPhysPersistence::instance().clear();
        VLLogPersistence::instance().finishLoad();
        // This local hides the clock helper of the same name for the rest of the pass, so the time
        // has to be set before it.
        const MexPoint3d at = pRead->pEntity()->globalTransform().position();
        if (readAt < 61.5)
            EXPECT_EQ(at, MexPoint3d(13.0f, 9.0f, 0.25f)) << "still falling when read";
        else
            EXPECT_NE(at, MexPoint3d(13.0f, 9.0f, 0.25f)) << "the fall was over";
        const auto* pBack = dynamic_cast<VLLogMobileActor*>(pRead);
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(at, pBack->navActor().position()) << "the new body starts where the entity stands";
        // The creature is removed before the next pass, which reads the same bytes and with them
        // the same world id.
        deleteWithProcess(pRead);
    }
}
