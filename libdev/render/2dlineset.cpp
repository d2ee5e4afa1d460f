/*
 * Turns stored line segments into screen-space vertices and draws them as one line list. An empty
 * set draws nothing; otherwise render puts the alpha steps around drawLines, which finds a pixel
 * origin, refills the vertex buffer, applies the material and issues the draw. The vertices are
 * rebuilt at each render, so a changed line or material shows at the next one.
 */
#include "render/2dlineset.hpp"

#include "render/2ddevicelock.hpp"
#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/matbody.hpp"
#include "render/multitexture.hpp"
#include "render/uvtransform.hpp"
#include "render/vertexdata.hpp"

#include "platform/gfx/device.hpp"

#include <cmath>

namespace gfx = platform::gfx;

Ren2dLineSet::Ren2dLineSet() : Ren2dLineSet(RenMaterial()) {}

Ren2dLineSet::Ren2dLineSet(const RenMaterial& material)
    : material_(material), pVertexData_(std::make_unique<RenITLVertexData>(RenIDevice::pRenIDev(), 32, 2))
{
}

Ren2dLineSet::~Ren2dLineSet() = default;

void Ren2dLineSet::insertLine(std::size_t index, const Ren2dLine& line)
{
    // An index equal to the size appends. The limit keeps the vertices at 2 * 32767 = 65534 at
    // most.
    if (lines_.size() >= maxLines || index > lines_.size())
        return;
    lines_.insert(lines_.begin() + std::ptrdiff_t(index), line);
}

void Ren2dLineSet::setLine(std::size_t index, const Ren2dLine& line)
{
    if (index < lines_.size())
        lines_[index] = line;
}

void Ren2dLineSet::render(const MexTransform2d& placement, double depth, double scale,
                          const RenUVTransform* pUVTransform)
{
    if (lines_.empty())
        return;
    const bool blending = beginAlpha(material_);
    drawLines(placement, depth, scale, pUVTransform);
    endAlpha(blending);
}

void Ren2dLineSet::drawLines(const MexTransform2d& placement, double z, double s, const RenUVTransform* pUVTransform)
{
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    // Only the position is taken from the placement: a rotation in it does not turn the lines.
    const MexPoint2d o = placement.position();
    const Ren2dFrame frame = ren2dFrame(*pDevice);
    const double kx = frame.viewport.width / frame.window.width;
    const double ky = frame.viewport.height / frame.window.height;
    // The origin is floored on its own and the end points are rounded relative to it. Rounding the
    // sums instead would let the shape change by a pixel as the placement moves by fractions of
    // one.
    const double x0 = std::floor(frame.viewport.x + (o.x() - frame.window.x) * kx);
    const double y0 = std::floor(frame.viewport.y + (o.y() - frame.window.y) * ky);

    const std::uint32_t colour = material_.diffuse().asD3DColour();
    static const std::uint32_t specular = RenColour(0.0f, 0.0f, 0.0f, 0.0f).asD3DColour();

    const std::size_t n = lines_.size();
    // The buffer grows when the lines need more room and is not shrunk here.
    if (pVertexData_->capacity() < 2 * n)
        pVertexData_->growTo(std::uint32_t(2 * n));
    pVertexData_->setVertexCount(0);
    {
        // The inner scope ends the lock before the buffer is drawn from.
        RenITLVertexData::WriteLock lock(*pVertexData_);
        const auto vertex = [&](const MexPoint2d& p) {
            // Rounds to the nearest pixel: with kx 2 and s 1.5, a point at 10.2 gives 30.6, so 31
            // pixels right of the origin.
            const float x = float(x0 + std::floor(p.x() * kx * s + 0.5));
            const float y = float(y0 + std::floor(p.y() * ky * s + 0.5));
            return RenITLVertex(x, y, float(z), float(1.0 / z), colour, specular, MexPoint2d(0, 0));
        };
        for (const Ren2dLine& line : lines_)
        {
            lock.appendRecord(vertex(line.start));
            lock.appendRecord(vertex(line.end));
        }
    }

    const RenIMatBody& body = material_.body();
    // A UV transform is ignored when the material has no texture effect set.
    if (pUVTransform && body.textureEffect().isSet())
        pUVTransform->applyToStage(pDevice, *body.textureEffect());
    const_cast<RenIMatBody&>(body).apply(pDevice, false);
    pVertexData_->selectFormat(*pDevice);
    pDevice->setStreamSource(0, pVertexData_->vertexBuffer(), 32);
    const std::uint32_t startIdx = 0;
    // The draw counts lines, not vertices: 3 lines are 6 vertices but a count of 3.
    const std::uint32_t numLines = std::uint32_t(n);
    renD3DChecker().checkResult(pDevice->d3dDevice()->drawPrimitive(gfx::PrimitiveType::lineList, startIdx, numLines),
                                "Line2d:301 d3dDev->DrawPrimitive(D3DPT_LINELIST, startIdx, numLines)");
}

std::ostream& operator<<(std::ostream& out, const Ren2dLineSet& set)
{
    out << "Ren2dLineSet " << set.lines_.size() << " line(s), " << set.material_;
    return out;
}
