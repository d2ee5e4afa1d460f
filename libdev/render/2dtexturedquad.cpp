/*
 * Computes the four corners of a rectangle in pixels at each render and draws them as two
 * triangles. render needs a current 2D device lock and sets its pixel mode, then places the
 * corners in one of two ways: exact positions, or whole pixels when pixel-aligned. The group's
 * indices are filled once in the constructor; positions, UVs and colour are written anew each
 * time, so changes to them show at the next render.
 */
#include "render/2dtexturedquad.hpp"

#include "render/2ddevicelock.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/trigroup.hpp"

#include <cmath>

namespace
{
// Two triangles that share the diagonal from corner 0 to corner 2.
const std::uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
} // namespace

Ren2dTexturedQuad::Ren2dTexturedQuad(const RenMaterial& material, float width, float height)
    : pGroup_(new RenIColouredTriGroup(4, 6)), material_(material), width_(width), height_(height)
{
    pGroup_->fill(quadIndices);
}

Ren2dTexturedQuad::~Ren2dTexturedQuad()
{
    retire(pGroup_);
}

void Ren2dTexturedQuad::render(const MexTransform2d& placement, double depth, double scale,
                               const RenUVTransform* pUVTransform)
{
    Ren2dDeviceLock* pLock = Ren2dDeviceLock::current();
    if (!pLock)
        return; // pixel corners mean nothing outside two-dimensional drawing
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    // The corners already hold the placement, so the world transform must be the identity or they
    // would be moved twice.
    pDevice->transformManager().setWorldTransform(MexTransform3d());
    pLock->setMode(Ren2dDeviceLock::PIXELS);

    const Ren2dFrame frame = ren2dFrame(*pDevice);
    const double sx = frame.viewport.width / frame.window.width;
    const double sy = frame.viewport.height / frame.window.height;
    const auto toPixels = [&](const MexPoint2d& p) {
        // With a viewport at x 100, a window at x 0 and sx 2, a point at 50 lands on pixel 100 +
        // 50 * 2 = 200.
        return MexPoint2d(float(frame.viewport.x + (p.x() - frame.window.x) * sx),
                          float(frame.viewport.y + (p.y() - frame.window.y) * sy));
    };

    // Bottom left, top left, top right, bottom right.
    MexPoint2d corners[4];
    if (!pixelAligned_)
    {
        // Here the offsets are scaled and rotated in view-window units, and converted to pixels
        // last.
        const float hw = float(width_ * scale / 2);
        const float hh = float(height_ * scale / 2);
        const MexPoint2d offsets[4] = {MexPoint2d(-hw, hh), MexPoint2d(-hw, -hh), MexPoint2d(hw, -hh), MexPoint2d(hw, hh)};
        for (int i = 0; i < 4; ++i)
        {
            MexPoint2d p = offsets[i];
            placement.transform(p);
            corners[i] = toPixels(p);
        }
    }
    else
    {
        const MexPoint2d origin = toPixels(placement.position());
        const double ox = std::floor(origin.x());
        const double oy = std::floor(origin.y());
        const double w = width_ * sx * scale;
        const double h = height_ * sy * scale;
        // Halves are rounded up to whole pixels on the left and top, and the rest goes to the
        // other side: a width of 5 runs from -3 to 2, a width of 4 from -2 to 2.
        const double fw = std::floor((w + 1) / 2);
        const double fh = std::floor((h + 1) / 2);
        const MexVec2 offsets[4] = {MexVec2(float(-fw), float(h - fh)), MexVec2(float(-fw), float(-fh)),
                                    MexVec2(float(w - fw), float(-fh)), MexVec2(float(w - fw), float(h - fh))};
        for (int i = 0; i < 4; ++i)
        {
            MexVec2 v = offsets[i];
            placement.transform(v); // the rotation part only
            // Rotation can leave fractions, so each offset is rounded again before it is added to
            // the whole-pixel origin.
            corners[i] = MexPoint2d(float(ox + std::floor(v.x() + 0.5)), float(oy + std::floor(v.y() + 0.5)));
        }
    }

    const std::uint32_t colour = material_.diffuse().asD3DColour();
    // Maps the corner order used here to that of uv(): corner 0, bottom left, takes uvs_[2].
    const std::size_t uvOfCorner[4] = {2, 0, 1, 3};
    RenIColouredVertex vertices[4];
    for (int i = 0; i < 4; ++i)
    {
        vertices[i] = RenIColouredVertex(MexPoint3d(corners[i].x(), corners[i].y(), float(depth)), MexVec3(0, 0, -1),
                                         uvs_[uvOfCorner[i]]);
        vertices[i].colour = colour;
    }
    pGroup_->setVertices(vertices, 4);
    drawGroup(*pGroup_, material_, pUVTransform);
}

std::ostream& operator<<(std::ostream& out, const Ren2dTexturedQuad& quad)
{
    return out << "Ren2dTexturedQuad " << quad.width_ << " x " << quad.height_
               << (quad.pixelAligned_ ? " pixel-aligned, " : ", ") << quad.material_;
}
