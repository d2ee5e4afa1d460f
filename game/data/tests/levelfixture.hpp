#pragma once
// The actor test world with the demo planet's level loaded into a scene of its own, set as the
// level that saved actors are read into.

#include "game/data/tests/actorfixture.hpp"

#include <memory>

class LevelInGame;
class W4dRoot;
class W4dScene;

namespace gdtest
{
class ActorLevelTest : public ActorTest
{
protected:
    ActorLevelTest();
    ~ActorLevelTest() override;
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<LevelInGame> pLevel_;
    W4dRoot* pSceneRoot_ = nullptr;
    std::unique_ptr<W4dScene> pScene_;
};
} // namespace gdtest
