/*
 * Answers navigation's terrain questions by passing them to the level it holds, and finds
 * navigation bodies through the scenario singleton instead. The height, domain and line queries
 * add no checks of their own, so their results are the level's.
 */
#include "game/logic/scenario/layoutinfo.hpp"

#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"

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

bool VLLogLayoutInfo::mobileActorById(std::uint16_t worldId, NavMobileActor*& pActor) const
{
    // Cleared before the checks, so a caller finds null rather than its old pointer after a false
    // return.
    pActor = nullptr;
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasActor(worldId))
        return false;
    // A body that a damaged load could not build again answers nothing.
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(&scenario.actor(worldId));
    // The cast gives null for an actor of another class, so that is tested before mobileImpl() is
    // called.
    if (!pMobile || !pMobile->mobileImpl().pNavActor_)
        return false;
    pActor = pMobile->mobileImpl().pNavActor_;
    return true;
}

float VLLogLayoutInfo::groundHeightAndNormal(float x, float y, MexVec3& normal) const
{
    return pLevel_->terrainHeight(x, y, &normal);
}

float VLLogLayoutInfo::groundHeight(float x, float y) const
{
    return pLevel_->terrainHeight(x, y);
}
