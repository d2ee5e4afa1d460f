/*
 * Sets up a complete battle for a test and takes it down again. The constructor writes a copy of
 * the scenario with the extra lines, brings up the world, fills in the game data and loads the
 * copy, in that order. The scenario, the network and the archive switch are shared by the whole
 * process, so the destructor puts the frozen state, the cast and the switch back.
 */
#include "game/screens/ingame/tests/battle.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ingametest
{
namespace
{
const char* const original = "models/planets/greenvale/battle.scn";
const char* const copy = "models/planets/greenvale/battle_test.scn";
} // namespace

Battle::Battle(const std::string& extraLines) : archive_(SysMetaFile::useMetaFile())
{
    // Switched off before the load, because the copy is written to disk only.
    SysMetaFile::setUseMetaFile(false);
    {
        std::ifstream in(original);
        std::ostringstream text;
        text << in.rdbuf();
        // The temporary stream closes at the end of this statement, so the copy is complete before
        // it is loaded; truncating drops the extra lines of an earlier test.
        std::ofstream(copy, std::ios::trunc) << text.str() << extraLines;
    }
    EXPECT_TRUE(world_.setUpOnDisplay()) << "greenvale's level";

    VLLogGameData data;
    world_.fill(data);
    data.setScenarioPath(SysPathName(copy));
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    for (int slot = 1; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        // Odd slots get the wizard of law and even ones the wizard of chaos, so slot 1 is law and
        // slot 2 is chaos. Slot 0 is left alone.
        data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
        data.setLives(slot, 1);
    }
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.setCastOfCharacters(&world_.cast());
    loaded_ = scenario.load(data);
    EXPECT_TRUE(loaded_) << "greenvale's battle";
    law_ = scenario.raceByName("law");
    chaos_ = scenario.raceByName("chaos");
    scenario.setLocalRace(law_);
    for (int race = 0; race <= 8; ++race)
        VLLogNetwork::instance().setLocalRace(race, true);
}

Battle::~Battle()
{
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.setFrozen(false);
    world_.tearDown();
    // The cast belongs to the world, which dies with this object, so the scenario must not keep
    // the pointer.
    scenario.setCastOfCharacters(nullptr);
    SysMetaFile::setUseMetaFile(archive_);
}

std::vector<VLLogActor*> Battle::actors(std::int32_t race, std::string_view className)
{
    std::vector<VLLogActor*> found;
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className)
            found.push_back(pActor);
    return found;
}

VLLogWizard& Battle::wizard(std::int32_t race)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->isWizard())
            return dynamic_cast<VLLogWizard&>(*pActor);
    ADD_FAILURE() << "no wizard of race " << race;
    // ADD_FAILURE lets the test run on, but there is no wizard to return a reference to, so the
    // throw ends the call.
    throw std::runtime_error("no wizard");
}
} // namespace ingametest
