#include "world/domain.hpp"

#include "base/debugprint.hpp"
#include "maths/line3d.hpp"
#include "maths/quad3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/linetestfilter.hpp"
#include "world/portal.hpp"
#include "world/root.hpp"

#include <algorithm>
#include <ostream>

namespace
{
W4dRoot* rootOf(W4dEntity* pEntity)
{
    while (pEntity->pParent())
        pEntity = pEntity->pParent();
    return pEntity->isRoot() ? static_cast<W4dRoot*>(pEntity) : nullptr;
}

// One line search: the filter, the search number, and the best hit so far.
struct LineSearch
{
    const MexLine3d& line;
    std::uint32_t searchNumber;
    W4dEntity::Accuracy accuracy;
    W4dLineTestFilter filter;
    W4dEntity* pHit = nullptr;

    bool entitySearch(W4dEntity& entity, float* pBest)
    {
        if (entity.linkId() == searchNumber || !entity.visible())
            return false;
        entity.linkId(searchNumber);
        int skipChildren = 0;
        const bool accepted = filter.accept(entity, &skipChildren);
        bool hit = false;
        if (accepted || entity.isClipper())
        {
            float distance = 0.0f;
            const bool crosses = entity.intersectsLine(line, &distance, accuracy);
            if (entity.isClipper())
            {
                if (!crosses)
                    return false;
            }
            else if (crosses && distance >= 0.0f && distance <= *pBest)
            {
                *pBest = distance;
                pHit = &entity;
                hit = true;
            }
        }
        if (!skipChildren)
            for (W4dEntity* pChild = entity.pFirstChild(); pChild && !filter.isFinished();
                 pChild = pChild->pNextSibling())
                if (!pChild->isDomain() && entitySearch(*pChild, pBest))
                    hit = true;
        return hit;
    }

    bool domainSearch(W4dDomain& domain, float* pBest)
    {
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
            if (!pPortal || !pPortal->isOpenFrom(&domain))
                continue;
            W4dDomain* pOther = pPortal->otherSide(&domain);
            if (pOther && pOther->linkId() != searchNumber && pPortal->lineCrosses(line, *pBest) &&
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

W4dDomain::W4dDomain(PerConstructor constructor) : W4dEntity(constructor), pDomainImpl_(nullptr)
{
}

W4dDomain::~W4dDomain()
{
    if (pDomainImpl_)
    {
        const Entities intersecting = pDomainImpl_->intersecting_;
        for (W4dEntity* pEntity : intersecting)
            pEntity->intersects(this, false);
        const Portals portals = pDomainImpl_->portals_;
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
    MexQuad3d aperture = quad;
    for (int i = 0; i < 4; ++i)
        transform.transform(aperture.vertex(i));
    return new W4dPortal(this, pOther, aperture);
}

void W4dDomain::intersectingEntity(W4dEntity* pEntity, bool on)
{
    Entities& entities = pDomainImpl_->intersecting_;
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
    if (pDomainImpl_)
        pDomainImpl_->portals_.remove(pPortal);
}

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
        pPortal->forgetDomain(pPortal->fromDomain());
        pPortal->forgetDomain(pPortal->toDomain());
        delete pPortal;
    }
}

bool W4dDomain::findIntersection(const MexLine3d& line, float maxDistance, std::uint32_t searchNumber,
                                 Accuracy accuracy, W4dEntity** ppHit, float* pDistance, std::uint32_t filterFlags)
{
    LineSearch search{line, searchNumber, accuracy, W4dLineTestFilter(filterFlags)};
    float best = maxDistance;
    if (!search.domainSearch(*this, &best))
        return false;
    *ppHit = search.pHit;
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
        in.fail("portal count beyond the data");
        return;
    }
    for (unsigned long i = 0; i < count && !in.failed(); ++i)
    {
        impl.portals_.push_back(nullptr);
        in >> impl.portals_.back();
    }
    persistence.readObjectPost(in, &impl.portals_, "ctl_list");
}
