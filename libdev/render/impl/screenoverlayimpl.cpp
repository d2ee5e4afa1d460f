/*
 * Draws a pixel buffer over the whole window as a grid of textured rectangles. The constructor
 * cuts the buffer's width and height into power-of-two pieces and builds one tile for each pair,
 * with its texture and its screen-space corners fixed at that moment. Each render copies the
 * buffer into every tile's texture again and draws it, so changed pixels show up, while a changed
 * window size does not alter the corners. The buffer is held by reference and must outlive the
 * overlay.
 */
#include "render/impl/screenoverlayimpl.hpp"

#include "render/d3dchecker.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/matbody.hpp"
#include "render/surfacebuffer.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"

#include "platform/gfx/device.hpp"

#include <algorithm>
#include <ostream>

namespace gfx = platform::gfx;

RenScreenOverlayTile::RenScreenOverlayTile(bool is16Bit, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                           std::uint32_t h, std::uint32_t bufferWidth, std::uint32_t bufferHeight,
                                           float scaleX, float scaleY)
    : x_(x), y_(y)
{
    // A square texture of the buffer's pixel size, without alpha.
    const std::uint32_t size = std::max(w, h);
    // The texture takes its depth from a manager-wide switch, so the switch is set to match the
    // buffer just for this construction and then put back for other textures.
    RenTexManager& manager = RenTexManager::instance();
    const bool saved = manager.use16BitFormats();
    manager.setUse16BitFormats(is16Bit);
    pTexture_ = std::make_unique<RenMutableTexture>(size, size, false);
    manager.setUse16BitFormats(saved);

    // The last piece of a row or column may reach past the buffer. In a 640 by 480 buffer the tile
    // at (512, 256) is 128 by 256 but covers 128 by 224. x and y must lie inside the buffer, or
    // the unsigned subtraction wraps.
    const std::uint32_t coveredW = std::min(w, bufferWidth - x);
    const std::uint32_t coveredH = std::min(h, bufferHeight - y);
    const float left = float(x) * scaleX;
    const float top = float(y) * scaleY;
    const float right = float(x + coveredW) * scaleX;
    const float bottom = float(y + coveredH) * scaleY;
    // Texture coordinates stop where the buffer's pixels stop, so the unused part is not drawn.
    // The same tile has size 256, giving uMax 128 / 256 = 0.5 and vMax 224 / 256 = 0.875.
    const float uMax = float(coveredW) / float(size);
    const float vMax = float(coveredH) / float(size);
    // The corner order, top left, top right, bottom left, bottom right, is what a two-triangle
    // strip needs; operator<< also relies on the first and last being opposite corners.
    vertices_[0] = RenITLVertex(left, top, 1.0f, 1.0f, 0xFFFFFFFF, 0, MexPoint2d(0.0f, 0.0f));
    vertices_[1] = RenITLVertex(right, top, 1.0f, 1.0f, 0xFFFFFFFF, 0, MexPoint2d(uMax, 0.0f));
    vertices_[2] = RenITLVertex(left, bottom, 1.0f, 1.0f, 0xFFFFFFFF, 0, MexPoint2d(0.0f, vMax));
    vertices_[3] = RenITLVertex(right, bottom, 1.0f, 1.0f, 0xFFFFFFFF, 0, MexPoint2d(uMax, vMax));
}

std::ostream& operator<<(std::ostream& out, const RenScreenOverlayTile& tile)
{
    const RenITLVertex& first = tile.vertices_[0];
    const RenITLVertex& last = tile.vertices_[3];
    return out << "tile at (" << tile.x_ << ", " << tile.y_ << ") " << tile.texture().width() << "x"
               << tile.texture().height() << " over (" << first.x << ", " << first.y << ")-(" << last.x << ", "
               << last.y << ") uv max (" << last.tu << ", " << last.tv << ")";
}

ctl_vector<std::uint32_t> RenScreenOverlayImpl::pieces(std::uint32_t length)
{
    ctl_vector<std::uint32_t> result;
    result.setPendingReserve(20);
    while (length > 0)
    {
        // The smallest power of two that holds what is left, from 2 up to 256. 300 gives 256, then
        // 44 is left and gives 64; 1 gives 2; 0 gives no pieces at all.
        std::uint32_t piece = 2;
        while (piece < length && piece < 256)
            piece *= 2;
        result.push_back(piece);
        // The piece already covers the rest; subtracting it would wrap the unsigned length and
        // keep the loop going.
        if (piece > length)
            break;
        length -= piece;
    }
    return result;
}

RenScreenOverlayImpl::RenScreenOverlayImpl(const RenSurfaceBuffer& buffer)
    : buffer_(buffer), width_(buffer.width()), height_(buffer.height()), material_(RenColour(1, 1, 1, 1))
{
    const RenDevice* pDevice = RenDevice::current();
    // Window pixels per buffer pixel: 1280 over 640 gives 2. Without a current device or with an
    // empty buffer the scale is 1, which also avoids dividing by 0.
    const float sx = pDevice && width_ ? float(pDevice->windowWidth()) / float(width_) : 1.0f;
    const float sy = pDevice && height_ ? float(pDevice->windowHeight()) / float(height_) : 1.0f;
    const ctl_vector<std::uint32_t> across = pieces(width_);
    const ctl_vector<std::uint32_t> down = pieces(height_);
    tiles_.setPendingReserve(across.size() * down.size());
    std::uint32_t y = 0;
    for (const std::uint32_t h : down)
    {
        std::uint32_t x = 0;
        for (const std::uint32_t w : across)
        {
            tiles_.push_back(new RenScreenOverlayTile(buffer_.is16Bit(), x, y, w, h, width_, height_, sx, sy));
            x += w;
        }
        y += h;
    }
}

RenScreenOverlayImpl::~RenScreenOverlayImpl()
{
    // The tiles were made with new and belong to this object, so each is deleted before its
    // pointer is dropped.
    while (!tiles_.empty())
    {
        delete tiles_.back();
        tiles_.pop_back();
    }
}

void RenScreenOverlayImpl::render()
{
    RenIDevice* pDevImpl = pRenIDev();
    if (!pDevImpl)
        return;
    for (RenScreenOverlayTile* pTile : tiles_)
    {
        // A failed blit leaves the texture's previous contents.
        buffer_.blit(pTile->texture(), 0, 0, pTile->x(), pTile->y());

        // One material serves all tiles, so its texture must be swapped and the material applied
        // again before each draw.
        material_.setTexture(pTile->texture().texture());
        material_.setBilinear(true);
        material_.setTextureClamp(1);
        const_cast<RenIMatBody&>(material_.body()).apply(pDevImpl, false);

        pDevImpl->setVertexShader(RenITLVertex::fvf);
        const gfx::PrimitiveType geomType = gfx::PrimitiveType::triangleStrip;
        const void* pVertices_ = pTile->vertices().data();
        const std::uint32_t stride = sizeof(RenITLVertex);
        // Two triangles from the four corners, read straight from the tile's memory with no vertex
        // buffer.
        renD3DChecker().checkResult(pDevImpl->d3dDevice()->drawPrimitiveUP(geomType, 2, pVertices_, stride),
                                    "D:\\libdev\\Render\\Source\\ScreenOverlayImpl:252 "
                                    "pDevImpl->d3dDevice()->DrawPrimitiveUP(geomType,2,pVertices_,stride)");
        // Drawing from user memory changes the device's stream 0 binding behind the cache. Without
        // the reset, a later setStreamSource with the same buffer could be skipped as unchanged.
        pDevImpl->resetStreamCache();
    }
}
