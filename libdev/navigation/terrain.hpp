#pragma once
// NavTerrain: the ground, the level's extent and the actors' identities, as the game logic gives
// them to a navigation space, which owns it. `height` answers the ground raised by the space's
// height regions (hills under places of power); `heightAndDepth` the surface an actor stands on.

#include "maths/alignedbox2d.hpp"

#include <cstdint>
#include <iosfwd>

class MexLine3d;
class MexPoint3d;
class MexVec3;
class NavManagerImpl;
class NavMobileActor;
class W4dDomain;

class NavTerrain
{
public:
    NavTerrain() = default;
    virtual ~NavTerrain();

    NavTerrain(const NavTerrain&) = delete;
    NavTerrain& operator=(const NavTerrain&) = delete;

    virtual MexAlignedBox2d extent() const = 0;
    virtual W4dDomain* domainAt(const MexPoint3d& point) const = 0;
    // True when the segment meets the ground, with the distance along it from its start.
    virtual bool intersectGround(const MexLine3d& line, float& distance) const = 0;
    virtual bool mobileActorById(std::uint16_t worldId, NavMobileActor*& pActor) const = 0;
    virtual float groundHeightAndNormal(float x, float y, MexVec3& normal) const = 0;
    virtual float groundHeight(float x, float y) const = 0;

    // The first height region of the space's finest cell at (x, y) that covers the point answers;
    // else the ground.
    float height(float x, float y, MexVec3* pNormal = nullptr) const;
    // The height of the surface an actor stands on; depth is written only where a fluid covers
    // the ground.
    float heightAndDepth(float x, float y, float& depth, MexVec3* pNormal = nullptr) const;

    // Set by the space that owns the terrain; null before.
    NavManagerImpl* space() const { return pSpace_; }
    void space(NavManagerImpl* pSpace) { pSpace_ = pSpace; }

private:
    NavManagerImpl* pSpace_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const NavTerrain& terrain);
