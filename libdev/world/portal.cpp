/*
 * Joins two domains through a four-cornered opening and answers which way it is open, where it
 * lies in the world and whether a line passes through it. The corners are stored in the from
 * domain's frame. Their world copy is rebuilt on request, when the stamp of that domain's
 * transform differs from the one recorded with the copy. The domains list the portal and the
 * portal points back at them, so its destructor leaves their lists, and forgetDomain cuts the
 * pointer to a domain that goes first.
 */
#include "world/portal.hpp"

#include "base/debugprint.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "world/domain.hpp"

#include <algorithm>
#include <ostream>

W4dPortal::W4dPortal(W4dDomain* pFrom, W4dDomain* pTo, const MexQuad3d& aperture)
    : pFrom_(pFrom), pTo_(pTo), aperture_(aperture), worldStamp_(MexTransform3d().stamp())
{
    // Both pointers are used here without a test, so neither domain may be null.
    pFrom->addPortal(this);
    pTo->addPortal(this);
    computeWorldAperture();
}

W4dPortal::W4dPortal(PerConstructor) : worldStamp_(MexTransform3d().stamp())
{
}

W4dPortal::~W4dPortal()
{
    // An end is null once forgetDomain has cleared it, and then there is no list to leave.
    if (pFrom_)
        pFrom_->removePortal(this);
    if (pTo_ && pTo_ != pFrom_)
        pTo_->removePortal(this);
}

void W4dPortal::forgetDomain(const W4dDomain* pDomain)
{
    if (pFrom_ == pDomain)
        pFrom_ = nullptr;
    if (pTo_ == pDomain)
        pTo_ = nullptr;
}

bool W4dPortal::isOpenFrom(const W4dDomain* pDomain) const
{
    // Each side has its own flag, so a portal can be open one way and closed the other.
    return pDomain == pFrom_ ? openFromFrom_ : openFromTo_;
}

void W4dPortal::openFrom(const W4dDomain* pDomain, bool open)
{
    (pDomain == pFrom_ ? openFromFrom_ : openFromTo_) = open;
}

W4dDomain* W4dPortal::otherSide(const W4dDomain* pDomain) const
{
    // A domain that is neither end gets the from domain. The result is null when forgetDomain has
    // cleared that end.
    return pDomain == pFrom_ ? pTo_ : pFrom_;
}

void W4dPortal::computeWorldAperture()
{
    const MexTransform3d& global = pFrom_->globalTransform();
    for (int i = 0; i < 4; ++i)
    {
        // The transform works in place, so the corner is copied first and aperture_ keeps its
        // local value.
        worldAperture_.vertex(i) = aperture_.vertex(i);
        global.transform(worldAperture_.vertex(i));
    }
    worldStamp_ = global.stamp();
}

const MexQuad3d& W4dPortal::worldAperture()
{
    // Without a from domain there is no transform to follow, and the corners computed last are
    // returned.
    if (pFrom_ && pFrom_->globalTransform().stamp() != worldStamp_)
        computeWorldAperture();
    return worldAperture_;
}

bool W4dPortal::lineCrosses(const MexLine3d& line, float maxDistance) const
{
    if (!pFrom_)
        return false;
    const MexTransform3d& global = pFrom_->globalTransform();
    // The line is brought into the from domain's frame, where the corners are stored. The cached
    // world corners are not needed, so the method can stay const.
    MexPoint3d end1 = line.end1();
    MexPoint3d end2 = line.end2();
    global.transformInverse(end1);
    global.transformInverse(end2);
    // The box grows from the first corner. Corners (0,0,0), (2,0,0), (2,0,3) and (0,0,3) give low
    // (0,0,0) and high (2,0,3), flat in y.
    MexPoint3d low = aperture_.vertex(0);
    MexPoint3d high = low;
    for (int i = 1; i < 4; ++i)
    {
        const MexPoint3d& v = aperture_.vertex(i);
        low.set(std::min(low.x(), v.x()), std::min(low.y(), v.y()), std::min(low.z(), v.z()));
        high.set(std::max(high.x(), v.x()), std::max(high.y(), v.y()), std::max(high.z(), v.z()));
    }
    float entry = 0.0f;
    float exit = 0.0f;
    // Widened: an aperture is flat, its box has no thickness.
    return MexAlignedBox3d(low, high).intersects(MexLine3d(end1, end2), entry, exit, true) && entry <= maxDistance;
}

void perWrite(PerOstream& out, const W4dPortal& portal)
{
    // The order must match perRead. The world corners and both stamps are not written, since
    // perRead sets them afresh.
    perWriteReference(out, portal.pFrom_);
    perWriteReference(out, portal.pTo_);
    out << portal.openFromFrom_ << portal.openFromTo_;
    out << portal.aperture_;
}

void perRead(PerIstream& in, W4dPortal& portal)
{
    // Into the fields themselves: a domain read later is set at the end of the item.
    perReadReference(in, portal.pFrom_);
    perReadReference(in, portal.pTo_);
    in >> portal.openFromFrom_ >> portal.openFromTo_;
    in >> portal.aperture_;
    // The local corners fill the cache under a default transform's stamp, so worldAperture
    // recomputes them once it finds another stamp on the from domain.
    portal.worldAperture_ = portal.aperture_;
    portal.worldStamp_ = MexTransform3d().stamp();
    portal.passStamp_ = 0;
}

std::ostream& operator<<(std::ostream& out, const W4dPortal& portal)
{
    baseWriteDebugStart(out, "W4dPortal", &portal);
    out << "from ";
    baseWriteAddress(out, portal.pFrom_);
    out << " to ";
    baseWriteAddress(out, portal.pTo_);
    out << " aperture " << portal.aperture_ << '\n';
    baseWriteDebugEnd(out, "W4dPortal", &portal);
    return out;
}
