#pragma once
// What the scenario reader's tests share: the demo data and planet in the test's folder (the
// packed archive off), the demo's creature models, the level read onto a headless device, a cast
// of characters lent to the scenario, and game data of the demo planet for a scenario text
// written into the folder. Tearing down ends the battle.

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class LevelInGame;
class RenDevice;
class W4dRoot;
class W4dScene;

namespace scntest
{
class ScenarioTest : public testing::Test
{
protected:
    ScenarioTest();
    ~ScenarioTest() override;
    void SetUp() override;
    void TearDown() override;

    // Game data of the demo planet for the scenario file at path, of the game type.
    VLLogGameData gameData(const std::string& path, VLLogGameType type = VLLogGameType::SINGLE_PLAYER_GAME) const;
    // The text written to "scenario.scn" and loaded as a game of the type.
    bool loadText(const std::string& text, VLLogGameType type = VLLogGameType::SINGLE_PLAYER_GAME);
    // Logical races handed in by the set-up screens: (type, name) numbered 1, 2, ...
    static void handInRaces(const std::vector<std::pair<VLLogRaceType, std::string>>& races);

    std::unique_ptr<RenDevice> pDevice_;
    std::unique_ptr<W4dRoot> pRoot_;
    std::unique_ptr<W4dScene> pScene_;
    std::unique_ptr<LevelInGame> pLevel_;
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
};
} // namespace scntest
