// The gooey blob on the demo level: the mass's growth and its blobs' lives, the race limits, the
// creatures caught and hurt, a blob whose actor goes, the module, the saved mass, and the idle
// mass of a computer that joined a session which a child of this program (GooeyBlobSessionHostChild.Run)
// hosts on 127.0.0.1.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/gooeyblob.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/data/physpersistence.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/process.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using acttest::load;
using acttest::saved;

// The demo's blob with buds at every pass and lifetimes of exactly 8 s.
const char* const steadyBlob = R"(
spell
{
Name steady_blob
SpellClass gooey_blob
Alignment chaos
Aggressive? yes
Cost 25
TargetedAt location
CreatedObjectDuration 12
ExtraSpellData
{
int maxblobs 6
double fixedbloblifetime 8
double randombloblifetime 0
double fixedprespawndelay 0
double randomprespawndelay 0
double blobseparationdistance 1.2
double blobstairheight 1
double damagepersecond 2
double stickyrange 1.5
}
}
)";

// Level, open ground on the low tile, south-west of the pond.
constexpr float flatX = 3.0f;
constexpr float flatY = 3.0f;

class GooeyBlobTest : public spelltest::SpellWorldTest
{
protected:
    void SetUp() override
    {
        SpellWorldTest::SetUp();
        std::ofstream("data/spells.dat", std::ios::app) << steadyBlob;
        reloadSpells();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
        vlLogRegisterPersistentClasses();
        // Every creature fails its throw unless a test says otherwise.
        VLPhysSavingThrowTable::instance().set("steady_blob", 0);
        VLPhysSavingThrowTable::instance().set("gooey_blob", 0);
        pSteady_ = VLPhysSpellDataStore::instance().spellData("steady_blob");
        ASSERT_NE(pSteady_, nullptr);
        at(10.0);
    }

    VLLogGooeyBlobMassI* massAt(float x, float y, std::int32_t race = 1)
    {
        return VLLogGooeyBlobMassI::create(MexPoint3d(x, y, groundAt(x, y)), *pSteady_, race);
    }
    static std::int32_t raceBlobs(std::int32_t race)
    {
        return static_cast<std::int32_t>(VLLogScenarioImpl::instance().race(race).gooeyBlobs().size());
    }
    // A frame at t: the actors that died go first, as the simulation does.
    static void updateAt(VLLogGooeyBlobMassI& mass, double t)
    {
        at(t);
        SimManager::instance().deleteDeadActors();
        EXPECT_DOUBLE_EQ(mass.update(0.0, 0), 1.0);
    }
    // The demo's "gooey_blob" with another "maxblobsperrace".
    void setRaceLimit(int limit)
    {
        std::ifstream in("data/spells.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string key = "int maxblobsperrace ";
        const std::size_t at = text.find(key) + key.size();
        text.replace(at, text.find('\n', at) - at, std::to_string(limit));
        std::ofstream("data/spells.dat", std::ios::trunc) << text;
        reloadSpells();
        pSteady_ = VLPhysSpellDataStore::instance().spellData("steady_blob");
    }
    static VLLogImmobileActor* looseBlob(float x, float y)
    {
        VLLogImmobileActor* pBlob = nullptr;
        EXPECT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_1), "gooey_blob",
                                                         MexTransform3d(MexPoint3d(x, y, 0.0f)), 12,
                                                         VLLogActor::ARTIFACT, &pBlob));
        return pBlob;
    }

    const VLPhysSpellData* pSteady_ = nullptr;
};

