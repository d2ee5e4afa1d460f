#pragma once
// W4dDomain: an entity standing for a region of space (one per terrain tile in a level), joined
// to its neighbours by W4dPortals, quadrilateral apertures. The portal render pass draws only the
// domains that the camera sees through portals, and the domain line search walks the same portals.
// Entities that stretch across borders are listed in every domain that they intersect.

#include "containers/list.hpp"
#include "containers/pvector.hpp"
#include "persistence/constructor.hpp"
#include "maths/quad3d.hpp"
#include "world/entity.hpp"

#include <cstdint>

class MexLine3d;
class MexTransform3d;
class W4dLineTestFilter;
class W4dPortal;

class W4dDomainImpl
{
public:
    W4dDomainImpl();
    static const char* perClassName() { return "W4dDomainImpl"; }
    friend void perWrite(PerOstream&, const W4dDomainImpl&);
    friend void perRead(PerIstream&, W4dDomainImpl&);
    ctl_list<W4dPortal*> portals_;
    ctl_pvector<W4dEntity> intersectingEntities_;
};

class W4dDomain : public W4dEntity
{
public:
    using Portals = ctl_list<W4dPortal*>;
    using PerBase = W4dEntity;

    // Only inside a root's tree: the root counts it.
    W4dDomain(W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit W4dDomain(PerConstructor);
    ~W4dDomain() override;

    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    static const char* perClassName() { return "W4dDomain"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void debugPrint(std::ostream& out) const override;

    // The quad's corners mapped through the transform make the aperture in this domain's frame.
    W4dPortal* addPortalTo(W4dDomain* pOther, const MexQuad3d& quad, const MexTransform3d& transform);
    // Called by the entity side.
    void intersectingEntity(W4dEntity* pEntity, bool on);
    const Entities& intersectingEntities() const { return pDomainImpl_->intersectingEntities_; }
    const Portals& portals() const { return pDomainImpl_->portals_; }
    Portals& portals() { return pDomainImpl_->portals_; }

    // The nearest entity hit by the line within maxDistance, searching this domain and, through
    // open portals, its neighbours. searchId is a fresh W4dEntity::nextUniqueId.
    bool findIntersection(const MexLine3d& line, float maxDistance, std::uint32_t searchId, Accuracy accuracy,
                          W4dEntity** ppHit, float* pDistance, std::uint32_t filterFlags);
    // The same with a filter of the caller's.
    bool findIntersection(const MexLine3d& line, float maxDistance, std::uint32_t searchId, Accuracy accuracy,
                          W4dEntity** ppHit, float* pDistance, W4dLineTestFilter& filter);

    friend void perWrite(PerOstream&, const W4dDomain&);
    friend void perRead(PerIstream&, W4dDomain&);

private:
    struct Search;
    bool domainSearch(Search& search, float* pBest);
    W4dDomainImpl* pDomainImpl_;
};

class W4dPortal
{
public:
    // Both domains list the portal; the aperture is in the from domain's frame.
    W4dPortal(W4dDomain* pFrom, W4dDomain* pTo, const MexQuad3d& aperture);
    explicit W4dPortal(PerConstructor);
    W4dPortal(const W4dPortal&) = delete;
    W4dPortal& operator=(const W4dPortal&) = delete;
    virtual ~W4dPortal();

    static const char* perClassName() { return "W4dPortal"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }

    // The flag of the given domain's side (the to side for any domain other than the from domain).
    bool isOpenFrom(const W4dDomain* pDomain) const;
    void openFrom(const W4dDomain* pDomain, bool open);
    W4dDomain* otherSide(const W4dDomain* pDomain) const;
    W4dDomain* fromDomain() const { return pFrom_; }
    W4dDomain* toDomain() const { return pTo_; }
    const MexQuad3d& aperture() const { return aperture_; }
    // Recomputed when the from domain has moved.
    const MexQuad3d& worldAperture() const;
    // The line (world coordinates) enters the box of the aperture's corners within maxDistance.
    bool lineCrosses(const MexLine3d& line, float maxDistance) const;

    std::uint32_t passStamp() const { return passStamp_; }
    void passStamp(std::uint32_t stamp) { passStamp_ = stamp; }

    friend void perWrite(PerOstream&, const W4dPortal&);
    friend void perRead(PerIstream&, W4dPortal&);

private:
    W4dDomain* pFrom_ = nullptr;
    W4dDomain* pTo_ = nullptr;
    MexQuad3d aperture_;
    mutable MexQuad3d worldAperture_;
    mutable std::uint64_t worldStamp_;
    std::uint32_t passStamp_ = 0;
    bool openFromFrom_ = true;
    bool openFromTo_ = true;
};
