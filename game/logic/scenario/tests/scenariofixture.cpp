/*
 * Builds a small world for a test and takes it down again. Set-up goes from data and classes to
 * device, root, scene and level, the scene resting on the root and the level on the scene. Loading
 * lends the level, root and cast to the scenario singleton by raw pointer. The singleton outlives
 * the test, so teardown ends its battle and empties its race list before the lent objects go.
 */
#include "game/logic/scenario/tests/scenariofixture.hpp"

#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include "game/data/dataparser.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <fstream>

namespace scntest
{
ScenarioTest::ScenarioTest() = default;
ScenarioTest::~ScenarioTest() = default;

void ScenarioTest::SetUp()
{
    useDemoData();
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    for (const char* models : {"models/creatures.enf", "models/props.enf"})
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / models).string()), true);
    // The classes shown on another class's model (the wolf on the goblin's) take it.
    VLPhysDataParser::instance().applyUseModels();
    pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
    pRoot_ = std::make_unique<W4dRoot>(1);
    pScene_ = std::make_unique<W4dScene>(pRoot_.get());
    pLevel_ = loadDemoLevel(testsupport::demoDir(), pScene_.get());
    // A fatal failure here makes googletest skip the test body but still run TearDown(), where
    // pCast_ is then null; reset() accepts that.
    ASSERT_TRUE(pLevel_->hasTerrain());
    pCast_ = std::make_unique<VLLogCastOfCharacters>();
}

// After the battle ends, the objects go in the reverse of their creation, so the level goes before
// the scene it was loaded into.
void ScenarioTest::TearDown()
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.teardown();
    scenario.setRaceNames({});
    pCast_.reset();
    pLevel_.reset();
    pScene_.reset();
    pRoot_.reset();
    pDevice_.reset();
}

VLLogGameData ScenarioTest::gameData(const std::string& path, VLLogGameType type) const
{
    VLLogGameData data;
    data.setPlanetPath(demoPlanet());
    data.setScenarioPath(SysPathName(path));
    data.setGameType(type);
    data.setEntryPortalName("gate_south");
    data.setLevel(pLevel_.get());
    data.setSceneRoot(pRoot_.get());
    // Slot 0 is left alone. Odd slots get wizard_law and even ones wizard_chaos, which is where
    // the skirmish test's wizards for races 1 and 2 come from.
    for (int slot = 1; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
        data.setLives(slot, 3);
    }
    return data;
}

bool ScenarioTest::loadText(const std::string& text, VLLogGameType type)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load opens the file.
    std::ofstream("scenario.scn", std::ios::trunc) << text;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.setCastOfCharacters(pCast_.get());
    return scenario.load(gameData("scenario.scn", type));
}

void ScenarioTest::handInRaces(const std::vector<std::pair<VLLogRaceType, std::string>>& races)
{
    ctl_pvector<VLLogRaceData> records;
    std::uint32_t number = 0;
    for (const auto& [type, name] : races)
        records.push_back(new VLLogRaceData(type, ++number, string(name)));
    VLLogScenarioImpl::instance().setRaceNames(records);
}
} // namespace scntest