TEST_F(GooeyBlobTest, TheMassGrowsToItsTargetBudsUntilItsEndAndDiesWithItsLastBlob)
{
    VLLogGooeyBlobMassI* pMass = massAt(10.0f, 10.0f);
    EXPECT_DOUBLE_EQ(pMass->halfTime(), 16.0);
    EXPECT_DOUBLE_EQ(pMass->endTime(), 22.0);
    ASSERT_TRUE(pMass->isActive());
    EXPECT_EQ(pMass->liveCount(), 1) << "the first blob at once";
    EXPECT_EQ(raceBlobs(1), 1);
    EXPECT_EQ(VLLogScenario::instance().race(RACE_1).gooeyBlobCount(), 1) << "one mass";
    ASSERT_NE(pMass->slots()[0]->actor(), nullptr);

    // The target rises by one a second to 6 at the half time: trunc(3 / 6 x 6) = 3 after 3 s.
    for (int second = 1; second <= 8; ++second)
    {
        updateAt(*pMass, 10.0 + second);
        EXPECT_EQ(pMass->liveCount(), std::min(second, 6)) << second;
    }
    EXPECT_EQ(raceBlobs(1), 6);
    for (const VLLogGooeyBlobI* pBlob : pMass->slots())
    {
        ASSERT_NE(pBlob, nullptr);
        EXPECT_LE(pBlob->position().euclideanDistance(pMass->centre()), pMass->radius() + 1e-4f);
    }
    EXPECT_GT(pMass->radius(), 1.0f);

    // The first blob expires at 18: it survives the update at 18 and goes at 19, and a bud takes
    // its place while the end time has not come.
    const VLLogGooeyBlobI* pFirst = pMass->slots()[0];
    EXPECT_DOUBLE_EQ(pFirst->expiryTime(), 18.0);
    updateAt(*pMass, 18.0);
    EXPECT_EQ(pMass->slots()[0], pFirst);
    updateAt(*pMass, 19.0);
    EXPECT_EQ(pMass->liveCount(), 5);
    updateAt(*pMass, 20.0);
    EXPECT_EQ(pMass->liveCount(), 6) << "budded again";

    // No bud from the end time on; dead at the first update without a blob.
    double t = 22.0;
    for (; pMass->liveCount() > 0 && t < 40.0; t += 1.0)
        updateAt(*pMass, t);
    EXPECT_FALSE(pMass->isDead());
    EXPECT_LE(t, 30.0) << "the last bud came before 22";
    updateAt(*pMass, t);
    EXPECT_TRUE(pMass->isDead());
    EXPECT_EQ(raceBlobs(1), 0) << "every blob's actor killed";
    delete pMass;
    EXPECT_EQ(VLLogScenario::instance().race(RACE_1).gooeyBlobCount(), 0);
    EXPECT_EQ(VLLogGooeyBlobMassI::blobTotal(), 0);
}

