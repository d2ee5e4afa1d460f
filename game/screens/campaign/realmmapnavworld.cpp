/*
 * Answers the navigation space's questions about extent, ground, domain and actors by passing them
 * on to the level, the single landscape domain and the attached party.
 */
#include "game/screens/campaign/realmmapnavworld.hpp"

#include "game/screens/campaign/realmmapparty.hpp"

#include "maths/point3d.hpp"
#include "navigation/mobileactor.hpp"
#include "terrain/levelingame.hpp"
#include "world/entity.hpp"

// The extent is worked out once, here: a level 200 by 100 gives (0, 0) to (200, 100).
VLGuiRealmMapNavWorld::VLGuiRealmMapNavWorld(const LevelInGame& level, W4dDomain* pLandscape)
    : extent_(0.0f, 0.0f, float(level.xLength()), float(level.yLength())), level_(level), pLandscape_(pLandscape)
{
}

VLGuiRealmMapNavWorld::~VLGuiRealmMapNavWorld() = default;

W4dDomain* VLGuiRealmMapNavWorld::domainAt(const MexPoint3d&) const
{
    return pLandscape_;
}

bool VLGuiRealmMapNavWorld::intersectGround(const MexLine3d& line, float& distance) const
{
    return level_.intersectsTerrain(line, &distance);
}

bool VLGuiRealmMapNavWorld::mobileActorById(std::uint16_t worldId, NavMobileActor*& pActor) const
{
    // Cleared first, so a false return leaves null in the caller's pointer and not an earlier
    // actor.
    pActor = nullptr;
    if (!pParty_)
        return false;
    pActor = pParty_->bodyOfIdentity(worldId);
    return pActor != nullptr;
}

float VLGuiRealmMapNavWorld::groundHeightAndNormal(float x, float y, MexVec3& normal) const
{
    return level_.terrainHeight(x, y, &normal);
}

float VLGuiRealmMapNavWorld::groundHeight(float x, float y) const
{
    return level_.terrainHeight(x, y);
}
