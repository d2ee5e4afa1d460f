// Fuzz harness of the logic part of a saved game, read as the saved-game reader reads it: from a
// file, the cast of characters first, then the logic part in the same item, into a fresh scenario
// on the demo planet's level. A part read whole is finished (finishLoad); then the battle ends
// and the next input finds a fresh scenario again.

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/tests/savedgame.hpp"

#include "game/data/physpersistence.hpp"
#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
using logictest::SavedGame;

struct World
{
    std::unique_ptr<W4dRoot> pRoot;
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    std::unique_ptr<VLLogCastOfCharacters> pCast;
    VLLogGameData gameData;
};

World& world()
{
    static World theWorld;
    return theWorld;
}

void freshScenario()
{
    World& w = world();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    w.pCast = std::make_unique<VLLogCastOfCharacters>();
    scenario.setCastOfCharacters(w.pCast.get());
    if (!scenario.finishLoading(w.gameData))
        std::abort();
}

void setUp()
{
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    VLLogPersistence::instance();
    for (const char* models : {"models/creatures.enf", "models/props.enf", "models/projectiles.enf"})
        W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / models).string()), true);
    World& w = world();
    w.pRoot = std::make_unique<W4dRoot>(1);
    w.pScene = std::make_unique<W4dScene>(w.pRoot.get());
    w.pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), w.pScene.get());
    if (!w.pLevel->hasTerrain())
        std::abort();
    VLPhysPersistence::instance().setLevel(w.pLevel.get());
    w.gameData.setPlanetPath(scntest::demoPlanet());
    w.gameData.setScenarioPath(SysPathName("data/scenarios/greenvale/sp_greenvale.scn"));
    w.gameData.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    w.gameData.setLevel(w.pLevel.get());
    w.gameData.setSceneRoot(w.pRoot.get());
    freshScenario();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        setUp();
        return true;
    }();
    (void)ready;
    {
        std::ofstream("saved.logic", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(size));
    }
    std::ifstream source("saved.logic", std::ios::binary);
    bool whole = false;
    {
        PerIstream in(source);
        SavedGame game{world().pCast.get()};
        in >> game;
        whole = !in.failed();
    }
    if (whole)
        VLLogPersistence::instance().finishLoad();
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    VLLogScenarioImpl::instance().teardown();
    freshScenario();
    return 0;
}
