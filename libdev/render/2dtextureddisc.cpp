/*
 * Builds a fan of triangles around a centre vertex once, in the constructor, and afterwards only
 * moves it with the world transform. render needs a current 2D device lock; it turns the
 * placement, depth and scale into that transform, selects view-window coordinates and passes the
 * group to drawGroup. The destructor retires the group instead of deleting it, as the frame may
 * still refer to it.
 */
#include "render/2dtextureddisc.hpp"

#include "render/2ddevicelock.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/scale.hpp"
#include "render/trigroup.hpp"

#include "maths/vec2.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// At least one segment; at most as many as 16-bit indices and a vertex count allow.
std::uint32_t segmentsOf(std::uint32_t n)
{
    // The centre adds one vertex, so 65534 segments make 65535 vertices, the most a 16-bit count
    // holds. A request for 0 becomes 1.
    return std::clamp<std::uint32_t>(n, 1, 65534);
}
} // namespace

// nSegments_ is declared before pGroup_, so the group is sized from the clamped count; the order
// of the members matters.
Ren2dTexturedDisc::Ren2dTexturedDisc(const RenMaterial& material, std::uint32_t nSegments, float radius)
    : material_(material), nSegments_(segmentsOf(nSegments)), radius_(radius),
      pGroup_(new RenIColouredTriGroup(std::uint16_t(nSegments_ + 1), 3 * nSegments_))
{
    const std::uint32_t n = nSegments_;
    const std::uint32_t colour = material_.diffuse().asD3DColour();
    const MexVec3 normal(0, 0, -1);
    std::vector<RenIColouredVertex> vertices(n + 1);
    vertices[0] = RenIColouredVertex(MexPoint3d(0, 0, 0), normal, MexPoint2d(0.5f, 0.5f));
    // Each rim point is the last one turned by this step, so sine and cosine are computed once.
    // The circle has radius 0.5 to serve for the UVs too: with 4 segments, vertex 1 is at (radius,
    // 0) with UV (1, 0.5) and vertex 2 at (0, radius) with UV (0.5, 1).
    const double step = 2.0 * M_PI / n;
    const double c = std::cos(step);
    const double s = std::sin(step);
    double px = 0.5;
    double py = 0.0;
    for (std::uint32_t k = 1; k <= n; ++k)
    {
        vertices[k] = RenIColouredVertex(MexPoint3d(float(2 * radius_ * px), float(2 * radius_ * py), 0), normal,
                                         MexPoint2d(float(px + 0.5), float(py + 0.5)));
        const double x = px * c - py * s;
        py = px * s + py * c;
        px = x;
    }
    for (RenIColouredVertex& v : vertices)
        v.colour = colour;
    std::vector<std::uint16_t> indices;
    indices.reserve(3 * n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        indices.push_back(0);
        indices.push_back(std::uint16_t(i % n + 1));
        // The modulo closes the rim: with 4 segments the last triangle is 0, 4, 1.
        indices.push_back(std::uint16_t((i + 1) % n + 1));
    }
    pGroup_->setQuad(vertices.data(), std::uint16_t(n + 1), indices);
}

Ren2dTexturedDisc::~Ren2dTexturedDisc()
{
    retire(pGroup_);
}

void Ren2dTexturedDisc::render(const MexTransform2d& placement, double depth, double scale,
                               const RenUVTransform* pUVTransform)
{
    Ren2dDeviceLock* pLock = Ren2dDeviceLock::current();
    if (!pLock)
        return; // view-window units mean nothing outside two-dimensional drawing
    MexVec2 x;
    placement.xBasis(x);
    const MexPoint2d t = placement.position();
    // The second axis is the first turned by a quarter, (x, y) to (-y, x), so just the placement's
    // x axis sets the rotation.
    const MexTransform3d world(MexVec3(x.x(), x.y(), 0), MexVec3(-x.y(), x.x(), 0), MexVec3(0, 0, 1),
                               MexPoint3d(t.x(), t.y(), float(depth)));
    RenScale uniform;
    uniform.x(float(scale));
    uniform.y(float(scale));
    uniform.z(float(scale));
    uniform.recomputeFlags();
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    pDevice->transformManager().setWorldTransform(world, uniform);
    pLock->setMode(Ren2dDeviceLock::VIEW_WINDOW);
    drawGroup(*pGroup_, material_, pUVTransform);
}

std::ostream& operator<<(std::ostream& out, const Ren2dTexturedDisc& disc)
{
    return out << "Ren2dTexturedDisc " << disc.nSegments_ << " segments, radius " << disc.radius_ << ", "
               << disc.material_;
}
