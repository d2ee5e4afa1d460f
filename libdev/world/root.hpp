#pragma once
// W4dRoot: the top of every rendered entity tree. It keeps what belongs to the whole tree: its
// lights, the count of its domains, the level's terrain query and domain finder, and the register
// of timed children.

#include "containers/pvector.hpp"
#include "world/entity.hpp"

#include <cstdint>
#include <memory>

class MexPoint3d;
class MexVec3;
class RenDevice;
class RenTimeAccumulator;
class W4dCamera;
class W4dDomain;
class W4dLight;
class W4dLightImpl;
class W4dRoot;
class W4dTimedAttachments;

// Assigns dynamic lights to the domains that their spheres overlap; the level provides it.
class W4dDomainFinder
{
public:
    virtual ~W4dDomainFinder() = default;
    // Marks the light as intersecting every domain that its bounding box overlaps.
    virtual void assign(W4dRoot* pRoot, W4dLight* pLight) = 0;
};

// The ground of a level, asked by the world without knowing the level.
class LevelTerrainQuery
{
public:
    virtual ~LevelTerrainQuery() = default;
    // Sets the point's z to the terrain height under it; fills the normal when asked.
    virtual void heightAndNormal(MexPoint3d& point, MexVec3* pNormal) const = 0;
    virtual float reservedScalar1() const = 0;
    virtual float reservedScalar2() const = 0;
    virtual float xLength() const = 0;
    virtual float yLength() const = 0;
    virtual W4dDomain* domainAt(const MexPoint3d& point) const = 0;
};

class W4dRoot : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    using TimedChildRegister = ctl_pvector<W4dTimedAttachments>;

    explicit W4dRoot(std::int32_t id);
    explicit W4dRoot(PerConstructor);
    ~W4dRoot() override;

    bool intersectsLine(const MexLine3d&, float*, Accuracy) const override { return false; }
    static const char* perClassName() { return "W4dRoot"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void debugPrint(std::ostream& out) const override;

    std::int32_t id() const { return id_; }
    std::uint32_t domainCount() const { return domainCount_; }
    void addToDomainCount(std::int32_t n);

    // Set while a level exists; not owned.
    void terrainQuery(LevelTerrainQuery* pQuery) { pTerrainQuery_ = pQuery; }
    LevelTerrainQuery* terrainQuery() const { return pTerrainQuery_; }
    bool hasTerrainQuery() const { return pTerrainQuery_ != nullptr; }
    void clearTerrainQuery() { pTerrainQuery_ = nullptr; }
    void domainFinder(W4dDomainFinder* pFinder) { pDomainFinder_ = pFinder; }
    W4dDomainFinder* domainFinder() const { return pDomainFinder_; }

    // Made on first use.
    TimedChildRegister& timedChildRegister();
    bool hasTimedChildRegister() const { return pTimedChildren_ != nullptr; }
    // Once per world time, after the scene renders: trackers with nothing left are deleted by
    // their entities and leave the register.
    void sweepTimedChildren();

    bool dynamicLightsByDomain() const { return dynamicLightsByDomain_; }
    void dynamicLightsByDomain(bool on) { dynamicLightsByDomain_ = on; }
    const ctl_pvector<W4dLight>& lights() const { return lights_; }
    const ctl_pvector<W4dLightImpl>& dynamicLights() const { return dynamicLights_; }
    // Registers the renderer light with the device of the world's scene manager.
    void addLight(W4dLight* pLight);
    void removeLight(W4dLight* pLight);
    // Once per scene render, before the viewport starts: culling, the device's limit, scopes.
    void prepareLights(RenDevice& device, const W4dCamera* pCullingCamera);
    // Bounded dynamic lights on or off for the entity by range.
    void switchDynamicLightsFor(const W4dEntity& entity);
    // The used counts for the statistics line.
    void countLightsForStatistics();
    void switchAllLightsOff();

    friend void perWrite(PerOstream&, const W4dRoot&);
    friend void perRead(PerIstream&, W4dRoot&);

    // After a failed read: the light lists name nothing, so that the lights are deleted apart.
    void forgetLights();

private:
    void makeLightStatistics(RenDevice& device);
    void addStatistic(int index, double amount);

    std::int32_t id_ = 0;
    std::uint32_t reserved_ = 0;
    std::uint32_t domainCount_ = 0;
    bool dynamicLightsByDomain_ = true;
    ctl_pvector<W4dLight> lights_;
    ctl_pvector<W4dLightImpl> dynamicLights_;
    std::int32_t reserved1_ = 0;
    std::int32_t reserved2_ = 0;
    std::int32_t reserved3_ = 0;
    std::unique_ptr<RenTimeAccumulator> statistics_[8];
    bool statisticsMade_ = false;
    W4dDomainFinder* pDomainFinder_ = nullptr;
    TimedChildRegister* pTimedChildren_ = nullptr;
    double lastSweep_ = 0.0;
    LevelTerrainQuery* pTerrainQuery_ = nullptr;
};
