#pragma once
// W4dDomain: a region of space (one per terrain tile in a level), joined to its neighbours by
// portals. Entities that stretch across its border are listed in it although they are not its
// descendants.

#include "containers/list.hpp"
#include "containers/pvector.hpp"
#include "world/entity.hpp"

#include <cstdint>

class MexQuad3d;
class W4dDomainImpl;
class W4dDomainSearch;
class W4dPortal;

class W4dDomain : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    using Portals = ctl_list<W4dPortal*>;

    // Only inside a root's tree: the root counts it.
    W4dDomain(W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit W4dDomain(PerConstructor);
    // Unlists its intersecting entities and deletes its portals.
    ~W4dDomain() override;

    // A domain is never hit itself; its content is.
    bool intersectsLine(const MexLine3d&, float*, Accuracy) const override { return false; }
    static const char* perClassName() { return "W4dDomain"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void debugPrint(std::ostream& out) const override;

    // The quad's corners mapped through the transform give the aperture in this domain's frame.
    W4dPortal* addPortalTo(W4dDomain* pOther, const MexQuad3d& quad, const MexTransform3d& transform);
    // Kept by the entity side.
    void intersectingEntity(W4dEntity* pEntity, bool on);
    const Entities& intersectingEntities() const;
    const Portals& portals() const;
    void addPortal(W4dPortal* pPortal);
    void removePortal(W4dPortal* pPortal);

    // The nearest entity hit by the line within the distance, here and in the domains beyond
    // the portals; the search number (W4dEntity::nextUniqueId) marks what it visits. Entities
    // pass the search's filter (this form: a W4dLineTestFilter of the filter word) to be tested.
    bool findIntersection(const MexLine3d& line, float maxDistance, std::uint32_t searchNumber, Accuracy accuracy,
                          W4dEntity** ppHit, float* pDistance, std::uint32_t filterFlags);
    bool findIntersectionRecursive(const W4dDomainSearch& search, float maxDistance, W4dEntity** ppHit,
                                   float* pDistance);

    // After a failed read: the domains' portals are deleted without telling any domain, and
    // the domains list neither portals nor entities, so that each is deleted apart.
    static void discardAfterFailedRead(const ctl_pvector<W4dDomain>& domains);

    friend void perWrite(PerOstream&, const W4dDomain&);
    friend void perRead(PerIstream&, W4dDomain&);

private:
    W4dDomainImpl* pDomainImpl_;
};

class W4dDomainImpl
{
public:
    W4dDomainImpl();
    explicit W4dDomainImpl(PerConstructor) {}
    W4dDomainImpl(const W4dDomainImpl&) = delete;
    W4dDomainImpl& operator=(const W4dDomainImpl&) = delete;

    static const char* perClassName() { return "W4dDomainImpl"; }
    friend void perWrite(PerOstream&, const W4dDomainImpl&);
    friend void perRead(PerIstream&, W4dDomainImpl&);

    W4dDomain::Portals portals_;
    W4dEntity::Entities intersecting_;
};
