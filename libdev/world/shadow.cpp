/*
 * Places shadow entities relative to the model they are children of. The projected kind moves a
 * separate offset child on every update, while the terrain kind moves itself, and only when its
 * parent's transform stamp has changed. clone() hands the new parent to a copying constructor,
 * which keeps the source's local transform but builds anew whatever is tied to the old tree, such
 * as the offset child or the remembered stamp.
 */
#include "world/shadow.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/root.hpp"
#include "world/specialentities.hpp"

#include <cmath>

namespace
{
// A stamp that no transform carries yet.
std::uint64_t freshStamp()
{
    // Used as the starting value of lastParentStamp_, so that the first comparison in update()
    // finds a difference and the shadow is placed.
    return MexTransform3d().stamp();
}

// Climbs to the topmost ancestor and returns null if that is not a root, as with a model that is
// not attached to a scene tree. The cast down relies on the isRoot() test.
W4dRoot* rootOf(const W4dEntity& entity)
{
    const W4dEntity* pTop = &entity;
    while (pTop->pParent())
        pTop = pTop->pParent();
    return pTop->isRoot() ? static_cast<W4dRoot*>(const_cast<W4dEntity*>(pTop)) : nullptr;
}
} // namespace

W4dShadow::W4dShadow(W4dEntity* pParent, const MexTransform3d& localTransform) : W4dEntity(pParent, localTransform)
{
    markAsShadow();
}