// A blob at (15, 8) on the demo's slopes (the low row rising 0 to 3 along x, the high row falling)
// whose buds lie 7 away and may not step up or down at all: the six directions round the clock
// (the seventh is the first again) all climb or fall, so the bud goes north (the eighth
// direction), or south (the ninth) when a tower stands north. With towers north and south too,
// no bud is made and the blob keeps its bud time for the next pass.
TEST_F(GooeyBlobTest, ABudTriesNineDirectionsWithinTheStairHeightAndKeepsItsTimeWhenAllFail)
{
    std::ofstream("data/spells.dat", std::ios::app) << R"(
spell
{
Name stair_blob
SpellClass gooey_blob
Alignment chaos
Aggressive? yes
Cost 25
TargetedAt location
CreatedObjectDuration 40
ExtraSpellData
{
int maxblobs 20
double fixedbloblifetime 60
double randombloblifetime 0
double fixedprespawndelay 5
double randomprespawndelay 0
double blobseparationdistance 7
double blobstairheight 0
double damagepersecond 2
double stickyrange 1.5
}
}
)";
    reloadSpells();
    const VLPhysSpellData* pStair = VLPhysSpellDataStore::instance().spellData("stair_blob");
    ASSERT_NE(pStair, nullptr);
    for (const auto& [x, y] : {std::pair{15.0f, 8.0f}, std::pair{15.0f, 15.0f}, std::pair{15.0f, 1.0f}})
        ASSERT_NEAR(groundAt(x, y), 1.5f, 0.1f) << "the slopes cross at x = 15";
    const auto tower = [](float x, float y) {
        VLLogImmobileActor* pTower = nullptr;
        EXPECT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_2), "tower",
                                                         MexTransform3d(MexPoint3d(x, y, groundAt(x, y))), 50,
                                                         VLLogActor::ARTIFACT, &pTower));
    };

    const struct
    {
        const char* what;
        std::vector<std::pair<float, float>> towers;
        bool buds;
        float budY;
    } cases[] = {{"north", {}, true, 15.0f}, {"south", {{15.0f, 15.0f}}, true, 1.0f},
                 {"nowhere", {{15.0f, 1.0f}}, false, 0.0f}};
    double now = 10.0;
    for (const auto& c : cases)
    {
        for (const auto& [x, y] : c.towers)
            tower(x, y);
        at(now);
        VLLogGooeyBlobMassI* pMass = VLLogGooeyBlobMassI::create(MexPoint3d(15.0f, 8.0f, groundAt(15.0f, 8.0f)),
                                                                 *pStair, 1);
        ASSERT_EQ(pMass->liveCount(), 1) << c.what;
        const VLLogGooeyBlobI& parent = *pMass->slots()[0];
        EXPECT_DOUBLE_EQ(parent.budTime(), now + 5.0) << c.what;
        for (const double pass : {5.5, 6.5})
        {
            updateAt(*pMass, now + pass);
            ASSERT_EQ(pMass->liveCount(), c.buds ? 2 : 1) << c.what << " " << pass << " s after the cast";
            if (!c.buds)
            {
                EXPECT_DOUBLE_EQ(parent.budTime(), now + 5.0) << "kept after nine failures";
                continue;
            }
            EXPECT_DOUBLE_EQ(parent.budTime(), now + 10.5) << c.what << ": reset by the bud";
            const VLLogGooeyBlobI* pBud = pMass->slots()[1];
            ASSERT_NE(pBud, nullptr) << c.what;
            EXPECT_NEAR(pBud->position().x(), 15.0f, 0.5f) << c.what;
            EXPECT_NEAR(pBud->position().y(), c.budY, 0.5f) << c.what;
        }
        delete pMass;
        SimManager::instance().deleteDeadActors();
        now += 10.0;
    }
}

TEST_F(GooeyBlobTest, TheRaceLimitStopsCastsAtOneFewerWhileAPassMayReachIt)
{
    setRaceLimit(250);
    EXPECT_EQ(maxBlobsPerRace(), 200);
    setRaceLimit(5);
    ASSERT_EQ(maxBlobsPerRace(), 5);
    const std::unique_ptr<VLLogSpell> pCast = spell("gooey_blob");
    const MexPoint3d open(20.0f, 20.0f, groundAt(20.0f, 20.0f));
    looseBlob(30.0f, 30.0f);
    looseBlob(31.0f, 30.0f);
    looseBlob(32.0f, 30.0f);
    EXPECT_TRUE(pCast->impl().module()->canTargetLocation(open)) << "3 blobs";
    looseBlob(33.0f, 30.0f);
    EXPECT_FALSE(pCast->impl().module()->canTargetLocation(open)) << "4 blobs";
    VLLogGooeyBlobMassI* pNone = massAt(10.0f, 10.0f);
    EXPECT_EQ(pNone->liveCount(), 0) << "no first blob at 4 either";
    delete pNone;

    // 2 loose blobs and a mass of 2 start the pass at 4 - 1: it makes 2, up to the limit.
    delete VLLogScenario::instance().race(RACE_1).gooeyBlobs().back();
    delete VLLogScenario::instance().race(RACE_1).gooeyBlobs().back();
    ASSERT_EQ(raceBlobs(1), 2);
    VLLogGooeyBlobMassI* pMass = massAt(10.0f, 10.0f);
    updateAt(*pMass, 12.0);
    ASSERT_EQ(pMass->liveCount(), 2);
    ASSERT_EQ(raceBlobs(1), 4);
    delete VLLogScenario::instance().race(RACE_1).gooeyBlobs().front();
    ASSERT_EQ(raceBlobs(1), 3);
    updateAt(*pMass, 14.0);
    EXPECT_EQ(pMass->liveCount(), 4);
    EXPECT_EQ(raceBlobs(1), 5);
    updateAt(*pMass, 15.0);
    EXPECT_EQ(pMass->liveCount(), 4) << "the pass stops at the limit less one";
    delete pMass;
}

