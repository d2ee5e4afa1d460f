/*
 * Sets the device up for flat drawing while a Ren2dDeviceLock lives, and supplies the view and
 * projection for it. The constructor saves and clears lighting and puts the lock at the head of a
 * chain; the destructor takes it out and restores lighting. The viewport manager is told of each
 * such change, and of a new mode, through set2dLock. setView and projection both depend on the
 * mode and must use the same units.
 */
#include "render/2ddevicelock.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/statemanager.hpp"
#include "render/viewportstate.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/matrices.hpp"

namespace gfx = platform::gfx;

namespace
{
// Head of the chain linked through pOuter_. The chain does not own the locks; each removes itself
// when destroyed.
Ren2dDeviceLock* pCurrentLock = nullptr;

// The identity with y negated; its translation is rewritten at every use.
gfx::Matrix& view2d()
{
    static gfx::Matrix mat = [] {
        gfx::Matrix m = gfx::Matrix::identity();
        m.m[1][1] = -1.0f;
        return m;
    }();
    return mat;
}
} // namespace

Ren2dDeviceLock::Ren2dDeviceLock() : pDevImpl_(RenIDevice::pRenIDev())
{
    std::uint32_t oldValue = 0;
    // Must be read before lighting is switched off below, as the destructor restores this value.
    pDevImpl_->pStateManager()->getState(gfx::RenderState::lighting, &oldValue);
    lightingWasEnabled_ = oldValue == 1;
    REN_TRY(pDevImpl_->pStateManager()->setState(gfx::RenderState::lighting, false));
    pOuter_ = pCurrentLock;
    pCurrentLock = this;
    pDevImpl_->viewportManager().set2dLock(this);
}

// The walk holds the address of each link, so the head and an inner lock are removed by the same
// assignment. With C inside B inside A, destroying B links C to A and leaves C current.
Ren2dDeviceLock::~Ren2dDeviceLock()
{
    // Unlinked wherever it is in the chain; the innermost remaining lock (if any) takes over.
    for (Ren2dDeviceLock** pp = &pCurrentLock; *pp; pp = &(*pp)->pOuter_)
        if (*pp == this)
        {
            *pp = pOuter_;
            break;
        }
    if (pCurrentLock)
        pDevImpl_->viewportManager().set2dLock(pCurrentLock);
    else
        pDevImpl_->viewportManager().clear2dLock();
    REN_TRY(pDevImpl_->pStateManager()->setState(gfx::RenderState::lighting, lightingWasEnabled_));
}

Ren2dDeviceLock* Ren2dDeviceLock::current()
{
    return pCurrentLock;
}

// An unchanged mode returns early; a new one is stored before the manager is told, so that it
// finds the new value.
void Ren2dDeviceLock::setMode(int mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    pDevImpl_->viewportManager().set2dLock(this);
}

Ren2dFrame ren2dFrame(const RenIDevice& device)
{
    Ren2dFrame frame;
    const RenViewportState* pState = device.currentViewportState();
    if (pState && pState->isViewportSet() && pState->isViewWindowSet())
    {
        frame.viewport = RenRect{float(pState->viewportX()), float(pState->viewportY()),
                                 float(pState->viewportWidth()), float(pState->viewportHeight())};
        frame.window = RenRect{pState->viewWindowX(), pState->viewWindowY(), pState->viewWindowWidth(),
                               pState->viewWindowHeight()};
        return frame;
    }
    frame.viewport = device.viewportManager().fullViewport();
    // A viewport of 800 by 600 gives a window 1.333 wide and 1 high; a height of zero falls back
    // to 1 instead of dividing by it.
    const float aspect = frame.viewport.height > 0.0f ? frame.viewport.width / frame.viewport.height : 1.0f;
    frame.window = RenRect{0.0f, 0.0f, aspect, 1.0f};
    return frame;
}

// Moves the middle of the screen to the origin. For 800 by 600 pixels the translation is (-400,
// 300), and with y negated pixel (0, 0) lands at (-400, 300), the top left, and (800, 600) at
// (400, -300).
void Ren2dDeviceLock::setView(const RenRect& fullViewport, gfx::Device* pD3DDev) const
{
    gfx::Matrix& mat = view2d();
    if (mode_ == PIXELS)
    {
        mat.m[3][0] = -fullViewport.width * 0.5f;
        mat.m[3][1] = fullViewport.height * 0.5f;
    }
    else
    {
        const RenRect window = ren2dFrame(*pDevImpl_).window;
        mat.m[3][0] = -window.width * 0.5f - window.x;
        mat.m[3][1] = window.y + window.height * 0.5f;
    }
    REN_TRY(pD3DDev->setTransform(gfx::TransformState::view, &mat));
}

void Ren2dDeviceLock::projection(gfx::Matrix* pOut, const RenRect& r, const RenRect& c) const
{
    // Half sizes, because setView has centred the picture on the origin.
    float w = r.width * 0.5f;
    float h = r.height * 0.5f;
    if (mode_ == VIEW_WINDOW)
    {
        const RenRect window = ren2dFrame(*pDevImpl_).window;
        w = window.width * 0.5f;
        h = window.height * 0.5f;
    }
    const RenWindowEdges e = renWindowEdges(r, c, w, h);
    gfx::orthoOffCenterLH(pOut, e.left, e.right, e.bottom, e.top, 0.0f, 1.0f);
}

std::ostream& operator<<(std::ostream& out, const Ren2dDeviceLock& lock)
{
    return out << "Ren2dDeviceLock " << (lock.mode_ == Ren2dDeviceLock::PIXELS ? "pixels" : "view window")
               << (lock.lightingWasEnabled_ ? ", lighting was on" : ", lighting was off");
}
