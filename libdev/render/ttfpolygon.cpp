/*
 * Flat polygons that turn to face the camera, with a texture coordinate per vertex. A derived
 * class lays out its vertices around a local origin in the plane z = 0 through computeVertices,
 * and faceTransform supplies the matrix that turns that plane to the viewer and carries the origin
 * to the polygon's position. The camera rotation is held in one cache that all polygons share, so
 * it is rebuilt only when the camera's transform stamp differs. Changes to position or size end in
 * markChanged, and a polygon's vertex count is settled at construction.
 */
#include "render/ttfpolygon.hpp"

#include "render/camera.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/ttfimpl.hpp"

#include "maths/coordsystem.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace gfx = platform::gfx;

namespace
{
// The rotation all polygons share, with the stamp of the camera transform it was built from.
struct RenTTFRotationCache
{
    // Tells an empty cache from one filled at stamp 0, since a stamp comparison alone could match
    // the initial value.
    bool built = false;
    std::uint64_t stamp = 0;
    // Only rows 0 to 2 outlast a call; row 3 is rewritten for each polygon.
    gfx::Matrix rotation = gfx::Matrix::identity();
};

RenTTFRotationCache& rotationCache()
{
    static RenTTFRotationCache cache;
    return cache;
}

const RenTTFPolygon::Indices& rectangleIndices()
{
    // Both triangles share the diagonal 0-2 and run the same way round: clockwise with x to the
    // right and y up, given the corner order of RenTTFRectangle::computeVertices. Reordering the
    // corners there means changing this list and the constructor's UVs too.
    static const RenTTFPolygon::Indices indices = [] {
        RenTTFPolygon::Indices list;
        for (std::uint16_t i : {3, 0, 2, 0, 1, 2})
            list.push_back(i);
        return list;
    }();
    return indices;
}
} // namespace

// The base receives the address of position_ before that member is constructed, so it must not
// read the point during its own construction.
RenTTFPolygon::RenTTFPolygon(std::uint16_t nVertices, const Indices* pIndices) : RenIFacingPolygon(&position_)
{
    setImpl(new RenTTFImpl(this, nVertices, pIndices));
}

// The copy hands the base its own position_, not the source's; otherwise it would follow the
// polygon it was copied from. The new impl is likewise tied to this object.
RenTTFPolygon::RenTTFPolygon(const RenTTFPolygon& other)
    : RenIFacingPolygon(other, &position_), position_(other.position_)
{
    setImpl(new RenTTFImpl(other.impl(), this));
}

RenTTFPolygon::~RenTTFPolygon() = default;

void RenTTFPolygon::faceTransform(const RenCamera& camera, gfx::Matrix& out) const
{
    RenTTFRotationCache& cache = rotationCache();
    const MexTransform3d& view = camera.transform();
    if (!cache.built || cache.stamp != view.stamp())
    {
        cache.built = true;
        cache.stamp = view.stamp();
        // The camera's y axis serves as the polygon's x and its z axis as the polygon's y, which
        // leaves the camera's x for the line of sight.
        MexVec3 yAxis;
        MexVec3 zAxis;
        view.yBasis(yAxis);
        view.zBasis(zAxis);
        MexTransform3d facing;
        facing.setFromAxes(MexTransform3d::X_XY, yAxis, zAxis, MexPoint3d(0, 0, 0));
        // The polygon's x runs to the right of the screen, its z along the line of sight: in the
        // left-handed convention the view matrix draws the camera's -y on the right (RenCamera's
        // pointAt and project agree), so x turns over there and the frame is a mirror image.
        if (!MexCoordSystem::instance().isRightHanded())
        {
            MexVec3 across, up, along;
            facing.xBasis(across);
            facing.yBasis(up);
            facing.zBasis(along);
            across *= -1.0f;
            facing = MexTransform3d(across, up, along, MexPoint3d(0, 0, 0));
        }
        cache.rotation = renMatrixOf(facing);
    }
    RenTransformManager& world = RenIDevice::pRenIDev()->transformManager();
    const gfx::Matrix w = world.liveMatrix();
    const float x = position_.x(), y = position_.y(), z = position_.z();
    // Row 3 is the position as a row vector times the live matrix: with no rotation, a translation
    // of (10, 0, 0) and position (1, 2, 3) it becomes (11, 2, 3). The live matrix's rotation moves
    // the position but never enters rows 0 to 2, so the polygon keeps facing the camera inside a
    // rotated frame.
    for (int c = 0; c < 3; ++c)
        cache.rotation.m[3][c] = x * w.m[0][c] + y * w.m[1][c] + z * w.m[2][c] + w.m[3][c];
    // Scaling is applied to the copy. Done on the cache, it would build up from one polygon to the
    // next.
    out = cache.rotation;
    world.currentScale().applyUniformToRows(out);
}

void RenTTFPolygon::setPosition(const MexPoint3d& position)
{
    position_ = position;
    markChanged();
}

std::uint16_t RenTTFPolygon::nVertices() const
{
    return impl().nVertices();
}

void perWrite(PerOstream& out, const RenTTFPolygon& polygon)
{
    // No vertex count is written, so the reader must already have as many vertices as the writer
    // had.
    out << polygon.position_ << polygon.depthOffset() << polygon.material();
    for (std::uint16_t i = 0; i < polygon.nVertices(); ++i)
        out << polygon.vertexUV(i);
}

