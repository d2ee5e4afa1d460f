/*
 * Manages a domain's portals and the entities that intersect it, and finds the nearest entity a
 * line hits. A search takes the domain's own entity tree, then its intersecting entities, then the
 * domains behind open portals, sharing one best distance that shrinks as hits are found. Tested
 * entities are stamped with the search number in linkId, so one that can be reached by several
 * ways is tested once. A domain deletes the portals in its list when it is destroyed, and its
 * stored record holds the portals but not the intersecting entities.
 */
#include "world/domain.hpp"

#include "base/debugprint.hpp"
#include "maths/line3d.hpp"
#include "maths/quad3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "world/domainsearch.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/linetestfilter.hpp"
#include "world/portal.hpp"
#include "world/root.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// Climbs to the top of the tree. The result is null when the top is not a root, and callers then
// leave the domain count alone.
W4dRoot* rootOf(W4dEntity* pEntity)
{
    while (pEntity->pParent())
        pEntity = pEntity->pParent();
    return pEntity->isRoot() ? static_cast<W4dRoot*>(pEntity) : nullptr;
}

// One line search: the search record and the best hit so far.
struct LineSearch
{
    const W4dDomainSearch& search;
    W4dEntity* pHit = nullptr;

    bool entitySearch(W4dEntity& entity, float* pBest)
    {
        const std::uint32_t searchNumber = search.searchId();
        // Returning before the children are visited means a hidden entity takes its whole subtree
        // out of this walk.
        if (entity.linkId() == searchNumber || !entity.visible())
            return false;
        entity.linkId(searchNumber);
        W4dLineTestFilter& filter = search.filter();
        // The filter decides two things apart: whether the entity itself may be hit and, through
        // skipChildren, whether its children are visited. A rejected entity can still have its
        // children searched.
        int skipChildren = 0;
        const bool accepted = filter.accept(entity, &skipChildren);
        bool hit = false;
        if (entity.isClipper())
        {
            // The clip rectangle's own test, never a hit.
            float distance = 0.0f;
            // Missing the rectangle ends the search of everything below the clipper.
            if (!entity.intersectsLine(search.line(), &distance, search.accuracy()))
                return false;
        }
        else if (accepted)
        {
            float distance = 0.0f;
            // With a best of 100, a hit at 40 lowers it to 40 and a later one at 60 is ignored. An
            // equal distance replaces the earlier hit, and a negative one does not count.
            if (search.intersects(entity, &distance) && distance >= 0.0f && distance <= *pBest)
            {
                *pBest = distance;
                pHit = &entity;
                hit = true;
            }
        }
        // Child domains are left out here, as they are entered through portals instead. The loop
        // also stops once the filter is finished.
        if (!skipChildren)
            for (W4dEntity* pChild = entity.pFirstChild(); pChild && !filter.isFinished();
                 pChild = pChild->pNextSibling())
                if (!pChild->isDomain() && entitySearch(*pChild, pBest))
                    hit = true;
        return hit;
    }

    bool domainSearch(W4dDomain& domain, float* pBest)
    {
        const W4dLineTestFilter& filter = search.filter();
        bool hit = entitySearch(domain, pBest);
        for (W4dEntity* pEntity : domain.intersectingEntities())
        {
            if (filter.isFinished())
                break;
            if (entitySearch(*pEntity, pBest))
                hit = true;
        }
        for (W4dPortal* pPortal : domain.portals())
        {
            if (filter.isFinished())
                break;
            // Openness is asked from this domain's side; null entries can occur in the list and
            // are passed over.
            if (!pPortal || !pPortal->isOpenFrom(&domain))
                continue;
            W4dDomain* pOther = pPortal->otherSide(&domain);
            // A domain already stamped by this search is not entered again. The crossing test gets
            // the best distance so far, not the original maximum, so a hit on this side also
            // limits the search beyond the portal.
            if (pOther && pOther->linkId() != search.searchId() && pPortal->lineCrosses(search.line(), *pBest) &&
                domainSearch(*pOther, pBest))
                return true;
        }
        return hit;
    }
};
} // namespace

