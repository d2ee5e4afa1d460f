#pragma once
// A navigation space over flat ground for the logic's tests and seed tools that need the fog of
// war: a square of the given side from (0, 0), no domains and no actors, every race seeing all.

#include "maths/alignedbox2d.hpp"
#include "maths/vec3.hpp"
#include "navigation/manager.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/terrain.hpp"

#include <memory>

namespace scntest
{
class FlatGround : public NavTerrain
{
public:
    explicit FlatGround(float side) : side_(side) {}
    MexAlignedBox2d extent() const override { return MexAlignedBox2d(0.0f, 0.0f, side_, side_); }
    W4dDomain* domainAt(const MexPoint3d&) const override { return nullptr; }
    bool intersectGround(const MexLine3d&, float&) const override { return false; }
    bool mobileActorById(std::uint16_t, NavMobileActor*&) const override { return false; }
    float groundHeightAndNormal(float, float, MexVec3& normal) const override
    {
        normal = MexVec3(0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    float groundHeight(float, float) const override { return 0.0f; }

private:
    float side_;
};

class SeeingRaces : public NavRaceRelations
{
public:
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};

inline std::unique_ptr<NavManager> flatSpace(float side)
{
    return std::make_unique<NavManager>(new FlatGround(side), new SeeingRaces, 10.0f, false);
}
} // namespace scntest
