/*
 * Draws a flat outline of three or four points that turns about a fixed axis to face the camera.
 * The points are two-dimensional, x along the axis and y away from it: computeVertices() lays them
 * out in that plane, and faceTransform() makes the matrix that places the plane in the world for
 * one camera. The polygon holds the points and the axis, while the texture coordinates and the
 * material live in the impl, so makeImpl() must run before either is set. Changes to the points
 * are followed by markChanged().
 */
#include "render/spintfpolygon.hpp"

#include "render/camera.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/ttfimpl.hpp"

#include "maths/alignedbox3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace gfx = platform::gfx;

namespace
{
// Splits the quad along the diagonal from 0 to 2. Both triangles, 3 0 2 and 1 2 0, run the same
// way round as the outline 0 1 2 3. The list is static because makeImpl() passes on its address.
const RenTTFImpl::Indices& quadIndices()
{
    static const RenTTFImpl::Indices indices = [] {
        RenTTFImpl::Indices list;
        for (std::uint16_t i : {3, 0, 2, 1, 2, 0})
            list.push_back(i);
        return list;
    }();
    return indices;
}

const RenTTFImpl::Indices& triangleIndices()
{
    static const RenTTFImpl::Indices indices = [] {
        RenTTFImpl::Indices list;
        for (std::uint16_t i : {0, 1, 2})
            list.push_back(i);
        return list;
    }();
    return indices;
}

// Twice the area of the triangle, positive when a, b, c run counter-clockwise with y up: (0,0),
// (1,0), (0,1) gives 1. checkWinding() needs only the signs.
float signedArea(const MexPoint2d& a, const MexPoint2d& b, const MexPoint2d& c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

bool nearZero(const MexVec3& v)
{
    const float t = 0.0001f;
    return std::fabs(v.x()) < t && std::fabs(v.y()) < t && std::fabs(v.z()) < t;
}
} // namespace

void SpinAxis::set(const MexPoint3d& base, const MexVec3& direction)
{
    base_ = base;
    direction_ = direction;
    // Normalised before the test below, so its threshold applies to a unit vector and does not
    // depend on the length passed in.
    direction_.normalise();
    liesFlat_ = std::fabs(direction_.y()) < 0.0001f;
}

void perWrite(PerOstream& out, const SpinAxis& axis)
{
    out << axis.base_ << axis.direction_ << axis.liesFlat_;
}

void perRead(PerIstream& in, SpinAxis& axis)
{
    in >> axis.base_ >> axis.direction_ >> axis.liesFlat_;
}

std::ostream& operator<<(std::ostream& out, const SpinAxis& axis)
{
    return out << "SpinAxis base " << axis.base_ << " direction " << axis.direction_ << " flat " << axis.liesFlat_;
}

RenSpinTFPolygon::RenSpinTFPolygon(const Points& points, const Points& uvs, const RenMaterial& material,
                                   const SpinAxis& axis, bool defaultNormal)
    : RenIFacingPolygon(basePosition(axis_)), points_(points), axis_(axis), defaultNormal_(defaultNormal)
{
    // The points must be in place already, as their number decides the kind of impl. The texture
    // coordinates follow, and checkWinding() comes last because it may swap them together with the
    // points.
    makeImpl();
    const std::size_t n = std::min(uvs.size(), points_.size());
    for (std::size_t i = 0; i < n; ++i)
        impl().setUV(static_cast<std::uint16_t>(i), uvs[i]);
    impl().setMaterial(material);
    checkWinding();
}

// Starts with no points and no impl, so nVertices() is 0 until perRead() fills the polygon.
RenSpinTFPolygon::RenSpinTFPolygon() : RenIFacingPolygon(basePosition(axis_))
{
    points_.reserve(4);
}

RenSpinTFPolygon::RenSpinTFPolygon(const RenSpinTFPolygon& other)
    : RenIFacingPolygon(other, basePosition(axis_)), points_(other.points_), axis_(other.axis_),
      defaultNormal_(other.defaultNormal_), windingChecked_(other.windingChecked_)
{
    // The new impl is copied from the other one but is given this polygon as its owner.
    if (other.hasImpl())
        setImpl(new RenTTFImpl(other.impl(), this));
}

RenSpinTFPolygon::~RenSpinTFPolygon() = default;

void RenSpinTFPolygon::makeImpl()
{
    // Any number of points other than 4 is treated as a triangle.
    const bool quad = points_.size() == 4;
    setImpl(new RenTTFImpl(this, quad ? 4 : 3, quad ? &quadIndices() : &triangleIndices()));
}

// Puts four points into an order that goes round the outline, for callers that pass them crossed.
// Three points cannot cross, so a triangle is only marked as checked.
void RenSpinTFPolygon::checkWinding()
{
    if (points_.size() == 4)
    {
        const float x1 = signedArea(points_[0], points_[1], points_[2]);
        const float x2 = signedArea(points_[1], points_[2], points_[3]);
        const float x3 = signedArea(points_[2], points_[3], points_[0]);
        int a = -1, b = -1;
        // All three areas have the same sign when the outline is in order. For (0,0), (1,0),
        // (0,1), (1,1) they are 1, -1 and -1, so points 2 and 3 are swapped, which gives the
        // square (0,0), (1,0), (1,1), (0,1).
        if (x1 * x2 > 0 && x1 * x3 > 0)
        {
        }
        else if (x1 * x2 < 0 && x2 * x3 > 0)
            a = 2, b = 3;
        else
            a = 0, b = 3;
        if (a >= 0)
        {
            std::swap(points_[a], points_[b]);
            // The texture coordinates move with their points, so each corner keeps its part of the
            // texture.
            const MexPoint2d uvA = impl().uv(std::uint16_t(a));
            impl().setUV(std::uint16_t(a), impl().uv(std::uint16_t(b)));
            impl().setUV(std::uint16_t(b), uvA);
            markChanged();
        }
    }
    windingChecked_ = true;
}

void RenSpinTFPolygon::faceTransform(const RenCamera& camera, gfx::Matrix& out) const
{
    RenTransformManager& world = RenIDevice::pRenIDev()->transformManager();
    const gfx::Matrix w = world.liveMatrix();
    const MexVec3& d = axis_.direction();
    const MexPoint3d& b = axis_.base();
    // Vectors are rows multiplied from the left, with the translation in the fourth row. The axis
    // is a direction and leaves that row out; the base is a point and adds it.
    const MexVec3 worldAxis(d.x() * w.m[0][0] + d.y() * w.m[1][0] + d.z() * w.m[2][0],
                            d.x() * w.m[0][1] + d.y() * w.m[1][1] + d.z() * w.m[2][1],
                            d.x() * w.m[0][2] + d.y() * w.m[1][2] + d.z() * w.m[2][2]);
    const MexPoint3d worldBase(b.x() * w.m[0][0] + b.y() * w.m[1][0] + b.z() * w.m[2][0] + w.m[3][0],
                               b.x() * w.m[0][1] + b.y() * w.m[1][1] + b.z() * w.m[2][1] + w.m[3][1],
                               b.x() * w.m[0][2] + b.y() * w.m[1][2] + b.z() * w.m[2][2] + w.m[3][2]);

    const MexTransform3d& view = camera.transform();
    MexPoint3d eye = view.position();
    if (!camera.isPerspective())
    {
        // Without perspective, the camera's position sideways must not turn the polygon. The eye
        // is put one step back from the base along the view's x basis, in x and y, and keeps the
        // camera's height.
        MexVec3 viewing;
        view.xBasis(viewing);
        eye = MexPoint3d(worldBase.x() - viewing.x(), worldBase.y() - viewing.y(), eye.z());
    }

    MexVec3 second;
    // Perpendicular to both the axis and the line to the eye, so the plane it spans with the axis
    // is turned towards the eye.
    MexVec3::crossProduct(MexVec3(worldBase, eye), worldAxis, second);
    if (nearZero(second))
    {
        // With the eye in line with the axis the cross product vanishes, and any perpendicular
        // will do. This one is itself zero for an axis along z, where (0,0,1) falls through to
        // (1,0,0).
        second.set(worldAxis.y(), -worldAxis.x(), 0);
        if (nearZero(second))
            second.set(worldAxis.z(), 0, -worldAxis.x());
    }
    MexTransform3d facing;
    facing.setFromAxes(MexTransform3d::X_XY, worldAxis, second, worldBase);
    out = renMatrixOf(facing);
    // The matrix is built from directions alone, so the world's scale has to be put back on its
    // rows.
    world.currentScale().applyUniformToRows(out);
}

void RenSpinTFPolygon::computeVertices(ctl_vector<RenIBasicVertex>& vertices) const
{
    // Either the normal of the polygon's own plane or the axis direction, the same for all
    // vertices.
    const MexVec3 normal = defaultNormal_ ? MexVec3(0, 0, 1) : axis_.direction();
    const std::size_t n = std::min(points_.size(), vertices.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        RenIBasicVertex& v = vertices[i];
        v.x = points_[i].x();
        v.y = points_[i].y();
        v.z = 0;
        v.nx = normal.x();
        v.ny = normal.y();
        v.nz = normal.z();
    }
}

void RenSpinTFPolygon::setPoints(const Points& points)
{
    // The impl is not remade and the order is not checked again, so the new outline should have as
    // many points as the old one and already go round in order.
    points_ = points;
    markChanged();
}

// Encloses the polygon at every angle about its axis, so it does not depend on the camera. r is
// the greatest distance of a point from the axis. Without points the box shrinks to the axis base.
void RenSpinTFPolygon::boundingBox(MexAlignedBox3d& out) const
{
    float minX = 0, maxX = 0, r = 0;
    for (std::size_t i = 0; i < points_.size(); ++i)
    {
        const MexPoint2d& p = points_[i];
        minX = i == 0 ? p.x() : std::min(minX, p.x());
        maxX = i == 0 ? p.x() : std::max(maxX, p.x());
        r = std::max(r, std::fabs(p.y()));
    }
    const MexVec3& d = axis_.direction();
    const MexPoint3d& b = axis_.base();
    float low[3], high[3];
    const float dk[3] = {d.x(), d.y(), d.z()};
    const float bk[3] = {b.x(), b.y(), b.z()};
    // An axis exactly along +x, +y or +z needs no padding along itself. With base (10,0,0),
    // direction (1,0,0), x from 0 to 4 and r 2, the box runs from (10,-2,-2) to (14,2,2).
    const int along = d.x() == 1 ? 0 : d.y() == 1 ? 1 : d.z() == 1 ? 2 : -1;
    for (int k = 0; k < 3; ++k)
    {
        if (along >= 0)
        {
            low[k] = k == along ? minX : -r;
            high[k] = k == along ? maxX : r;
        }
        else
        {
            // For a slanted axis the two ends are padded by r in each direction, which may be
            // larger than needed but still encloses the polygon. With direction (0.6,0.8,0), x
            // from 0 to 5 and r 1, the x range is -1 to 4.
            low[k] = std::min(dk[k] * minX, dk[k] * maxX) - r;
            high[k] = std::max(dk[k] * minX, dk[k] * maxX) + r;
        }
        low[k] += bk[k];
        high[k] += bk[k];
    }
    out.setCorners(MexPoint3d(low[0], low[1], low[2]), MexPoint3d(high[0], high[1], high[2]));
}

std::uint16_t RenSpinTFPolygon::nVertices() const
{
    return hasImpl() ? impl().nVertices() : 0;
}

void perWrite(PerOstream& out, const RenSpinTFPolygon& polygon)
{
    // perRead() takes the values back in this same order. The number of texture coordinates is not
    // written, as it follows from the number of points.
    out << polygon.points_ << polygon.axis_ << polygon.windingChecked_ << polygon.material();
    for (std::uint16_t i = 0; i < polygon.nVertices(); ++i)
        out << polygon.vertexUV(i);
}

void perRead(PerIstream& in, RenSpinTFPolygon& polygon)
{
    in >> polygon.points_ >> polygon.axis_ >> polygon.windingChecked_;
    const std::size_t n = polygon.points_.size();
    // Checked before makeImpl(), which would take any other count for a triangle.
    if (!in.failed() && n != 3 && n != 4)
        in.fail("RenSpinTFPolygon: an outline of 3 or 4 points expected");
    if (in.failed())
    {
        polygon.points_.clear();
        return;
    }
    // The material and the texture coordinates that follow are stored in the impl, so it has to
    // exist before they are read.
    polygon.makeImpl();
    RenMaterial material;
    in >> material;
    polygon.impl().setMaterial(material);
    for (std::uint16_t i = 0; i < polygon.nVertices() && i < n; ++i)
    {
        MexPoint2d uv;
        in >> uv;
        polygon.impl().setUV(i, uv);
    }
    polygon.markChanged();
}

std::ostream& operator<<(std::ostream& out, const RenSpinTFPolygon& polygon)
{
    out << "RenSpinTFPolygon start" << std::endl;
    out << polygon.axis_ << " points " << polygon.points_.size() << " winding checked " << polygon.windingChecked_
        << std::endl;
    if (polygon.hasImpl())
        out << polygon.impl();
    out << "RenSpinTFPolygon end" << std::endl;
    return out;
}
