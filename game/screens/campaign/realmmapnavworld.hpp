#pragma once
// VLGuiRealmMapNavWorld: the realm map's level as its navigation space sees it: the extent from
// (0, 0) to the level's lengths, the level's ground and heights, the one domain that gathers the
// whole landscape (the figures walk in it, which the scene draws), and the bodies of the
// party attached to it, found by the client data of their figures' entities (the figure numbers,
// which the navigation space takes in 16 bits). The space owns it; the level outlives it.
//
// VLGuiRealmMapRaceRelations: every figure sees every other; nothing is told.

#include "navigation/racerelations.hpp"
#include "navigation/terrain.hpp"

#include "maths/alignedbox2d.hpp"

class LevelInGame;
class W4dDomain;
class VLGuiRealmMapParty;

class VLGuiRealmMapNavWorld : public NavTerrain
{
public:
    // Neither is owned.
    VLGuiRealmMapNavWorld(const LevelInGame& level, W4dDomain* pLandscape);
    ~VLGuiRealmMapNavWorld() override;

    MexAlignedBox2d extent() const override { return extent_; }
    W4dDomain* domainAt(const MexPoint3d& point) const override;
    bool intersectGround(const MexLine3d& line, float& distance) const override;
    // The leader's body first, then the members' in order; false with no party attached.
    bool mobileActorById(std::uint16_t worldId, NavMobileActor*& pActor) const override;
    float groundHeightAndNormal(float x, float y, MexVec3& normal) const override;
    float groundHeight(float x, float y) const override;

    // Not owned; null detaches.
    void attach(VLGuiRealmMapParty* pParty) { pParty_ = pParty; }
    VLGuiRealmMapParty* party() const { return pParty_; }

private:
    MexAlignedBox2d extent_;
    const LevelInGame& level_;
    W4dDomain* pLandscape_;
    VLGuiRealmMapParty* pParty_ = nullptr;
};

class VLGuiRealmMapRaceRelations : public NavRaceRelations
{
public:
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};
