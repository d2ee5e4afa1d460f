#pragma once
// What the saved-game tests share: phases run each in a fresh child process (recorded or played
// back when a recording is named), greenvale's single-player battle with every field of the set-up
// made distinct, and texts of what a load must give back alike.

#include "game/logic/scenario/gamedata.hpp"

#include <functional>
#include <string>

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
// The live actors by world id with class, race and hit points, and the current camera.
std::string describeWorld();
} // namespace ingametest
