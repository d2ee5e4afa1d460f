#pragma once
// What the navigation benchmarks build on: a flat square terrain, race relations that see
// everything, a private settings folder, and a mix of obstacles (circles, squares and barriers
// 2 high, in turn) at random places.

#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/terrain.hpp"

#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace navbench
{
// Level ground at height 0 with an upward normal. The lookups for domains, ground hits and actors
// by id report nothing found.
class FlatTerrain : public NavTerrain
{
public:
    explicit FlatTerrain(float side) : side_(side) {}
    MexAlignedBox2d extent() const override { return MexAlignedBox2d(0.0f, 0.0f, side_, side_); }
    W4dDomain* domainAt(const MexPoint3d&) const override { return nullptr; }
    bool intersectGround(const MexLine3d&, float&) const override { return false; }
    bool mobileActorById(std::uint16_t, NavMobileActor*&) const override { return false; }
    float groundHeightAndNormal(float, float, MexVec3& normal) const override
    {
        normal.set(0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    float groundHeight(float, float) const override { return 0.0f; }

private:
    float side_;
};

// Every observer sees what is in range; the races present are given.
class SeeAllRaces : public NavRaceRelations
{
public:
    // present is a bit mask; the default of 0 marks no race as present.
    explicit SeeAllRaces(std::uint32_t present = 0) { presentRaces() = NavRaceMask(present); }
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};

// Call it before a manager is built. It changes the environment of the whole process, replaces an
// earlier value, and accepts a folder that already exists.
inline void useBenchSettingsFolder()
{
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "vl2-navigation-bench";
    std::filesystem::create_directories(config);
    setenv("VELMORA2_CONFIG_DIR", config.c_str(), 1);
}

// count obstacles of sizes drawn from size, at places drawn from coordinate.
inline void addMixedObstacles(NavManager& space, int count, std::mt19937& random,
                              std::uniform_real_distribution<float>& coordinate,
                              std::uniform_real_distribution<float>& size,
                              std::vector<std::unique_ptr<NavObstacle>>& handles)
{
    // Only barriers draw an angle, so a change in the mix of shapes shifts the places of all later
    // obstacles.
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    const MexTransform3d identity;
    for (int i = 0; i < count; ++i)
    {
        const float x = coordinate(random);
        const float y = coordinate(random);
        const float s = size(random);
        // Shapes take turns by index: 200 obstacles give 67 circles, 67 squares and 66 barriers.
        if (i % 3 == 0)
            handles.push_back(std::make_unique<NavCircleObstacle>(space, x, y, s, 0.0f, 2.0f, identity, 0));
        else if (i % 3 == 1)
        {
            // s is half the side, and the corners run counter-clockwise: (50, 60) with s = 2 gives
            // (48, 58), (52, 58), (52, 62), (48, 62).
            ctl_vector<MexPoint2d> square;
            square.push_back(MexPoint2d(x - s, y - s));
            square.push_back(MexPoint2d(x + s, y - s));
            square.push_back(MexPoint2d(x + s, y + s));
            square.push_back(MexPoint2d(x - s, y + s));
            handles.push_back(std::make_unique<NavPolygonObstacle>(space, square, 0.0f, 2.0f, identity, 0));
        }
        else
        {
            // The barrier starts at the drawn place instead of being centred on it, and is 3 * s
            // long, so s = 4 gives 12 units.
            const float a = angle(random);
            handles.push_back(std::make_unique<NavBarrierObstacle>(
                space, MexPoint2d(x, y), MexPoint2d(x + 3.0f * s * std::cos(a), y + 3.0f * s * std::sin(a)), 0,
                0.0f, 2.0f, identity, 0));
        }
    }
}
} // namespace navbench