W4dDomainImpl::W4dDomainImpl()
{
    intersecting_.setPendingReserve(4);
}

W4dDomain::W4dDomain(W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dEntity(pParent, localTransform), pDomainImpl_(new W4dDomainImpl())
{
    setFlag(W4dEntityImpl::DOMAIN_FLAG, true);
    if (W4dRoot* pRoot = rootOf(this))
        pRoot->addToDomainCount(1);
}

// There is no record until perRead supplies one, and the destructor allows for its absence.
W4dDomain::W4dDomain(PerConstructor constructor) : W4dEntity(constructor), pDomainImpl_(nullptr)
{
}

W4dDomain::~W4dDomain()
{
    if (pDomainImpl_)
    {
        // A copy, since intersects(this, false) may take the entity out of the live list while the
        // loop runs.
        const Entities intersecting = pDomainImpl_->intersecting_;
        for (W4dEntity* pEntity : intersecting)
            pEntity->intersects(this, false);
        const Portals portals = pDomainImpl_->portals_;
        // Emptied before the deletes, so a portal that withdraws itself finds nothing left to
        // remove. The deleted list keeps a portal entered twice from being freed twice.
        pDomainImpl_->portals_.clear();
        ctl_pvector<W4dPortal> deleted;
        for (W4dPortal* pPortal : portals)
            if (pPortal && std::find(deleted.begin(), deleted.end(), pPortal) == deleted.end())
            {
                deleted.push_back(pPortal);
                delete pPortal;
            }
        if (hasImplementation())
            if (W4dRoot* pRoot = rootOf(this))
                pRoot->addToDomainCount(-1);
    }
    delete pDomainImpl_;
    pDomainImpl_ = nullptr;
}

W4dPortal* W4dDomain::addPortalTo(W4dDomain* pOther, const MexQuad3d& quad, const MexTransform3d& transform)
{
    // The corners are transformed in a copy, so the caller's quad stays as it was.
    MexQuad3d aperture = quad;
    for (int i = 0; i < 4; ++i)
        transform.transform(aperture.vertex(i));
    return new W4dPortal(this, pOther, aperture);
}

void W4dDomain::intersectingEntity(W4dEntity* pEntity, bool on)
{
    Entities& entities = pDomainImpl_->intersecting_;
    // Adding an entity twice or removing an absent one changes nothing, so the list gains no
    // duplicates here.
    const auto it = std::find(entities.begin(), entities.end(), pEntity);
    if (on && it == entities.end())
        entities.push_back(pEntity);
    else if (!on && it != entities.end())
        entities.erase(it);
}

const W4dEntity::Entities& W4dDomain::intersectingEntities() const
{
    return pDomainImpl_->intersecting_;
}

const W4dDomain::Portals& W4dDomain::portals() const
{
    return pDomainImpl_->portals_;
}

void W4dDomain::addPortal(W4dPortal* pPortal)
{
    pDomainImpl_->portals_.push_back(pPortal);
}

void W4dDomain::removePortal(W4dPortal* pPortal)
{
    // A portal may withdraw when this domain has no record.
    if (pDomainImpl_)
        pDomainImpl_->portals_.remove(pPortal);
}

// Takes apart domains whose read broke off. A portal can be listed by more than one of them, so
// the portals are gathered without duplicates and the lists emptied before anything is deleted;
// otherwise the domains' own destructors would free them again.
void W4dDomain::discardAfterFailedRead(const ctl_pvector<W4dDomain>& domains)
{
    ctl_pvector<W4dPortal> portals;
    for (W4dDomain* pDomain : domains)
    {
        if (!pDomain->pDomainImpl_)
            continue;
        for (W4dPortal* pPortal : pDomain->pDomainImpl_->portals_)
            if (pPortal && std::find(portals.begin(), portals.end(), pPortal) == portals.end())
                portals.push_back(pPortal);
        pDomain->pDomainImpl_->portals_.clear();
        pDomain->pDomainImpl_->intersecting_.clear();
    }
    for (W4dPortal* pPortal : portals)
    {
        // Both ends are dropped first, so the portal no longer refers to the domains when it is
        // deleted.
        pPortal->forgetDomain(pPortal->fromDomain());
        pPortal->forgetDomain(pPortal->toDomain());
        delete pPortal;
    }
}

// Pass a number that no earlier search has left on these entities: those still stamped with it are
// skipped as already seen.
bool W4dDomain::findIntersection(const MexLine3d& line, float maxDistance, std::uint32_t searchNumber,
                                 Accuracy accuracy, W4dEntity** ppHit, float* pDistance, std::uint32_t filterFlags)
{
    W4dLineTestFilter filter(filterFlags);
    const W4dDomainSearch search(line, searchNumber, accuracy, filter);
    return findIntersectionRecursive(search, maxDistance, ppHit, pDistance);
}

bool W4dDomain::findIntersectionRecursive(const W4dDomainSearch& search, float maxDistance, W4dEntity** ppHit,
                                          float* pDistance)
{
    LineSearch lineSearch{search};
    // Starting at maxDistance makes entities farther away fail the same test as those behind a
    // nearer hit.
    float best = maxDistance;
    // On a miss the caller's outputs are left untouched.
    if (!lineSearch.domainSearch(*this, &best))
        return false;
    *ppHit = lineSearch.pHit;
    *pDistance = best;
    return true;
}

void W4dDomain::debugPrint(std::ostream& out) const
{
    out << "Start W4dDomain ";
    baseWriteAddress(out, this);
    out << "\nportals " << portals().size() << " intersecting " << intersectingEntities().size() << '\n';
    out << "End   W4dDomain ";
    baseWriteAddress(out, this);
    out << '\n';
}

void perWrite(PerOstream& out, const W4dDomain& domain)
{
    out << static_cast<const W4dEntity&>(domain);
    out << static_cast<const W4dDomainImpl*>(domain.pDomainImpl_);
}

void perRead(PerIstream& in, W4dDomain& domain)
{
    in >> static_cast<W4dEntity&>(domain);
    delete domain.pDomainImpl_;
    domain.pDomainImpl_ = nullptr;
    perReadOwnedPointer(in, domain.pDomainImpl_);
    // A null in the stream still gives an empty record, because the accessors dereference the
    // pointer without a test.
    if (!domain.pDomainImpl_)
        domain.pDomainImpl_ = new W4dDomainImpl();
}

void perWrite(PerOstream& out, const W4dDomainImpl& impl)
{
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &impl.portals_, "ctl_list");
    out << static_cast<unsigned long>(impl.portals_.size());
    for (const W4dPortal* pPortal : impl.portals_)
        out << pPortal;
    persistence.writeObjectPost(out, &impl.portals_, "ctl_list");
}

void perRead(PerIstream& in, W4dDomainImpl& impl)
{
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &impl.portals_, "ctl_list", perTypeKey<W4dDomain::Portals>());
    unsigned long count = 0;
    in >> count;
    // Each portal takes at least a pointer tag and an id.
    if (count > in.bytesLeft() / 5 && in.knowsSize())
    {
        // With 40 bytes left at most 8 portals can follow, so a count of 9 fails here before a
        // list entry is made.
        in.fail("portal count beyond the data");
        return;
    }
    for (unsigned long i = 0; i < count && !in.failed(); ++i)
    {
        // The slot is added first and then read in place. If the read yields no portal the slot
        // stays null, which the search and the destructor test for.
        impl.portals_.push_back(nullptr);
        in >> impl.portals_.back();
    }
    persistence.readObjectPost(in, &impl.portals_, "ctl_list");
}
