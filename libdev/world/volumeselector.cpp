/*
 * Picks the entities seen through a screen rectangle. select turns the rectangle into five planes
 * through the eye, takes a new selection number and walks the domains outward from the camera's.
 * walk passes a domain and its intersecting entities to visit, then recurses through the portals
 * that the planes do not rule out. computeSides has to run first, since the walk reads eye_ and
 * normals_.
 */
#include "world/volumeselector.hpp"

#include "maths/alignedbox3d.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "world/domain.hpp"
#include "world/portal.hpp"
#include "world/entity.hpp"

W4dVolumeSelector::W4dVolumeSelector(const W4dEntity& camera, const MexQuad3d& quad) : camera_(camera), quad_(quad)
{
}

void W4dVolumeSelector::computeSides()
{
    const MexTransform3d& global = camera_.globalTransform();
    eye_ = global.position();
    for (int i = 0; i < 4; ++i)
    {
        const MexPoint3d& a = quad_.vertex(i);
        const MexPoint3d& b = quad_.vertex((i + 1) % 4);
        MexVec3::crossProduct(MexVec3(a.x(), a.y(), a.z()), MexVec3(b.x(), b.y(), b.z()), normals_[i]);
        // Two corners in line with the eye give a zero normal. Its dot product stays 0, so that
        // side rejects nothing.
        if (normals_[i].length() > 0.0f)
            normals_[i].normalise();
        global.transform(normals_[i]);
    }
    MexVec3 forward;
    global.xBasis(forward);
    // The fifth plane faces backwards, so a point behind the eye counts as outside.
    normals_[4] = forward * -1.0f;
}

bool W4dVolumeSelector::inside(const MexPoint3d& p) const
{
    const MexVec3 offset(eye_, p);
    for (const MexVec3& n : normals_)
        if (n.dotProduct(offset) > 0.0f)
            return false;
    return true;
}

W4dVolumeSelector::Entities W4dVolumeSelector::select()
{
    Entities result;
    result.reserve(256);
    computeSides();
    selection_ = std::int32_t(W4dEntity::nextUniqueId());
    W4dDomain* pDomain = camera_.containingDomain();
    if (pDomain)
        walk(*pDomain, 0, result);
    return result;
}

void W4dVolumeSelector::walk(W4dDomain& domain, int depth, Entities& result)
{
    ++depth;
    visit(domain, result);
    for (W4dEntity* pEntity : domain.intersectingEntities())
        visit(*pEntity, result);
    if (depth < DEPTH_LIMIT)
        for (W4dPortal* pPortal : domain.portals())
        {
            W4dDomain* pOther = pPortal->otherSide(&domain);
            if (pOther->linkId() == std::uint32_t(selection_))
                continue;
            const MexQuad3d& corners = pPortal->worldAperture();
            bool skip = false;
            // A portal is dropped when its four corners are outside one and the same side. Corners
            // outside different sides may still span the volume, so such a portal is followed.
            for (int side = 0; side < 5 && !skip; ++side)
            {
                bool allOut = true;
                for (int i = 0; i < 4 && allOut; ++i)
                    allOut = normals_[side].dotProduct(MexVec3(eye_, corners.vertex(i))) > 0.0f;
                skip = allOut;
            }
            if (!skip)
                walk(*pOther, depth, result);
        }
}

void W4dVolumeSelector::visit(W4dEntity& entity, Entities& result)
{
    const std::uint32_t mark = std::uint32_t(selection_);
    // The early return comes before the child loop, so an invisible entity hides its children too.
    if (entity.linkId() == mark || !entity.visible())
        return;
    if (entity.hasSubject())
    {
        MexPoint3d centre;
        entity.boundingVolume().box().centroid(centre);
        entity.globalTransform().transform(centre);
        if (inside(centre))
            result.push_back(&entity);
    }
    // Marked even when outside, so an entity met again through another domain is neither tested
    // nor listed twice.
    entity.linkId(mark);
    for (W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (!pChild->isDomain())
            visit(*pChild, result);
}