TEST_F(GooeyBlobTest, ACreatureStandingNearABlobInsideTheRadiusIsStuckHurtAndReleasedWhenItsBlobGoes)
{
    // Before the first bud the catch circle is the first blob's distance from the centre, 0: a
    // goblin on that blob is inside it, one 1.2 away is within reach of the blob but outside it.
    VLLogMobileActor* pStuck = makeMobile("goblin", flatX, flatY, RACE_2);
    VLLogMobileActor* pOutside = makeMobile("goblin", flatX - 1.2f, flatY, RACE_2);
    ASSERT_TRUE(pStuck && pOutside);
    VLLogGooeyBlobMassI* pMass = massAt(flatX, flatY);
    ASSERT_EQ(pMass->liveCount(), 1);
    ASSERT_LT(pMass->radius(), 1e-3f);
    const std::int32_t full = pStuck->hitPoints();

    updateAt(*pMass, 10.5);
    EXPECT_EQ(pMass->liveCount(), 1) << "no bud before 11";
    EXPECT_EQ(pStuck->activity(), VLLogActivityCode::SWALLOWED);
    EXPECT_EQ(pOutside->activity(), VLLogActivityCode::NONE) << "outside the mass's radius";
    EXPECT_EQ(pStuck->hitPoints(), full - 2) << "hurt in the catching update";
    const VLLogGooeyBlobI* pHolder = pMass->slots()[0];
    ASSERT_EQ(pHolder->stuck().size(), 1u);
    EXPECT_EQ(pHolder->stuck().front(), pStuck);

    // Hurt at each update until its blob expires at 18 (surviving the update at 18), then free.
    EXPECT_DOUBLE_EQ(pHolder->expiryTime(), 18.0);
    for (int second = 11; second <= 18; ++second)
        updateAt(*pMass, second);
    EXPECT_EQ(pStuck->hitPoints(), full - 2 * 9);
    EXPECT_EQ(pStuck->activity(), VLLogActivityCode::SWALLOWED);
    VLPhysSavingThrowTable::instance().set("steady_blob", 100);
    updateAt(*pMass, 19.0);
    EXPECT_EQ(pStuck->activity(), VLLogActivityCode::NONE) << "released with its blob";
    EXPECT_EQ(pStuck->hitPoints(), full - 2 * 9);
    delete pMass;
}

TEST_F(GooeyBlobTest, AMovingCreatureIsNeverCaughtAndIsOnceItStands)
{
    VLLogMobileActor* pWalker = makeMobile("goblin", flatX, flatY, RACE_2);
    ASSERT_NE(pWalker, nullptr);
    VLLogGooeyBlobMassI* pMass = massAt(flatX, flatY);
    // Its body keeps a destination; the navigation is not stepped, so it stays on the blob.
    NavMobileActor& body = pWalker->navActor();
    body.setDestination(
        NavMobileActor::Destination(new NavExplicitDestination(&body, MexPoint3d(8.0f, 2.0f, 0.0f), 0)));
    ASSERT_TRUE(pWalker->isMoving());
    const std::int32_t full = pWalker->hitPoints();
    for (const double t : {10.25, 10.5, 10.75})
    {
        updateAt(*pMass, t);
        EXPECT_EQ(pWalker->activity(), VLLogActivityCode::NONE) << t;
    }
    EXPECT_EQ(pWalker->hitPoints(), full);
    body.cancelDestination();
    updateAt(*pMass, 11.0);
    EXPECT_EQ(pWalker->activity(), VLLogActivityCode::SWALLOWED) << "standing on the blob";
    delete pMass;
}

