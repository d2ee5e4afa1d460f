/*
 * Turns one race's grid of values, where 0 is drawn as fully seen and 1 as not seen, into texels
 * for the device's global texture. The constructor reads the grid and colours, prepares an overlay
 * and a clear texture of equal size, places the global texture and draws once. Later redraws lower
 * the remembered values and blend the inner cells, while selectTexture switches between the two
 * textures by the reveal-all and hidden flags.
 */
#include "game/logic/scenario/impl/fogofwarvisualimpl.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "render/device.hpp"
#include "render/globaltexture.hpp"
#include "render/mutabletexture.hpp"
#include "render/scale.hpp"
#include "utility/textutilities.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ostream>
#include <string>

namespace
{
// One colour's channels times 255, in packing order: alpha, red, green, blue.
struct Channels
{
    explicit Channels(const RenColour& colour)
        : value{colour.alpha() * 255.0f, colour.r() * 255.0f, colour.g() * 255.0f, colour.b() * 255.0f}
    {
    }
    float value[4];
};

// The nearest byte (ties to even); NaN gives 0.
std::uint32_t byteOf(float v)
{
    // The bounds keep each channel within eight bits, so that packed cannot spill one channel into
    // its neighbour: 300 becomes 255 and a negative value 0.
    return static_cast<std::uint32_t>(std::lrintf(v >= 0.0f ? std::min(v, 255.0f) : 0.0f));
}

std::uint32_t packed(const float (&channel)[4])
{
    // Alpha takes the top byte, so opaque red (255, 255, 0, 0) packs to 0xFFFF0000.
    return byteOf(channel[0]) << 24 | byteOf(channel[1]) << 16 | byteOf(channel[2]) << 8 | byteOf(channel[3]);
}

RenGlobalTexture* deviceGlobalTexture()
{
    // The scene manager and the device may each be absent; the result is then null, and the users
    // of pGlobalTexture_ test for that.
    const W4dSceneManager* pScenes = W4dManager::instance().sceneManager();
    RenDevice* pDevice = pScenes ? pScenes->pDevice() : nullptr;
    return pDevice ? pDevice->globalTexture() : nullptr;
}

void fill(RenMutableTexture& texture, std::uint32_t texel)
{
    const RenMutableTexture::Lock lock(texture);
    if (std::uint32_t* pPixels = lock.pixels())
        std::fill(pPixels, pPixels + std::size_t{lock.width()} * lock.height(), texel);
}
} // namespace

std::uint32_t vlLogFogTexel(const RenColour& colour)
{
    return packed(Channels(colour).value);
}

VLLogFogOfWarVisualImpl::VLLogFogOfWarVisualImpl(const NavFogOfWarHandler& handler, std::uint32_t race)
    : pHandler_(&handler), pGrid_(handler.raceGrid(race)), lastRedrawTime_(handler.lastUpdateTime())
{
    if (pGrid_)
    {
        const NavFogGrid::Cells& cells = pGrid_->cells();
        // Negative sides become 0 before the cast, which would otherwise turn -1 into 4294967295.
        width_ = static_cast<std::uint32_t>(std::max(cells.columns, 0));
        height_ = static_cast<std::uint32_t>(std::max(cells.rows, 0));
        // A grid whose values do not fill its sides is drawn as no grid.
        if (cells.values.size() != std::size_t{width_} * height_)
        {
            pGrid_ = nullptr;
            width_ = height_ = 0;
        }
    }
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    fogged_ = general.foggedColour();
    explored_ = general.exploredColour();
    active_ = general.activeColour();

    // The remembered value is a running minimum, so it starts at 1, the fully fogged end, and the
    // first redraw can lower it.
    remembered_.assign(std::size_t{width_} * height_, 1.0f);
    pGlobalTexture_ = deviceGlobalTexture();

    // A grid of 40 x 30 gives a side of 64, and one without cells a side of 1.
    const std::uint32_t side = std::bit_ceil(std::max({width_, height_, 1u}));
    const std::string report = "Creating " + std::to_string(side) + "x" + std::to_string(side) + " FoW visual\n";
    utlReportInformation(report.c_str());

    const bool needsAlpha = fogged_.alpha() != 1.0f || explored_.alpha() != 1.0f || active_.alpha() != 1.0f;
    const std::uint32_t foggedTexel = vlLogFogTexel(fogged_);
    pOverlay_ = std::make_unique<RenMutableTexture>(side, side, needsAlpha);
    // Redraws write the inner cells alone, so the outer ring and the texels beyond the grid keep
    // the colour laid down here.
    fill(*pOverlay_, foggedTexel);
    pClear_ = std::make_unique<RenMutableTexture>(side, side, needsAlpha);
    fill(*pClear_, foggedTexel);
    {
        const RenMutableTexture::Lock lock(*pClear_);
        if (std::uint32_t* pPixels = lock.pixels())
        {
            const std::uint32_t activeTexel = vlLogFogTexel(active_);
            // For 40 x 30 cells this colours rows 1 to 28 and columns 1 to 38, the same cells that
            // redraw covers, so both textures have the same fogged border.
            for (std::uint32_t y = 1; y + 1 < height_; ++y)
                std::fill(pPixels + std::size_t{y} * lock.width() + 1,
                          pPixels + std::size_t{y} * lock.width() + width_ - 1, activeTexel);
        }
    }

    const float cell = handler.cellSize();
    const MexPoint2d& origin = handler.origin();
    // The area runs from the centre of the first texel to the centre of the last, hence half a
    // cell of offset and side - 1 steps. With an origin of 0, cells of 10 and a side of 64 it
    // spans 5 to 635, an extent of 630.
    const float x0 = origin.x() + cell / 2.0f;
    const float y0 = origin.y() + cell / 2.0f;
    const float extent = cell * static_cast<float>(side - 1);
    area_ = MexAlignedBox2d(x0, y0, x0 + extent, y0 + extent);
    if (pGlobalTexture_)
    {
        RenScale scale;
        scale.x(extent);
        scale.y(extent);
        scale.z(extent);
        scale.recomputeFlags();
        pGlobalTexture_->setTexture(pOverlay_->texture());
        pGlobalTexture_->setTransform(MexTransform3d(MexPoint3d(x0, y0, 0.0f)));
        pGlobalTexture_->setScale(scale);
    }
    // Comes last because it needs the overlay, the colours and the remembered values, and the
    // overlay is still wholly fogged.
    redraw();
}