W4dShadow::W4dShadow(const W4dShadow& source, W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dEntity(source, pParent, localTransform)
{
    // Marked again here, so that the marks do not depend on what the entity copy carries over.
    markAsShadow();
}

W4dShadow::W4dShadow(PerConstructor constructor) : W4dEntity(constructor) {}

void W4dShadow::markAsShadow()
{
    setFlag(W4dEntityImpl::SHADOW_FLAG, true);
    doNotLight(true);
}

void perWrite(PerOstream& out, const W4dShadow& shadow)
{
    out << static_cast<const W4dEntity&>(shadow);
}

void perRead(PerIstream& in, W4dShadow& shadow)
{
    in >> static_cast<W4dEntity&>(shadow);
}

// Projected

W4dShadowProjected2d::W4dShadowProjected2d(W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dShadow(pParent, localTransform), pOffsetChild_(new W4dGeneric(this, MexTransform3d()))
{
}

W4dShadowProjected2d::W4dShadowProjected2d(const W4dShadowProjected2d& source, W4dEntity* pParent)
    : W4dShadow(source, pParent, source.localTransform())
{
    // The source's pointer names a child in the source's own tree, so the copy makes its own from
    // it. If the source has none the pointer stays null and update() does nothing.
    if (const W4dGeneric* pChild = source.offsetChild())
        pOffsetChild_ = new W4dGeneric(*pChild, this, pChild->localTransform());
}

W4dShadowProjected2d::W4dShadowProjected2d(PerConstructor constructor) : W4dShadow(constructor) {}

W4dGeneric* W4dShadowProjected2d::offsetChild() const
{
    // A stored file may name any entity: only a child of this shadow is used.
    for (W4dEntity* pChild = pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (pChild == pOffsetChild_)
            return pOffsetChild_;
    return nullptr;
}

void W4dShadowProjected2d::update()
{
    W4dGeneric* pChild = offsetChild();
    if (!pChild)
        return;
    // An earlier update may have hidden the child, so it is shown again before the height is
    // tested.
    pChild->visible(true);
    // World down, turned into the shadow's own axes by the inverse transform below.
    MexVec3 d(0, 0, -1);
    globalTransform().transformInverse(d);
    const float e = localTransform().position().z();
    // A shadow placed below its parent's origin plane has no level beneath it to fall on, so its
    // child is hidden.
    if (e < 0.0f)
    {
        pChild->visible(false);
        return;
    }
    // When the direction runs almost parallel to the shadow's own plane the division would give a
    // huge offset, so the child keeps its last placement.
    if (std::fabs(d.z()) > 0.0001f)
    {
        // The direction is stretched until it drops by e. With e = 1 and d = (0.6, 0, -0.8), k is
        // 1.25 and the offset (0.75, 0, -1).
        const float k = -e / d.z();
        MexVec3 scaled(d.x() * k, d.y() * k, d.z() * k);
        const float length = scaled.length();
        if (length > 2.0f)
        {
            // Limits the offset to a length of 2. With e = 2 and the same d the offset is (1.5, 0,
            // -2) with length 2.5, so it shrinks by 0.8 to (1.2, 0, -1.6).
            const float shrink = 2.0f / length;
            scaled = MexVec3(scaled.x() * shrink, scaled.y() * shrink, scaled.z() * shrink);
        }
        // The z value is the full -e rather than the shrunk one, so the limit shortens only the
        // sideways shift and the child stays on its level: (1.2, 0, -2) in the case above.
        pChild->localTransform(MexTransform3d(MexPoint3d(scaled.x(), scaled.y(), -e)));
    }
}

W4dShadow* W4dShadowProjected2d::clone(W4dEntity* pNewParent) const
{
    return new W4dShadowProjected2d(*this, pNewParent);
}

void perWrite(PerOstream& out, const W4dShadowProjected2d& shadow)
{
    out << static_cast<const W4dShadow&>(shadow);
    out << static_cast<const W4dGeneric*>(shadow.pOffsetChild_);
}

void perRead(PerIstream& in, W4dShadowProjected2d& shadow)
{
    in >> static_cast<W4dShadow&>(shadow);
    in >> shadow.pOffsetChild_;
}

// Fixed

W4dShadowFixed::W4dShadowFixed(W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dShadow(pParent, localTransform)
{
}

W4dShadowFixed::W4dShadowFixed(PerConstructor constructor) : W4dShadow(constructor) {}

W4dShadowFixed::W4dShadowFixed(const W4dShadowFixed& source, W4dEntity* pParent)
    : W4dShadow(source, pParent, source.localTransform())
{
}

W4dShadow* W4dShadowFixed::clone(W4dEntity* pNewParent) const
{
    return new W4dShadowFixed(*this, pNewParent);
}

void perWrite(PerOstream& out, const W4dShadowFixed& shadow)
{
    out << static_cast<const W4dShadow&>(shadow);
}

void perRead(PerIstream& in, W4dShadowFixed& shadow)
{
    in >> static_cast<W4dShadow&>(shadow);
}

// Terrain-projected

W4dShadowTerrainProjected::W4dShadowTerrainProjected(W4dEntity* pParent, float height)
    : W4dShadow(pParent, MexTransform3d(MexPoint3d(0, 0, height))), height_(height), lastParentStamp_(freshStamp())
{
}

W4dShadowTerrainProjected::W4dShadowTerrainProjected(PerConstructor constructor)
    : W4dShadow(constructor), lastParentStamp_(freshStamp())
{
}

void W4dShadowTerrainProjected::update()
{
    W4dRoot* pRoot = rootOf(*this);
    // Returns before the stamp is recorded, so the shadow is still placed at the first update
    // after a root, a terrain query and a parent are all there.
    if (!pRoot || !pRoot->hasTerrainQuery() || !pParent())
        return;
    const MexTransform3d& parent = pParent()->globalTransform();
    // Skips the terrain query while the parent has not moved. A change in the terrain alone does
    // not move the shadow.
    if (parent.stamp() == lastParentStamp_)
        return;
    lastParentStamp_ = parent.stamp();
    MexPoint3d point = parent.position();
    MexVec3 normal(0, 0, 1);
    pRoot->terrainQuery()->heightAndNormal(point, &normal);
    // The query works in world space, but the local transform is relative to the parent, so both
    // point and normal are brought into the parent's axes.
    parent.transformInverse(point);
    parent.transformInverse(normal);
    // Lifts the shadow off the ground along the normal. A ground point of (0, 0, -3) with normal
    // (0, 0, 1) and height 0.5 gives (0, 0, -2.5).
    const MexPoint3d position(point.x() + height_ * normal.x(), point.y() + height_ * normal.y(),
                              point.z() + height_ * normal.z());
    MexTransform3d placed;
    // The terrain normal tilts the shadow to the slope, and the parent's x direction fixes its
    // turn about that normal, so it turns with the model.
    placed.setFromAxes(MexTransform3d::Z_ZX, normal, MexVec3(1, 0, 0), position);
    localTransform(placed);
}

// The remembered stamp is not copied: it belongs to the source's parent, and the copy has to be
// placed under its own.
W4dShadowTerrainProjected::W4dShadowTerrainProjected(const W4dShadowTerrainProjected& source, W4dEntity* pParent)
    : W4dShadow(source, pParent, source.localTransform()), height_(source.height_), lastParentStamp_(freshStamp())
{
}

W4dShadow* W4dShadowTerrainProjected::clone(W4dEntity* pNewParent) const
{
    return new W4dShadowTerrainProjected(*this, pNewParent);
}

void perWrite(PerOstream& out, const W4dShadowTerrainProjected& shadow)
{
    out << static_cast<const W4dShadow&>(shadow);
    // The stamp is left out, since the constructor used for reading makes a fresh one and the next
    // update places the shadow again.
    out << shadow.height_;
}

void perRead(PerIstream& in, W4dShadowTerrainProjected& shadow)
{
    in >> static_cast<W4dShadow&>(shadow);
    in >> shadow.height_;
}
