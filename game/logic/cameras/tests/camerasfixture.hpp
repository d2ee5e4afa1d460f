#pragma once
// What the camera tests share: a headless device under the world manager's scene manager, the
// demo level in a scene of its own given to the game data, a clock the test moves, a hidden
// window whose key events reach the devices, and the camera settings in the registry.

#include "devices/tests/windowevents.hpp"

#include "devices/time.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class LevelInGame;
class W4dRoot;
class W4dScene;
class W4dSceneManager;

namespace camtest
{
class TestClock : public DevTime
{
public:
    double time() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_ = 100.0;
};

class CamerasTest : public testing::Test
{
protected:
    CamerasTest();
    ~CamerasTest() override;
    void SetUp() override;
    void TearDown() override;

    static void setting(const std::string& name, const std::string& text);
    static void integerSetting(const std::string& name, std::uint32_t value);

    // A key pressed or released in the window, handed to the active camera control; the
    // commands of the events in order.
    std::vector<std::int32_t> key(SDL_Scancode scancode, bool down);
    // The ground height of the level under the point.
    float ground(float x, float y) const;

    std::unique_ptr<devtest::HiddenWindow> pWindow_;
    W4dSceneManager* pManager_ = nullptr;
    W4dRoot* pRoot_ = nullptr;
    W4dScene* pScene_ = nullptr;
    std::unique_ptr<LevelInGame> pLevel_;
    TestClock clock_;
};

// Within the tolerance, position and axes.
::testing::AssertionResult nearTransform(const MexTransform3d& a, const MexTransform3d& b, float tolerance = 1e-4f);
} // namespace camtest
