#pragma once
// W4dRoot: the top of every rendered entity tree. It keeps what belongs to the whole tree: its
// lights, the count of its domains, the level's terrain query and domain finder, and the register
// of timed children.

#include "containers/pvector.hpp"
#include "world/entity.hpp"

#include <cstdint>

class LevelTerrainQuery;
class W4dDomainFinder;
class W4dLight;
class W4dLightImpl;
class W4dTimedAttachments;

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

    bool dynamicLightsByDomain() const { return dynamicLightsByDomain_; }
    const ctl_pvector<W4dLight>& lights() const { return lights_; }

    friend void perWrite(PerOstream&, const W4dRoot&);
    friend void perRead(PerIstream&, W4dRoot&);

private:
    std::int32_t id_ = 0;
    std::uint32_t reserved_ = 0;
    std::uint32_t domainCount_ = 0;
    bool dynamicLightsByDomain_ = true;
    ctl_pvector<W4dLight> lights_;
    ctl_pvector<W4dLightImpl> dynamicLights_;
    std::int32_t reserved1_ = 0;
    std::int32_t reserved2_ = 0;
    std::int32_t reserved3_ = 0;
    W4dDomainFinder* pDomainFinder_ = nullptr;
    TimedChildRegister* pTimedChildren_ = nullptr;
    LevelTerrainQuery* pTerrainQuery_ = nullptr;
};
