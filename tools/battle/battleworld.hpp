#pragma once
// What the headless runs of the demo share: the demo copied into a working folder, greenvale's
// level and scene on an offscreen device, the frame of the logic and the kernel, the saved form of
// the logic world as bytes, and the meeting files two processes talk through.

#include "game/logic/scenario/cast.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class LevelInGame;
class VLLogGameData;
class VLLogMessageBroker;
class W4dRoot;
class W4dScene;
class W4dSceneManager;
class W4dSimpleEnvironment;

namespace battle
{
namespace fs = std::filesystem;

// One frame advances world time by this much.
inline constexpr double frameTime = 1.0 / 30.0;

// The demo's data, models and level sounds in the working folder (made and entered unless empty),
// the packed archive off.
void copyDemo(const fs::path& demo, const fs::path& work);

// Meeting files of two processes: written whole (through a rename) so that the other never reads
// half of one.
void writeMeeting(const fs::path& folder, const std::string& name, const std::string& text);
std::optional<std::string> readMeeting(const fs::path& folder, const std::string& name);

// Seconds on the monotonic clock both processes of a machine share.
double realNow();

// After a network run's end, with this side's world standing still: the network's messages handled
// until each side has received every logic message the other sent, as the counts each side writes
// into the meeting folder ("<role>-counts": sent, then received) say, however long the other takes
// to reach its own end; false when that did not happen within the limit (real seconds) or lost
// says the session went.
bool flushMessages(const VLLogMessageBroker& broker, const fs::path& meeting, bool host, double limit,
                   const std::function<bool()>& lost);

// A planet's level, scene and environment (greenvale's unless told) as the in-game screen makes
// them, without drawing.
class World
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The demo copied, the classes registered, the models, level and environment read; false with
    // a message on the standard error when something is missing.
    bool setUp(const fs::path& demo, const fs::path& work);
    // The same in the current game root, the demo copied there already.
    bool setUpHere();
    // The same in the current game root, on the display and scene manager that are there (the
    // game GUI's, in the screens' tests); the scene is drawn only once the caller adds it.
    bool setUpOnDisplay();
    W4dScene& scene() const { return *pScene_; }
    // Another planet and environment than greenvale's (game root paths), before the set-up.
    void setPlanet(const std::string& planet, const std::string& environment);
    // Hands the level, environment, scene root and greenvale's planet to a load.
    void fill(VLLogGameData& data) const;
    VLLogCastOfCharacters& cast() { return *pCast_; }

    // The kernel's clock at rate, one clamped step of frameTime for each advance (a load resets it).
    static void setClock(double rate);
    // One frame: world time on, the scenario's update, the kernel's cycle, the network's messages
    // and the logic's network update when in a session, the deletion queue, the world's render pass.
    static void frame(bool network);
    // The logic world as a saved game holds it, prepared for saving and written into bytes.
    static std::string endState();
    // Reads every entity's and link's placement as drawing a frame would, so that what is read
    // later in the frame (a save) finds them evaluated for it: an entity's placement is evaluated
    // once a frame on its first reading, which takes change stamps.
    void evaluateScene() const;

    // The scenario torn down and the level handed back.
    void tearDown();

private:
    // The classes registered and the models read.
    static void readModels();
    // The level and environment on a scene of their own, drawn by the manager when one is given.
    bool readLevel(W4dSceneManager* pDrawnBy);

    std::unique_ptr<W4dSceneManager> pSceneManager_;
    std::unique_ptr<W4dRoot> pRoot_;
    std::unique_ptr<W4dScene> pScene_;
    std::unique_ptr<LevelInGame> pLevel_;
    W4dSimpleEnvironment* pEnvironment_ = nullptr;
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
    std::string planet_ = "models\\planets\\greenvale\\greenvale.psf";
    std::string environment_ = "data/environments/greenvale.env";
};
} // namespace battle
