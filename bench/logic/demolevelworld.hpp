#pragma once
// The benchmarks' demo level world: the demo data in the working folder, the persistent classes
// registered, the demo entity files loaded with the classes' model aliases, the demo level in a scene with its navigation space,
// the races 1 to N of type PC (race 1 local), and both clocks at 10 s. A bench's world derives
// from it and adds its actors.
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace benchworld
{
struct DemoLevelWorld
{
    // The entity files under demo/ are loaded in their order; races 1 to pcRaces are of type PC;
    // enemies makes races 1 and 2 enemies of each other; prepareData runs on the working folder's
    // data copy before anything reads it.
    explicit DemoLevelWorld(const std::vector<const char*>& entityFiles = {"models/creatures.enf"}, int pcRaces = 2,
                            bool enemies = true, const std::function<void()>& prepareData = {})
    {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        if (prepareData)
            prepareData();
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        VLPhysPersistence::instance();
        for (const char* file : entityFiles)
            W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / file).string()), true);
        // Classes that show on another's model (the wolf on the goblin's).
        VLPhysDataParser::instance().applyUseModels();
        pScene = std::make_unique<W4dScene>(&root);
        pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), pScene.get());
        if (!pLevel->hasTerrain())
            std::abort();

        SimManager& manager = SimManager::instance();
        manager.simTime().time(10.0);
        W4dManager::instance().setTime(10.0);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        for (int r = 1; r <= pcRaces; ++r)
            scenario.race(r).setType(VLLogRaceType::PC);
        scenario.setLocalRace(1);
        if (enemies)
            scenario.setMutualDisposition(1, 2, Disposition::ENEMY);
        scenario.gameData().setPlanetPath(scntest::demoPlanet());
        scenario.gameData().setLevel(pLevel.get());
        if (!scenario.setUpNavigation())
            std::abort();
        manager.clearEvents();
    }

    // A creature of the class at (x, y) on the ground, made by the actor maker.
    static VLLogMobileActor* mobile(const char* className, VLPhysRace race, float x, float y)
    {
        VLLogMobileActor* pActor = nullptr;
        if (!VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(race), className,
                                                MexTransform3d(MexPoint3d(x, y, 0.0f)), 30, VLLogActor::CREATURE,
                                                &pActor))
            std::abort();
        return pActor;
    }

    W4dRoot root{1};
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
};
} // namespace benchworld