VLLogFogOfWarVisualImpl::~VLLogFogOfWarVisualImpl() = default;

void VLLogFogOfWarVisualImpl::redraw()
{
    const Channels active(active_);
    const Channels explored(explored_);
    const Channels fogged(fogged_);
    const float* pValues = pGrid_ ? pGrid_->cells().values.data() : nullptr;
    float* pRemembered = remembered_.data();

    const RenMutableTexture::Lock lock(*pOverlay_);
    std::uint32_t* pPixels = lock.pixels();
    const std::size_t pitch = lock.width();
    // Written as y + 1 < height_ because height_ - 1 would wrap round for a grid without rows.
    for (std::uint32_t y = 1; y + 1 < height_; ++y)
    {
        const std::size_t row = std::size_t{y} * width_;
        // Grid and texture have different row lengths: with 40 columns and a texture 64 wide,
        // column 3 of row 2 is value 83 but texel 131.
        std::uint32_t* pTexels = pPixels ? pPixels + std::size_t{y} * pitch : nullptr;
        for (std::uint32_t x = 1; x + 1 < width_; ++x)
        {
            const float e = pValues ? pValues[row + x] : 1.0f;
            float& f = pRemembered[row + x];
            // Keeps the lowest value seen: 0.6 falls to 0.2 when the grid gives 0.2, and stays
            // there when the grid later gives 0.9. This stands before the texel test so that it
            // also happens when there are no pixels to write.
            if (e < f && !frozen_)
                f = e;
            if (!pTexels)
                continue;
            const float seen = 1.0f - e;
            const float unseen = 1.0f - f;
            float channel[4];
            // The three weights add up to 1. With e = 0.5 and f = 0.2 they are 0.5 active, 0.4
            // explored and 0.1 fogged; e = 0 gives pure active, e = 1 with f = 0 pure explored,
            // and both at 1 pure fogged.
            for (int k = 0; k < 4; ++k)
                channel[k] = seen * active.value[k] + e * (unseen * explored.value[k] + f * fogged.value[k]);
            pTexels[x] = packed(channel);
        }
    }
    // Stores the handler's own stamp, which is what update compares against.
    lastRedrawTime_ = pHandler_->lastUpdateTime();
}

void VLLogFogOfWarVisualImpl::selectTexture()
{
    const bool clear = revealAll_ || hidden_;
    if (pGlobalTexture_)
        pGlobalTexture_->setTexture(shownTexture().texture());
    // The overlay may have missed grid changes under reveal-all, so it is redrawn when it comes
    // back into view. Clearing one flag while the other is set keeps the clear texture.
    if (!clear)
        redraw();
}

RenMutableTexture& VLLogFogOfWarVisualImpl::shownTexture() const
{
    return revealAll_ || hidden_ ? *pClear_ : *pOverlay_;
}

std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisualImpl& impl)
{
    return out << "VLLogFogOfWarVisual " << impl.width() << " x " << impl.height() << " cells, texture "
               << impl.pOverlay_->width() << "x" << impl.pOverlay_->height() << (impl.revealAll_ ? " reveal-all" : "")
               << (impl.hidden_ ? " hidden" : "") << (impl.frozen_ ? " frozen" : "") << '\n';
}
