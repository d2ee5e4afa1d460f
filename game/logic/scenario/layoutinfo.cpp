#include "game/logic/scenario/layoutinfo.hpp"

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "terrain/levelingame.hpp"

VLLogLayoutInfo::VLLogLayoutInfo(const LevelInGame& level)
    : bounds_(0.0f, 0.0f, static_cast<float>(level.xLength()), static_cast<float>(level.yLength())), pLevel_(&level)
{
}

VLLogLayoutInfo::~VLLogLayoutInfo() = default;

W4dDomain* VLLogLayoutInfo::domainAt(const MexPoint3d& point) const
{
    return pLevel_->domainAt(point);
}

bool VLLogLayoutInfo::intersectGround(const MexLine3d& line, float& distance) const
{
    return pLevel_->intersectsTerrain(line, &distance);
}

bool VLLogLayoutInfo::mobileActorById(std::uint16_t, NavMobileActor*& pActor) const
{
    pActor = nullptr;
    return false;
}

float VLLogLayoutInfo::groundHeightAndNormal(float x, float y, MexVec3& normal) const
{
    return pLevel_->terrainHeight(x, y, &normal);
}

float VLLogLayoutInfo::groundHeight(float x, float y) const
{
    return pLevel_->terrainHeight(x, y);
}
