#pragma once
// Greenvale's single-player scenario loaded into the logic inside a screen test's child (after
// screentest::runScreen has started the game GUI on its copy of the game root): the models and the
// level read through the packed archive, the level on a scene of its own that is not drawn. The
// hero (race 1) has its wizard, a goblin and an archer; the raiders (race 2) a wizard, a wolf and a
// bat; the world's own race 0 a tower and a shrine; an apple lies in the world. Destroying it tears
// the battle down.

#include <memory>
#include <string_view>

class LevelInGame;
class VLLogActor;
class VLLogCastOfCharacters;
class VLLogHandHeldObject;
class W4dRoot;
class W4dScene;

namespace ingametest
{
class Greenvale
{
public:
    // The test fails when the scenario does not load.
    Greenvale();
    ~Greenvale();
    Greenvale(const Greenvale&) = delete;
    Greenvale& operator=(const Greenvale&) = delete;

    bool loaded() const { return loaded_; }
    // The first actor of the race whose class has the name; the test fails without one.
    static VLLogActor& actor(int race, std::string_view className);
    // The first hand-held object lying in the world whose type has the name.
    static VLLogHandHeldObject& lyingObject(std::string_view typeName);

private:
    std::unique_ptr<W4dRoot> pRoot_;
    std::unique_ptr<W4dScene> pScene_;
    std::unique_ptr<LevelInGame> pLevel_;
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
    bool loaded_ = false;
};
} // namespace ingametest