void perRead(PerIstream& in, RenTTFPolygon& polygon)
{
    float offset = 0;
    RenMaterial material;
    in >> polygon.position_ >> offset >> material;
    // As many UVs as the kind has vertices.
    for (std::uint16_t i = 0; i < polygon.nVertices(); ++i)
    {
        MexPoint2d uv;
        in >> uv;
        polygon.setVertexUV(i, uv);
    }
    polygon.setDepthOffset(offset);
    polygon.setMaterial(material);
    polygon.markChanged();
}

std::ostream& operator<<(std::ostream& out, const RenTTFPolygon& polygon)
{
    polygon.print(out);
    return out;
}

RenTTFRectangle::RenTTFRectangle() : RenTTFPolygon(4, &rectangleIndices())
{
    // v runs against y: the bottom corners 0 and 3 get v = 1, the top corners 1 and 2 get v = 0.
    setVertexUV(0, MexPoint2d(0, 1));
    setVertexUV(1, MexPoint2d(0, 0));
    setVertexUV(2, MexPoint2d(1, 0));
    setVertexUV(3, MexPoint2d(1, 1));
}

RenTTFRectangle::RenTTFRectangle(const RenTTFRectangle& other)
    : RenTTFPolygon(other), width_(other.width_), height_(other.height_)
{
}

RenTTFRectangle::~RenTTFRectangle() = default;

void RenTTFRectangle::setWidth(float width)
{
    width_ = width;
    markChanged();
}

void RenTTFRectangle::setHeight(float height)
{
    height_ = height;
    markChanged();
}

void RenTTFRectangle::scale(double factor)
{
    // Scales about the origin of the position's coordinates, not about the rectangle's centre:
    // factor 2 turns a 4 by 1 rectangle at (1, 2, 3) into 8 by 2 at (2, 4, 6). The sizes are set
    // first because setPosition then marks the whole change.
    const float f = static_cast<float>(factor);
    width_ *= f;
    height_ *= f;
    const MexPoint3d& p = position();
    setPosition(MexPoint3d(p.x() * f, p.y() * f, p.z() * f));
}

void RenTTFRectangle::computeVertices(ctl_vector<RenIBasicVertex>& vertices) const
{
    const float w = width_ / 2;
    const float h = height_ / 2;
    // Width 4 and height 2 give (-2, -1), (-2, 1), (2, 1), (2, -1). The vector is written in
    // place, so it must already hold four records.
    const float corners[4][2] = {{-w, -h}, {-w, h}, {w, h}, {w, -h}};
    for (int i = 0; i < 4; ++i)
    {
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
        vertices[i].z = 0;
    }
}

void perWrite(PerOstream& out, const RenTTFRectangle& rectangle)
{
    out << static_cast<const RenTTFPolygon&>(rectangle) << rectangle.width_ << rectangle.height_;
}

void perRead(PerIstream& in, RenTTFRectangle& rectangle)
{
    in >> static_cast<RenTTFPolygon&>(rectangle) >> rectangle.width_ >> rectangle.height_;
    // The base part marked its change before the width and height were read, so they need a mark
    // of their own.
    rectangle.markChanged();
}

float RenTTFRectangle::radius() const
{
    return std::max(width_, height_) / 2;
}

void RenTTFRectangle::print(std::ostream& out) const
{
    out << "TTF rectangle: " << position() << " w=" << width_ << " h=" << height_ << " depth off=" << depthOffset()
        << " " << material();
}

// The points are copied, so the caller's array need only last for this call; it must hold at least
// n points.
RenTTFAdaptor::RenTTFAdaptor(const MexPoint2d* points, std::uint16_t n, const Indices* pIndices)
    : RenTTFPolygon(n, pIndices), points_(new MexPoint2d[n]), nPoints_(n)
{
    std::copy(points, points + n, points_.get());
}

RenTTFAdaptor::RenTTFAdaptor(const RenTTFAdaptor& other)
    : RenTTFPolygon(other), points_(new MexPoint2d[other.nPoints_]), nPoints_(other.nPoints_)
{
    std::copy(other.points_.get(), other.points_.get() + nPoints_, points_.get());
}

RenTTFAdaptor::~RenTTFAdaptor() = default;

void RenTTFAdaptor::computeVertices(ctl_vector<RenIBasicVertex>& vertices) const
{
    for (std::uint16_t i = 0; i < nPoints_; ++i)
    {
        vertices[i].x = points_[i].x();
        vertices[i].y = points_[i].y();
        vertices[i].z = 0;
    }
}

float RenTTFAdaptor::radius() const
{
    // Distance of the farthest point from the local origin, not from the middle of the outline: a
    // farthest point (3, 4) gives 5. Without points it is 0.
    float largest = 0;
    for (std::uint16_t i = 0; i < nPoints_; ++i)
        largest = std::max(largest, std::hypot(points_[i].x(), points_[i].y()));
    return largest;
}

void RenTTFAdaptor::print(std::ostream& out) const
{
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (std::uint16_t i = 0; i < nPoints_; ++i)
    {
        const MexPoint2d& p = points_[i];
        // The first point seeds the box, so the origin is not drawn into it: x values from 2 to 5
        // print w=3, not 5.
        xMin = i == 0 ? p.x() : std::min(xMin, p.x());
        xMax = i == 0 ? p.x() : std::max(xMax, p.x());
        yMin = i == 0 ? p.y() : std::min(yMin, p.y());
        yMax = i == 0 ? p.y() : std::max(yMax, p.y());
    }
    out << "TTF adaptor: " << position() << " w=" << xMax - xMin << " h=" << yMax - yMin
        << " depth off=" << depthOffset() << " " << material();
}
