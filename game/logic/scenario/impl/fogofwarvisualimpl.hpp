#pragma once
// The state of a fog-of-war visual (fogofwarvisual.hpp) and its drawing. Texel (x, y) of the
// overlay shows cell (x, y) of the grid; each channel k is the nearest integer to
//     (1 - E) A_k + E ((1 - F) X_k + F G_k)
// in single precision, E the grid's value, F the remembered one, and A, X, G the active,
// explored and fogged colours times 255, packed 0xAARRGGBB.

#include "containers/vector.hpp"
#include "maths/alignedbox2d.hpp"
#include "render/colour.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class NavFogGrid;
class NavFogOfWarHandler;
class RenGlobalTexture;
class RenMutableTexture;

class VLLogFogOfWarVisualImpl
{
public:
    VLLogFogOfWarVisualImpl(const NavFogOfWarHandler& handler, std::uint32_t race);
    ~VLLogFogOfWarVisualImpl();
    VLLogFogOfWarVisualImpl(const VLLogFogOfWarVisualImpl&) = delete;
    VLLogFogOfWarVisualImpl& operator=(const VLLogFogOfWarVisualImpl&) = delete;

    void redraw();
    // The clear texture under reveal-all or hidden, else the overlay, redrawn.
    void selectTexture();
    RenMutableTexture& shownTexture() const;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t cellCount() const { return width_ * height_; }

    const NavFogOfWarHandler* pHandler_;
    // Null for a race the handler does not track.
    const NavFogGrid* pGrid_;
    MexAlignedBox2d area_;
    std::unique_ptr<RenMutableTexture> pOverlay_;
    std::unique_ptr<RenMutableTexture> pClear_;
    // Null without a render device or its global texture.
    RenGlobalTexture* pGlobalTexture_ = nullptr;
    bool frozen_ = false;
    bool hidden_ = false;
    bool revealAll_ = false;
    ctl_vector<float> remembered_;
    RenColour fogged_;
    RenColour explored_;
    RenColour active_;
    double lastRedrawTime_;

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

// 0xAARRGGBB, each channel the component times 255 rounded to the nearest integer.
std::uint32_t vlLogFogTexel(const RenColour& colour);

std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisualImpl& impl);
