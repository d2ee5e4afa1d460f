/*
 * Wraps a VLGuiClipView for callers that need a centre, a size and visibility. It keeps no values
 * of its own: size and position go to the view, and visibility is read from and written to the
 * window's entity.
 */
#include "game/screens/core/clipwindow.hpp"

#include "game/screens/core/clipview.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "world/entity.hpp"

#include <ostream>

VLGuiClipWindow::VLGuiClipWindow(const VLGuiScaffoldRootBase& root, const MexPoint2d& centre, float depth, float width,
                                 float height)
    : pView_(std::make_unique<VLGuiClipView>(root, MexTransform2d(centre), depth))
{
    // The view begins at 1 by 1, so both sizes are given before anyone can use the window.
    pView_->setWidth(width);
    pView_->setHeight(height);
}

VLGuiClipWindow::~VLGuiClipWindow() = default;

float VLGuiClipWindow::width() const
{
    return pView_->width();
}

void VLGuiClipWindow::setWidth(float width)
{
    pView_->setWidth(width);
}

float VLGuiClipWindow::height() const
{
    return pView_->height();
}

void VLGuiClipWindow::setHeight(float height)
{
    pView_->setHeight(height);
}

void VLGuiClipWindow::setPosition(const MexPoint2d& centre)
{
    pView_->moveTo(centre);
}

const VLGuiOffsetScaffoldRoot& VLGuiClipWindow::contentRoot() const
{
    return pView_->content();
}

W4dEntity& VLGuiClipWindow::windowEntity() const
{
    return *pView_->window().rootEntity();
}

bool VLGuiClipWindow::isVisible() const
{
    return windowEntity().visible();
}

// Just the window's entity is switched. The content hangs under it, so its models disappear and
// return with it while their own visible flags stay as they were.
void VLGuiClipWindow::setVisible(bool visible)
{
    windowEntity().visible(visible);
}

std::ostream& operator<<(std::ostream& out, const VLGuiClipWindow& window)
{
    baseWriteDebugStart(out, "VLGuiClipWindow", &window);
    out << *window.pView_;
    baseWriteDebugEnd(out, "VLGuiClipWindow", &window);
    return out;
}
