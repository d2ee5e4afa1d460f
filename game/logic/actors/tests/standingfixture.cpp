/*
 * Builds a demo world with two additional immobile classes and places actors in it. The data file
 * is extended and parsed again before the props, the level and the navigation space are set up.
 * The makers rely on that state: makeImmobile takes its height from the navigation terrain and its
 * entity from a loaded prototype, so both need a finished SetUp.
 */
#include "game/logic/actors/tests/standingfixture.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/orders/spellcastbehaviour.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/immobileactor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <fstream>
#include <iterator>

namespace acttest
{
void StandingWorldTest::SetUp()
{
    ActorWorldTest::SetUp();
    // Registered before loadLevel, so that the classes are known to the persistence by the time
    // the level is read.
    Persistence::instance().registerClass<VLLogImmobileActor>();
    Persistence::instance().registerClass<VLLogCorpse>();
    // The demo shrine's behaviour.
    Persistence::instance().registerClass<VLLogISpellCastBehaviour>();
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The two class names go into the list directly after shrine_used, while their definitions are
    // appended at the end of the text.
    const std::string list = "    immobile shrine_used\n";
    text.insert(text.find(list) + list.size(), "    immobile chapel\n    immobile cairn\n");
    text += "\nclass chapel\n{\n    alignment neutral\n    hitpoints 40\n    usable\n    clearance 0.8\n"
            "    variable_root_name chapel\n}\n"
            "\nclass cairn\n{\n    alignment neutral\n    hitpoints 40\n    usable\n    clearance 0.8\n"
            "    no_auto_variable_creation\n}\n";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the parser reads it again.
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    VLPhysDataParser::instance().reload();

    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
    loadLevel();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // The planet path and the level are handed over first, as setUpNavigation runs on the
    // scenario's game data.
    scenario.gameData().setPlanetPath(scntest::demoPlanet());
    scenario.gameData().setLevel(pLevel_.get());
    ASSERT_TRUE(scenario.setUpNavigation());
}

// The prototype stays untouched: the caller gets a new entity copied from it, in the fixture's
// domain. An unknown model fails the expectation here.
W4dEntity* StandingWorldTest::entityAt(const std::string& model, const MexPoint3d& point)
{
    CtlCountedPtr<W4dEntity> prototype;
    W4dEntityRepository::instance().prototypeEntity(&prototype, string(model.c_str()));
    EXPECT_TRUE(prototype.isSet()) << model;
    return new W4dEntity(*prototype, pDomain_.get(), MexTransform3d(point));
}

VLLogImmobileActor* StandingWorldTest::makeImmobile(const std::string& className, VLPhysRace race, float x, float y,
                                                    const std::string& model)
{
    W4dEntity* pEntity = entityAt(model.empty() ? className : model, MexPoint3d(x, y, groundAt(x, y)));
    // The entity takes the class name even when another model supplies its shape, which lets a
    // class such as cairn borrow a model.
    pEntity->name(className);
    auto* pPhysical = new VLPhysImmobileActor(pEntity, race);
    auto* pActor = new VLLogImmobileActor(&VLLogScenario::instance().raceProcess(race), pPhysical,
                                          pEntity->globalTransform(), VLLogActor::ARTIFACT);
    VLLogScenario::instance().addActor(pActor);
    return pActor;
}

float StandingWorldTest::groundAt(float x, float y)
{
    return VLLogScenario::instance().navigation().terrain().height(x, y);
}
} // namespace acttest
