#pragma once
// What the harnesses build a space over: a flat 640 x 640 terrain (ground height 0 everywhere)
// and race relations that see everything.

#include "navigation/racerelations.hpp"
#include "navigation/terrain.hpp"

#include "maths/vec3.hpp"
#include "system/metafile.hpp"
#include "utility/attributemaskset.hpp"
#include "world/manager.hpp"

class FuzzFlatTerrain : public NavTerrain
{
public:
    MexAlignedBox2d extent() const override { return MexAlignedBox2d(0.0f, 0.0f, 640.0f, 640.0f); }
    W4dDomain* domainAt(const MexPoint3d&) const override { return nullptr; }
    bool intersectGround(const MexLine3d&, float&) const override { return false; }
    bool mobileActorById(std::uint16_t, NavMobileActor*&) const override { return false; }
    float groundHeightAndNormal(float, float, MexVec3& normal) const override
    {
        normal.set(0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    float groundHeight(float, float) const override { return 0.0f; }
};

class FuzzRaces : public NavRaceRelations
{
public:
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};

// Once per process: files read from disk, and the demo attribute names "water" and "interior"
// known before any space is made.
inline void fuzzPrepareSpaces()
{
    static const bool once = [] {
        SysMetaFile::setUseMetaFile(false);
        UtlAttributeMaskSet& attributes = W4dManager::instance().attributeMaskSet();
        attributes.define("water", 10);
        attributes.define("interior", 11);
        return true;
    }();
    (void)once;
}
