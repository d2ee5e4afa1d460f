#pragma once
// The benchmarks' field of goblins: the demo data in the working folder (with extra spells appended
// to its "data/spells.dat" when given), the demo level with its navigation space, the nine races
// (1 to 8 of type AI), and 500 goblins of races 1 to 8 spread at random over the level, each a
// registered logic actor with its navigation body.
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/mobileactor.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace benchfield
{
struct GoblinField
{
    static constexpr int ACTORS = 500;

    // Or that many goblins over the square from..to in x and y.
    explicit GoblinField(const char* extraSpells = nullptr, int count = ACTORS, float from = 1.0f, float to = 19.0f)
    {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        if (extraSpells)
            std::ofstream("data/spells.dat", std::ios::app) << extraSpells;
        SysMetaFile::setUseMetaFile(false);
        pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene);
        if (!pLevel->hasTerrain())
            std::abort();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        for (std::int32_t race = 1; race <= 8; ++race)
            scenario.race(race).setType(VLLogRaceType::AI);
        scenario.gameData().setPlanetPath(scntest::demoPlanet());
        scenario.gameData().setLevel(pLevel.get());
        if (!scenario.setUpNavigation())
            std::abort();

        std::mt19937 random(17);
        std::uniform_real_distribution<float> along(from, to);
        for (int i = 0; i != count; ++i)
        {
            const std::int32_t race = 1 + i % 8;
            const MexPoint3d at(along(random), along(random), 0.0f);
            auto* pEntity = new W4dEntity(&domain, MexTransform3d(at));
            pEntity->name("goblin");
            auto* pActor = new scntest::TestActor(&scenario.raceProcess(race),
                                                  new VLPhysMobileActor(pEntity, static_cast<VLPhysRace>(race)),
                                                  MexTransform3d(at), VLLogActor::CREATURE);
            scenario.addActor(pActor);
            bodies.push_back(std::make_unique<NavMobileActor>(pEntity, scenario.navigation(), false, race));
            positions.push_back(at);
            races.push_back(race);
            actors.push_back(pActor);
        }
    }

    W4dRoot root{1};
    W4dScene scene{&root};
    W4dEntity domain{nullptr, MexTransform3d()};
    std::unique_ptr<LevelInGame> pLevel;
    std::vector<std::unique_ptr<NavMobileActor>> bodies;
    std::vector<MexPoint3d> positions;
    std::vector<std::int32_t> races;
    std::vector<VLLogActor*> actors;
};
} // namespace benchfield
