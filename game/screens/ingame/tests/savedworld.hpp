#pragma once
// What the saved-game tests share: phases run each in a fresh child process (recorded or played
// back when a recording is named), greenvale's single-player battle with every field of the set-up
// made distinct, and texts of what a load must give back alike.

#include "game/logic/scenario/gamedata.hpp"

#include <functional>
#include <string>

class PerIstream;
class PerOstream;
class VLGuiIngame;
class VLLogCastOfCharacters;
class VLLogScoreSheet;

namespace screentest
{
class ScreenApp;
}

namespace ingametest
{
// The parent starts the test in a child that runs only this phase; with a recording, the child
// records into it when the phase is "record", else plays it back, the recorder set up before
// anything reads a clock.
void runPhase(const std::string& phase, const std::string& recording,
              const std::function<void(screentest::ScreenApp&)>& body);

// Greenvale's single-player battle, the hero's law against the raiders.
VLLogGameData savedBattleData();
// Every field of the game data that a saved battle carries.
std::string describe(const VLLogGameData& data);
// Greenvale's single-player battle over a rules file of the test's own, written into the working
// folder under the name with the conditions and actions sections given (read from disk).
VLLogGameData scriptedBattleData(const std::string& name, const std::string& conditions, const std::string& actions);

// As the campaign's body holds a battle: the cast of characters, then the battle, in one item
// (the wizards link to their characters). done tells whether the battle's write or read did.
struct SavedBattle
{
    VLLogCastOfCharacters* pCast;
    VLLogScoreSheet* pSheet;
    const VLGuiIngame* pWritten = nullptr;
    VLGuiIngame* pRead = nullptr;
    bool done = false;
    static const char* perClassName() { return "SavedBattle"; }
    friend void perWrite(PerOstream& out, const SavedBattle& game);
    friend void perRead(PerIstream& in, SavedBattle& game);
};

// The live actors by world id with class, race and hit points, and the current camera.
std::string describeWorld();
} // namespace ingametest
