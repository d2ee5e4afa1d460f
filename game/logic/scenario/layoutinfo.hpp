#pragma once
// VLLogLayoutInfo: the loaded level as the navigation space sees it: its extent from (0, 0) to the
// level's lengths (fixed when made), the domain under a point, the ground's heights and where a
// line meets it. The level is not owned and must outlive the space.
//
// mobileActorById answers the navigation body of a mobile actor of the scenario; false for an
// unknown world id or an immobile actor.

#include "maths/alignedbox2d.hpp"
#include "navigation/terrain.hpp"

class LevelInGame;

class VLLogLayoutInfo : public NavTerrain
{
public:
    explicit VLLogLayoutInfo(const LevelInGame& level);
    ~VLLogLayoutInfo() override;

    MexAlignedBox2d extent() const override { return bounds_; }
    W4dDomain* domainAt(const MexPoint3d& point) const override;
    bool intersectGround(const MexLine3d& line, float& distance) const override;
    bool mobileActorById(std::uint16_t worldId, NavMobileActor*& pActor) const override;
    float groundHeightAndNormal(float x, float y, MexVec3& normal) const override;
    float groundHeight(float x, float y) const override;

    const LevelInGame& level() const { return *pLevel_; }

private:
    MexAlignedBox2d bounds_;
    const LevelInGame* pLevel_;
};
