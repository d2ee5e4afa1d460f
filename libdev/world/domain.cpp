#include "world/domain.hpp"

#include "world/impl/printframe.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/linetestfilter.hpp"
#include "world/root.hpp"

#include <algorithm>
#include <ostream>

namespace
{
W4dRoot* rootOf(W4dEntity* pEntity)
{
    while (pEntity && pEntity->pParent())
        pEntity = pEntity->pParent();
    return pEntity && pEntity->isRoot() ? static_cast<W4dRoot*>(pEntity) : nullptr;
}
} // namespace

W4dDomainImpl::W4dDomainImpl()
{
    intersectingEntities_.reserve(4);
}

W4dDomain::W4dDomain(W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dEntity(pParent, localTransform), pDomainImpl_(new W4dDomainImpl())
{
    setFlag(W4dEntityImpl::DOMAIN_FLAG, true);
    if (W4dRoot* pRoot = rootOf(this))
        pRoot->addToDomainCount(1);
}

W4dDomain::W4dDomain(PerConstructor) : W4dEntity(PerConstructor{}), pDomainImpl_(new W4dDomainImpl())
{
}

W4dDomain::~W4dDomain()
{
    if (!pDomainImpl_)
        return;
    while (!pDomainImpl_->intersectingEntities_.empty())
        pDomainImpl_->intersectingEntities_.back()->intersects(this, false);
    while (!pDomainImpl_->portals_.empty())
        delete pDomainImpl_->portals_.front();
    if (W4dRoot* pRoot = hasImplementation() ? rootOf(this) : nullptr)
        pRoot->addToDomainCount(-1);
    delete pDomainImpl_;
    pDomainImpl_ = nullptr;
}

bool W4dDomain::intersectsLine(const MexLine3d&, float*, Accuracy) const
{
    return false;
}

void W4dDomain::debugPrint(std::ostream& out) const
{
    w4dimpl::printStart(out, "W4dDomain", this);
    w4dimpl::printEnd(out, "W4dDomain", this);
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
    ctl_pvector<W4dEntity>& entities = pDomainImpl_->intersectingEntities_;
    const auto it = std::find(entities.begin(), entities.end(), pEntity);
    if (on)
    {
        if (it == entities.end())
            entities.push_back(pEntity);
    }
    else if (it != entities.end())
        entities.erase(it);
}

// Line search

struct W4dDomain::Search
{
    const MexLine3d& line;
    std::uint32_t id;
    Accuracy accuracy;
    W4dLineTestFilter& filter;
    W4dEntity* pHit = nullptr;

    // The entity and, unless the filter says otherwise, its children that are not domains.
    bool entitySearch(W4dEntity& entity, float* pBest)
    {
        if (entity.linkId() == id || !entity.visible())
            return false;
        entity.linkId(id);
        bool skipChildren = false;
        const bool test = filter.accept(entity, &skipChildren);
        bool hit = false;
        if (test || entity.isClipper())
        {
            float distance = 0.0f;
            const bool hits = entity.intersectsLine(line, &distance, accuracy);
            if (entity.isClipper())
            {
                if (!hits)
                    return false;
            }
            else if (hits && distance >= 0.0f && distance <= *pBest)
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
};

bool W4dDomain::domainSearch(Search& search, float* pBest)
{
    bool hit = search.entitySearch(*this, pBest);
    for (W4dEntity* pEntity : pDomainImpl_->intersectingEntities_)
    {
        if (search.filter.isFinished())
            break;
        if (search.entitySearch(*pEntity, pBest))
            hit = true;
    }
    for (W4dPortal* pPortal : pDomainImpl_->portals_)
    {
        if (search.filter.isFinished())
            break;
        if (!pPortal->isOpenFrom(this))
            continue;
        W4dDomain* pOther = pPortal->otherSide(this);
        if (pOther->linkId() == search.id || !pPortal->lineCrosses(search.line, *pBest))
            continue;
        float best = *pBest;
        if (pOther->domainSearch(search, &best))
        {
            *pBest = best;
            return true;
        }
    }
    return hit;
}

bool W4dDomain::findIntersection(const MexLine3d& line, float maxDistance, std::uint32_t searchId,
                                 Accuracy accuracy, W4dEntity** ppHit, float* pDistance, std::uint32_t filterFlags)
{
    W4dLineTestFilter filter(filterFlags);
    return findIntersection(line, maxDistance, searchId, accuracy, ppHit, pDistance, filter);
}

bool W4dDomain::findIntersection(const MexLine3d& line, float maxDistance, std::uint32_t searchId,
                                 Accuracy accuracy, W4dEntity** ppHit, float* pDistance, W4dLineTestFilter& filter)
{
    Search search{line, searchId, accuracy, filter};
    float best = maxDistance;
    if (!domainSearch(search, &best))
        return false;
    *ppHit = search.pHit;
    *pDistance = best;
    return true;
}

// Portal

W4dPortal::W4dPortal(W4dDomain* pFrom, W4dDomain* pTo, const MexQuad3d& aperture)
    : pFrom_(pFrom), pTo_(pTo), aperture_(aperture), worldStamp_(MexTransform3d().stamp())
{
    pFrom->portals().push_back(this);
    pTo->portals().push_back(this);
    worldAperture();
}

W4dPortal::W4dPortal(PerConstructor) : worldStamp_(MexTransform3d().stamp())
{
}

W4dPortal::~W4dPortal()
{
    if (pFrom_)
        pFrom_->portals().remove(this);
    if (pTo_ && pTo_ != pFrom_)
        pTo_->portals().remove(this);
}

bool W4dPortal::isOpenFrom(const W4dDomain* pDomain) const
{
    return pDomain == pFrom_ ? openFromFrom_ : openFromTo_;
}

void W4dPortal::openFrom(const W4dDomain* pDomain, bool open)
{
    (pDomain == pFrom_ ? openFromFrom_ : openFromTo_) = open;
}

W4dDomain* W4dPortal::otherSide(const W4dDomain* pDomain) const
{
    return pDomain == pFrom_ ? pTo_ : pFrom_;
}

const MexQuad3d& W4dPortal::worldAperture() const
{
    if (!pFrom_)
        return aperture_;
    const MexTransform3d& global = pFrom_->globalTransform();
    if (global.stamp() != worldStamp_)
    {
        worldStamp_ = global.stamp();
        for (int i = 0; i < 4; ++i)
        {
            worldAperture_.vertex(i) = aperture_.vertex(i);
            global.transform(worldAperture_.vertex(i));
        }
    }
    return worldAperture_;
}

bool W4dPortal::lineCrosses(const MexLine3d& line, float maxDistance) const
{
    const MexTransform3d& global = pFrom_->globalTransform();
    MexPoint3d end1 = line.end1();
    MexPoint3d end2 = line.end2();
    global.transformInverse(end1);
    global.transformInverse(end2);
    MexPoint3d low = aperture_.vertex(0);
    MexPoint3d high = aperture_.vertex(0);
    for (int i = 1; i < 4; ++i)
    {
        const MexPoint3d& p = aperture_.vertex(i);
        low.set(std::min(low.x(), p.x()), std::min(low.y(), p.y()), std::min(low.z(), p.z()));
        high.set(std::max(high.x(), p.x()), std::max(high.y(), p.y()), std::max(high.z(), p.z()));
    }
    float entry = 0.0f;
    float exit = 0.0f;
    return MexAlignedBox3d(low, high).intersects(MexLine3d(end1, end2), entry, exit, true) && entry <= maxDistance;
}