TEST_F(GooeyBlobTest, ABlobWhoseActorGoesIsDestroyedByItsMassAfterTheNotification)
{
    VLLogGooeyBlobMassI* pMass = massAt(10.0f, 10.0f);
    updateAt(*pMass, 12.0);
    ASSERT_EQ(pMass->liveCount(), 2);
    VLLogGooeyBlobI* pBlob = pMass->slots()[1];
    delete pBlob->actor();
    EXPECT_TRUE(pBlob->isGone());
    EXPECT_EQ(pMass->slots()[1], pBlob) << "kept until the mass's update";
    at(12.5);
    pMass->update(0.0, 0);
    EXPECT_EQ(pMass->liveCount(), 2) << "destroyed, then replaced by a bud";
    EXPECT_EQ(VLLogGooeyBlobMassI::blobTotal(), 2);
    delete pMass;
}

// The blobs of every race go at once, a mass's and loose ones alike; the mass lets go of its
// blobs at its next update and dies without one.
TEST_F(GooeyBlobTest, DestroyingTheGooeyBlobsDeletesThoseOfEveryRaceAndTheirMassDiesAfter)
{
    VLLogGooeyBlobMassI* pMass = massAt(10.0f, 10.0f);
    updateAt(*pMass, 12.0);
    ASSERT_EQ(pMass->liveCount(), 2);
    looseBlob(30.0f, 30.0f);
    VLLogImmobileActor* pOther = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_2), "gooey_blob",
                                                     MexTransform3d(MexPoint3d(32.0f, 30.0f, 0.0f)), 12,
                                                     VLLogActor::ARTIFACT, &pOther));
    ASSERT_EQ(raceBlobs(1), 3);
    ASSERT_EQ(raceBlobs(2), 1);

    VLLogScenario::instance().destroyGooeyBlobs();
    EXPECT_EQ(raceBlobs(1), 0);
    EXPECT_EQ(raceBlobs(2), 0);
    for (const VLLogGooeyBlobI* pBlob : pMass->slots())
        EXPECT_TRUE(!pBlob || pBlob->isGone());
    at(22.5);
    SimManager::instance().deleteDeadActors();
    pMass->update(0.0, 0);
    EXPECT_EQ(pMass->liveCount(), 0);
    EXPECT_TRUE(pMass->isDead()) << "no bud after its end time, no blob left";
    delete pMass;
    EXPECT_EQ(VLLogGooeyBlobMassI::blobTotal(), 0);
}

TEST_F(GooeyBlobTest, TheModuleLeavesAMassOfTheSpellsRaceForACasterlessSpell)
{
    const std::size_t before = VLLogScenario::instance().raceProcess(RACE_2).actorCount();
    spell("gooey_blob", RACE_2)->impl().module()->affectLocation(MexPoint3d(10.0f, 10.0f, groundAt(10.0f, 10.0f)));
    EXPECT_EQ(raceBlobs(2), 1);
    EXPECT_GT(VLLogScenario::instance().raceProcess(RACE_2).actorCount(), before);
    EXPECT_EQ(VLLogScenario::instance().race(RACE_2).gooeyBlobCount(), 1);
}

TEST_F(GooeyBlobTest, ASavedMassReadsBackWithItsBlobsAndBudsOn)
{
    VLLogGooeyBlobMassI* pMass = massAt(10.0f, 10.0f);
    for (int second = 1; second <= 3; ++second)
        updateAt(*pMass, 10.0 + second);
    ASSERT_EQ(pMass->liveCount(), 3);
    const std::string bytes = saved(static_cast<const SimActor*>(pMass));
    const float radius = pMass->radius();
    const double expiry = pMass->slots()[2]->expiryTime();
    // The blob actors go with the mass and their deaths are done before the read.
    delete pMass;
    SimManager::instance().deleteDeadActors();
    ASSERT_EQ(raceBlobs(1), 0);
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    SimActor* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogGooeyBlobMassI*>(pRead);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->liveCount(), 3);
    EXPECT_FLOAT_EQ(pBack->radius(), radius);
    EXPECT_DOUBLE_EQ(pBack->slots()[2]->expiryTime(), expiry);
    EXPECT_EQ(VLLogGooeyBlobMassI::blobTotal(), 3);
    EXPECT_EQ(&pBack->spell(), VLPhysSpellDataStore::instance().spellData("gooey_blob")) << "read as the demo's";

    updateAt(*pBack, 14.0);
    EXPECT_EQ(pBack->liveCount(), 4) << "budding on to trunc(4 / 6 x 6)";
    delete pBack;
    SimManager::instance().deleteDeadActors();

    // Six saved slots where the data now allow two.
    std::ifstream in("data/spells.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    text.replace(text.find("int maxblobs 6"), 14, "int maxblobs 2");
    std::ofstream("data/spells.dat", std::ios::trunc) << text;
    reloadSpells();
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    SimActor* pRefused = nullptr;
    EXPECT_NE(load(bytes, pRefused).find("more slots"), std::string::npos);
}
} // namespace

