/*
 * Saved-game tests split their work over child processes, and these helpers carry the phase's name
 * from parent to child in an environment variable. A battle set-up is filled with values that can
 * be told apart, then written and read back with the cast as one item. Set-up and live world are
 * each turned into text, so two phases can compare what they hold by comparing strings.
 */
#include "game/screens/ingame/tests/savedworld.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "persistence/istream.hpp"
#include "persistence/ostream.hpp"
#include "recorder/recorder.hpp"
#include "system/pathname.hpp"
#include "world/camera.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace ingametest
{
namespace
{
const char* const phaseVariable = "VL2_SAVED_GAME_PHASE";
} // namespace

void runPhase(const std::string& phase, const std::string& recording,
              const std::function<void(screentest::ScreenApp&)>& body)
{
    // The parent never runs the body itself: it names the phase, lets runScreen start the child,
    // and clears the variable so that the next phase does not inherit it.
    if (!testsupport::inTestChild())
    {
        setenv(phaseVariable, phase.c_str(), 1);
        screentest::runScreen(body);
        unsetenv(phaseVariable);
        return;
    }
    // The child enters the test from its top and so meets the calls for other phases too. A call
    // whose phase is not the named one returns without doing anything, as does any call when the
    // variable is unset.
    const char* current = std::getenv(phaseVariable);
    if (!current || phase != current)
        return;
    const bool record = phase == "record";
    // The first argument is the file to play back, the second the file to record into. Phase
    // "record" gives ("", recording), another phase (recording, "").
    if (!recording.empty())
        RecRecorder::instance().configure(record ? "" : recording, record ? recording : "");
    screentest::runScreen(body);
    if (!recording.empty())
    {
        // The playback's verdict is read before the recorder is set back to no files.
        EXPECT_FALSE(RecRecorder::instance().playbackFailed());
        RecRecorder::instance().flush();
        RecRecorder::instance().configure("", "");
    }
}

VLLogGameData savedBattleData()
{
    VLLogGameData data;
    data.setPlanetPath(SysPathName("models\\planets\\greenvale\\greenvale.psf"));
    data.setEnvironmentPath(SysPathName("data/environments/greenvale.env"));
    data.setScenarioPath(SysPathName("data/scenarios/greenvale/sp_greenvale.scn"));
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    data.setEntryPortalName("gate_south");
    data.setPlacesOfPower(40);
    data.setReservedFlag(true);
    data.setRandomSeed(9);
    // Even slots get the chaos class and odd ones law, with lives one above the slot: slot 0 is
    // chaos with 1 life, slot 3 law with 4.
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
        data.setLives(slot, slot + 1);
    }
    data.setWizardDied(3, true);
    std::uint32_t* const words[] = {&data.food_,          &data.manaSprites_,        &data.enchantedItems_,
                                    &data.reservedSetting_, &data.controlLimit_,      &data.manaLevel_,
                                    &data.healthLevel_,   &data.experiencePoints_,   &data.noOfLawTalisman_,
                                    &data.noOfNeutralTalisman_, &data.noOfChaosTalisman_, &data.magicItems_};
    // The words get 11 to 22 in the array's order, food_ 11 and magicItems_ 22, so two fields
    // swapped on loading show up in the text of describe.
    std::uint32_t value = 11;
    for (std::uint32_t* pWord : words)
        *pWord = value++;
    data.difficulty_ = DIFFICULTY_ADEPT;
    data.magicItemsType_ = 2;
    // A negative value also shows whether the sign survives the round trip.
    data.statisticsAndTalisman_ = -3;
    data.winConditions_ = 1;
    return data;
}

VLLogGameData scriptedBattleData(const std::string& name, const std::string& conditions, const std::string& actions)
{
    // Both texts are pasted directly before a closing brace, so each must end in a newline unless
    // it is empty.
    testsupport::writeFile(std::filesystem::current_path() / name, "actions_and_conditions\n{\nconditions\n{\n" +
                                                                        conditions + "}\nactions\n{\n" + actions +
                                                                        "}\n}\n");
    VLLogGameData data = savedBattleData();
    data.setConditionsPath(SysPathName(name));
    return data;
}

void perWrite(PerOstream& out, const SavedBattle& game)
{
    out << *game.pCast;
    // The stream interface hands over a const game, yet the result has to reach the caller through
    // done. The SavedBattle passed in must therefore not itself be defined const.
    const_cast<SavedBattle&>(game).done = VLGuiDataBase::writeGame(*game.pWritten, out);
}

void perRead(PerIstream& in, SavedBattle& game)
{
    in >> *game.pCast;
    // When the cast fails to read, the battle is not tried and done keeps its earlier value, false
    // by default.
    if (!in.failed())
        game.done = VLGuiDataBase::readGame(game.pRead, *game.pCast, *game.pSheet, in);
}

std::string describe(const VLLogGameData& data)
{
    std::ostringstream out;
    out << data.planetPath().pathname() << ' ' << data.environmentPath().pathname() << ' '
        << data.scenarioPath().pathname() << " places " << data.placesOfPower() << " reserved "
        << data.reservedFlag() << " type " << int(data.gameType()) << " seed " << int(data.randomSeed()) << '\n';
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
        out << "slot " << slot << ' ' << data.raceWizardClass(slot) << " lives " << data.lives(slot) << " died "
            << data.wizardDied(slot) << '\n';
    out << "words " << data.food_ << ' ' << data.manaSprites_ << ' ' << data.enchantedItems_ << ' '
        << data.reservedSetting_ << ' ' << int(data.difficulty_.value()) << ' ' << data.magicItemsType_ << ' '
        << data.statisticsAndTalisman_ << ' ' << data.winConditions_ << ' ' << data.controlLimit_ << ' '
        << data.manaLevel_ << ' ' << data.healthLevel_ << ' ' << data.experiencePoints_ << ' '
        << data.noOfLawTalisman_ << ' ' << data.noOfNeutralTalisman_ << ' ' << data.noOfChaosTalisman_ << ' '
        << data.magicItems_ << " times " << data.timeLimit_ << ' ' << data.timeRemaining_ << '\n';
    return out.str();
}

std::string describeWorld()
{
    // Keyed by id, the lines come out in ascending order whatever order the scenario lists its
    // actors in.
    std::map<std::uint32_t, std::string> actors;
    for (const VLLogActor* pActor : VLLogScenario::instance().allActors())
        if (!pActor->isDead())
        {
            std::ostringstream line;
            line << pActor->physicalData().name() << " race " << pActor->race() << " hp " << pActor->hitPoints();
            actors[pActor->clientData()] = line.str();
        }
    std::ostringstream out;
    for (const auto& [id, line] : actors)
        out << "actor " << id << ' ' << line << '\n';
    const MexPoint3d at = VLLogCameras::instance().currentCamera().globalTransform().position();
    char camera[120];
    // The %a format writes the exact binary value in hexadecimal, so a difference in the last bit
    // of a coordinate still changes the text.
    std::snprintf(camera, sizeof camera, "camera %a %a %a\n", at.x(), at.y(), at.z());
    return out.str() + camera;
}
} // namespace ingametest
