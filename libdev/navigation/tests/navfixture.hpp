#pragma once
// What the navigation tests share: a terrain over a box whose ground is a plane sloping along x,
// race relations that see everything, and a space built over them.

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/terrain.hpp"

#include "maths/vec3.hpp"

#include <memory>

namespace navtest
{
// Ground height 0.1 x + base; the normal of that plane. Counts its own deletion.
class PlaneTerrain : public NavTerrain
{
public:
    PlaneTerrain(const MexAlignedBox2d& box, float base = 0.0f, bool* pDeleted = nullptr)
        : box_(box), base_(base), pDeleted_(pDeleted)
    {
    }
    ~PlaneTerrain() override
    {
        if (pDeleted_)
            *pDeleted_ = true;
    }
    MexAlignedBox2d extent() const override { return box_; }
    W4dDomain* domainAt(const MexPoint3d&) const override { return nullptr; }
    bool intersectGround(const MexLine3d&, float&) const override { return false; }
    bool mobileActorById(std::uint16_t, NavMobileActor*&) const override { return false; }
    float groundHeightAndNormal(float x, float y, MexVec3& normal) const override
    {
        MexVec3 n(-0.1f, 0.0f, 1.0f);
        n.normalise();
        normal = n;
        return groundHeight(x, y);
    }
    float groundHeight(float x, float) const override { return 0.1f * x + base_; }

private:
    MexAlignedBox2d box_;
    float base_;
    bool* pDeleted_;
};

class SeeAll : public NavRaceRelations
{
public:
    explicit SeeAll(bool* pDeleted = nullptr) : pDeleted_(pDeleted) {}
    ~SeeAll() override
    {
        if (pDeleted_)
            *pDeleted_ = true;
    }
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}

private:
    bool* pDeleted_;
};

inline std::unique_ptr<NavManager> makeSpace(float width = 640.0f, float height = 640.0f, bool networkGame = false)
{
    return std::make_unique<NavManager>(new PlaneTerrain(MexAlignedBox2d(0.0f, 0.0f, width, height)), new SeeAll, 10.0f,
                                        networkGame);
}

// How many obstacles the finest cell at (x, y) holds.
inline std::size_t obstaclesIn(const NavManager& space, float x, float y)
{
    const NavGridCell* pCell = space.impl().grid().cellAt(x, y);
    return pCell && pCell->obstacles() ? pCell->obstacles()->size() : 0;
}
} // namespace navtest
