/*
 * Builds a world in which mobile actors can move: a device, the level's terrain and the navigation
 * space on top of it, set up in that order. The functions that make actors hand the class, the
 * race's process and a place to the actor maker, and return what it stores, or null if it stores
 * nothing. Characters made for wizards belong to the fixture and are freed last.
 */
#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "persistence/persistence.hpp"
#include "render/device.hpp"
#include "system/pathname.hpp"

namespace acttest
{
// Both are defined here because the header only declares the device and character classes, and the
// unique_ptr members need them complete.
MobileWorldTest::MobileWorldTest() = default;
MobileWorldTest::~MobileWorldTest() = default;

void MobileWorldTest::SetUp()
{
    ActorWorldTest::SetUp();
    // The device has to exist before loadLevel, which reads the tiles' meshes onto it.
    pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
    loadLevel();
    Persistence::instance().registerClass<VLLogMobileActor>();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.gameData().setPlanetPath(SysPathName("models\\planets\\greenvale\\greenvale.psf"));
    scenario.gameData().setLevel(pLevel_.get());
    ASSERT_TRUE(scenario.setUpNavigation());
}

void MobileWorldTest::TearDown()
{
    // The base is torn down first, while the device and the characters its actors may use still
    // exist.
    ActorWorldTest::TearDown();
    VLLogScenarioImpl::instance().gameData().setLevel(nullptr);
    pDevice_.reset();
    characters_.clear();
}

VLLogMobileActor* MobileWorldTest::makeMobile(const std::string& className, float x, float y, VLPhysRace race)
{
    const VLPhysObjectData* pData = VLPhysDataParser::instance().objectData(className);
    EXPECT_NE(pData, nullptr) << className;
    // An unknown class fails the test but does not stop it, so a creature with 1 hit point is
    // asked for instead of following a null pointer.
    const auto type = static_cast<VLLogActor::ActorType>(pData ? pData->actorType() : CREATURE);
    const VLPhysStatisticsSource* pStatistics = VLLogScenarioImpl::instance().statisticsSource(static_cast<std::int32_t>(race), string(className));
    VLLogMobileActor* pActor = nullptr;
    EXPECT_TRUE(VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(race), className,
                                                   MexTransform3d(MexPoint3d(x, y, 0.0f)),
                                                   pStatistics ? pStatistics->hitPoints() : 1, type, &pActor));
    return pActor;
}

VLLogCharacterData* MobileWorldTest::character(const std::string& className)
{
    // The labels run w0, w1 and so on, so they differ within a test. Growth of the vector moves
    // only the owning pointers, so the addresses handed out stay valid.
    characters_.push_back(
        std::make_unique<VLLogCharacterData>(VLLogCharacterLabel(string("w") + std::to_string(characters_.size()).c_str(),
                                                                 string(className)),
                                             "start"));
    return characters_.back().get();
}

VLLogWizard* MobileWorldTest::makeWizard(const std::string& className, float x, float y, VLPhysRace race)
{
    VLLogWizard* pWizard = nullptr;
    EXPECT_TRUE(VLLogActorMaker::createWizard(&VLLogScenario::instance().raceProcess(race), className,
                                              MexTransform3d(MexPoint3d(x, y, 0.0f)), character(className),
                                              &pWizard));
    return pWizard;
}

float MobileWorldTest::groundAt(float x, float y)
{
    return VLLogScenario::instance().navigation().terrain().height(x, y);
}
} // namespace acttest
