/*
 * Collects the settings of one viewport and hands them to the device in apply. The setters only
 * store values, and nothing reaches the device before apply runs. apply also fills in a missing
 * viewport or view window and stores it here, so aspectRatio and pixelToViewport then work with
 * the same numbers as the device.
 */
#include "render/viewportstate.hpp"

#include "render/capabilities.hpp"
#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/lightmanager.hpp"
#include "render/statemanager.hpp"

#include <bit>

namespace gfx = platform::gfx;
using RS = gfx::RenderState;

void RenViewportState::setViewport(int x, int y, int width, int height)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    viewportSet_ = true;
}

void RenViewportState::setViewWindow(float x, float y, float width, float height)
{
    windowX_ = x;
    windowY_ = y;
    windowWidth_ = width;
    windowHeight_ = height;
    viewWindowSet_ = true;
}

float RenViewportState::aspectRatio() const
{
    // The conversion to float comes before the division: 800 by 600 gives 1.333, where integers
    // would give 1.
    return viewportSet_ && height_ != 0 ? float(width_) / float(height_) : 1.0f;
}

// Needs a view window and a viewport of non-zero width and height. In an 800 by 600 viewport at
// (0, 0) with a window of 1.333 by 1 from (0, 0), pixel (400, 300) gives (0.667, 0.5).
MexPoint2d RenViewportState::pixelToViewport(float px, float py) const
{
    return MexPoint2d((px - float(x_)) / float(width_) * windowWidth_ + windowX_,
                      (py - float(y_)) / float(height_) * windowHeight_ + windowY_);
}

void RenViewportState::apply(RenIDevice& devImpl)
{
    RenIViewportManager& viewports = devImpl.viewportManager();
    if (viewportSet_)
        viewports.setViewport(RenRect{float(x_), float(y_), float(width_), float(height_)});
    else
    {
        viewports.setViewport(viewports.fullViewport());
        const RenRect& r = viewports.requestedViewport();
        // Storing the rectangle marks it as set, so later calls reuse it instead of asking for the
        // full viewport again.
        setViewport(int(r.x), int(r.y), int(r.width), int(r.height));
    }
    // Has to follow the viewport step, since aspectRatio answers 1 until a viewport is set. The
    // window then counts as set and keeps its shape if the viewport changes later.
    if (!viewWindowSet_)
        setViewWindow(0.0f, 0.0f, aspectRatio(), 1.0f);

    const std::uint32_t dwZWriting = zWriting_;
    REN_TRY(devImpl.pStateManager()->setState(RS::zWriteEnable, dwZWriting));
    REN_TRY(devImpl.pStateManager()->setState(RS::zEnable, zTesting_ ? 1u : 0u));
    REN_TRY(devImpl.pStateManager()->setState(RS::cullMode, backFaceCulling_ ? gfx::cull::counterClockwise : gfx::cull::none));

    if (lighting_)
        devImpl.lightManager().enableLighting();
    else
        devImpl.lightManager().disableLighting();
    devImpl.lightManager().setAmbient(ambient_);

    REN_TRY(devImpl.pStateManager()->setState(RS::fogEnable, fogRequired()));
    if (fog_)
    {
        // One fog mode is linear and the other none, so fog is computed either per pixel or per
        // vertex, not both.
        if (devImpl.capabilities().tableFog())
        {
            REN_TRY(devImpl.pStateManager()->setState(RS::fogVertexMode, gfx::fog::none));
            REN_TRY(devImpl.pStateManager()->setState(RS::fogTableMode, gfx::fog::linear));
        }
        else
        {
            REN_TRY(devImpl.pStateManager()->setState(RS::fogVertexMode, gfx::fog::linear));
            REN_TRY(devImpl.pStateManager()->setState(RS::fogTableMode, gfx::fog::none));
        }
        // Render states are 32-bit integers, so the float's bits are passed unchanged: 300.0f goes
        // as 0x43960000, not as the integer 300.
        REN_TRY(devImpl.pStateManager()->setState(RS::fogStart, std::bit_cast<std::uint32_t>(fogStart_)));
        REN_TRY(devImpl.pStateManager()->setState(RS::fogEnd, std::bit_cast<std::uint32_t>(fogEnd_)));
        REN_TRY(devImpl.pStateManager()->setState(RS::fogDensity, std::bit_cast<std::uint32_t>(fogDensity_)));
        REN_TRY(devImpl.pStateManager()->setState(RS::fogColour, fogColour_.asD3DColour()));
    }
    devImpl.setAlphaSortingActive(alphaSorting_);
    devImpl.disableAlphaBlending();
}

// Leaves out the view window, the fog range and alpha sorting, and ends without a newline.
std::ostream& operator<<(std::ostream& out, const RenViewportState& s)
{
    out << "RenViewportState: viewport";
    if (s.viewportSet_)
        out << " (" << s.x_ << ", " << s.y_ << ", " << s.width_ << ", " << s.height_ << ")";
    else
        out << " not set";
    return out << ", z write " << s.zWriting_ << ", z test " << s.zTesting_ << ", culling " << s.backFaceCulling_
               << ", fog " << s.fog_ << ", lighting " << s.lighting_ << ", ambient " << s.ambient_;
}
