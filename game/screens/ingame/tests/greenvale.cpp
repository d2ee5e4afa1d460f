/*
 * Builds a world without a battle screen and loads a single-player scenario into the logic
 * singletons. Models come first, then the root, the scene and the level on top of them, and last
 * the game data that points at the level and the root. The singletons keep plain pointers to
 * objects owned here, so the destructor takes the scenario down and clears those pointers before
 * it frees anything.
 */
#include "game/screens/ingame/tests/greenvale.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/handheldobjectdata.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/physpersistence.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ingametest
{
namespace
{
const char* const planet = "models\\planets\\greenvale\\greenvale.psf";
}

Greenvale::Greenvale()
{
    for (const char* models : {"models/creatures.enf", "models/props.enf", "models/projectiles.enf",
                               "models/effects.enf", "models/waypoints.enf"})
        W4dEntityRepository::instance().load(SysPathName(models), true);
    // The classes shown on another class's model take it, as the game's start does.
    VLPhysDataParser::instance().applyUseModels();
    // Each of the three is built on the one before it, which is why the destructor resets them in
    // the opposite order.
    pRoot_ = std::make_unique<W4dRoot>(1);
    pScene_ = std::make_unique<W4dScene>(pRoot_.get());
    pLevel_ = std::make_unique<LevelInGame>(pScene_.get(), makeTerrainFileSet(SysPathName(planet), "mesh_set_low", 0));
    EXPECT_TRUE(pLevel_->hasTerrain()) << "greenvale's level";
    VLPhysPersistence::instance().setLevel(pLevel_.get());
    pCast_ = std::make_unique<VLLogCastOfCharacters>();

    VLLogGameData data;
    data.setPlanetPath(SysPathName(planet));
    data.setScenarioPath(SysPathName("data/scenarios/greenvale/sp_greenvale.scn"));
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    data.setEntryPortalName("gate_south");
    data.setLevel(pLevel_.get());
    data.setSceneRoot(pRoot_.get());
    // Slot 0 is left out. Odd slots get law's wizard and even ones chaos's, so the hero in slot 1
    // has wizard_law and the raiders in slot 2 wizard_chaos.
    for (int slot = 1; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
        data.setLives(slot, 3);
    }
    VLLogScenario& scenario = VLLogScenario::instance();
    // The cast has to be in place before the load that follows.
    scenario.setCastOfCharacters(pCast_.get());
    loaded_ = scenario.load(data);
    EXPECT_TRUE(loaded_) << "the single-player scenario of greenvale";
}

Greenvale::~Greenvale()
{
    VLLogScenario& scenario = VLLogScenario::instance();
    // A test may have left the scenario frozen; the singleton outlives this object, so the state
    // is put back before the teardown.
    scenario.setFrozen(false);
    scenario.teardown();
    scenario.setRaceNames({});
    scenario.setCastOfCharacters(nullptr);
    VLPhysPersistence::instance().setLevel(nullptr);
    pCast_.reset();
    pLevel_.reset();
    pScene_.reset();
    pRoot_.reset();
}

VLLogActor& Greenvale::actor(int race, std::string_view className)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className)
            return *pActor;
    // The failure is recorded first and the throw then leaves the test, since a reference has to
    // name a real actor.
    ADD_FAILURE() << "no " << className << " of race " << race;
    throw std::runtime_error("no such actor");
}

VLLogHandHeldObject& Greenvale::lyingObject(std::string_view typeName)
{
    for (VLLogHandHeldObject* pObject : VLLogScenario::instance().worldObjectsStore().handHeldObjects())
        if (pObject->typeData().name().view() == typeName)
            return *pObject;
    ADD_FAILURE() << "no " << typeName << " lying in the world";
    throw std::runtime_error("no such object");
}
} // namespace ingametest