namespace
{
TEST_F(GooeyBlobTest, AMassServesItsRacesWizardAndDiesWhenTheWizardGoes)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 4.0f, 4.0f, RACE_1);
    ASSERT_NE(pWizard, nullptr);
    VLLogScenarioImpl::instance().raceController(1).setWizard(pWizard);
    VLLogGooeyBlobMassI* pMass = massAt(10.0f, 10.0f);
    EXPECT_TRUE(pMass->observesWizard());
    ASSERT_NE(pMass->slots()[0]->actor(), nullptr);
    EXPECT_EQ(pMass->slots()[0]->actor()->masterWizard(), pWizard) << "the blob's actor serves the wizard";
    EXPECT_FALSE(pMass->isDead());
    delete pWizard;
    EXPECT_TRUE(pMass->isDead());
    EXPECT_FALSE(pMass->observesWizard());
    delete pMass;
    EXPECT_EQ(VLLogScenario::instance().race(RACE_1).gooeyBlobCount(), 0);
}
} // namespace

namespace
{
TEST(GooeyBlobSessionHostChild, Run)
{
    if (!std::getenv("VL2_GOOEY_BLOB_ROLE"))
        GTEST_SKIP() << "runs as a child of the gooey blob session test";
    ASSERT_TRUE(logictest::openConnection());
    ASSERT_TRUE(logictest::hostSession());
    testsupport::signalMeeting("blob hosting");
    logictest::pumpUntil([] { return testsupport::hasMeeting("blob end"); }, 30s);
    NetNetwork::instance().closeSession();
}

TEST_F(GooeyBlobTest, OnAComputerThatIsNotTheHostAMassStaysIdleAndDiesAtItsEndTime)
{
    auto host = nettest::startChild("GooeyBlobSessionHostChild.Run", {"VL2_GOOEY_BLOB_ROLE=host"});
    ASSERT_TRUE(testsupport::waitForMeeting("blob hosting", 120s));
    ASSERT_TRUE(logictest::openConnection());
    const bool joined = logictest::joinFirstSession();
    NetNetwork& net = NetNetwork::instance();
    if (joined && !net.isHost())
    {
        SimProcess& process = VLLogScenario::instance().raceProcess(RACE_1);
        const std::size_t before = process.actorCount();
        VLLogGooeyBlobMassI* pMass = massAt(10.0f, 10.0f);
        EXPECT_FALSE(pMass->isActive());
        EXPECT_EQ(pMass->liveCount(), 0);
        EXPECT_EQ(raceBlobs(1), 0);
        EXPECT_EQ(VLLogScenario::instance().race(RACE_1).gooeyBlobCount(), 0) << "counted by the host only";
        EXPECT_EQ(process.actorCount(), before + 1);
        // It wakes at once, then once a duration: gone at its end time, 22.
        for (const double t : {10.0, 21.5, 22.0})
        {
            at(t);
            process.update(1.0);
            EXPECT_EQ(process.actorCount(), t < 22.0 ? before + 1 : before) << t;
        }
        EXPECT_EQ(VLLogGooeyBlobMassI::blobTotal(), 0);
    }
    testsupport::signalMeeting("blob end");
    const std::string out = nettest::wait(host);
    net.closeSession();
    ASSERT_TRUE(joined) << out;
    EXPECT_FALSE(net.isHost());
}
} // namespace
