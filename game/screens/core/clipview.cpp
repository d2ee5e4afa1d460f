/*
 * Builds a clipped window out of two nested scaffold roots and one clipper entity. The outer root
 * places the clipper, and the inner root, nested in it, carries whatever is to be clipped. Size is
 * kept only in the clipper: clip value 0 is the width and clip value 1 the height.
 */
#include "game/screens/core/clipview.hpp"

#include "game/screens/core/offsetscaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "world/specialentities.hpp"

#include <ostream>

class VLGuiClipViewImpl
{
public:
    // Members are initialised in declaration order: the clipper must exist before window takes it
    // over, and window before content is nested in it.
    VLGuiClipViewImpl(const VLGuiScaffoldRootBase& root, const MexTransform2d& placement, float depth)
        : pClipper(new W4dClipper(root.rootEntity(), MexTransform3d(), root.scene())),
          window(root, placement, depth, pClipper), content(window, MexTransform2d(), 0.0f)
    {
    }

    // The window's entity, which the window owns.
    W4dClipper* pClipper;
    // The content's entity hangs under the window's: it goes first.
    VLGuiOffsetScaffoldRoot window;
    VLGuiOffsetScaffoldRoot content;
};

VLGuiClipView::VLGuiClipView(const VLGuiScaffoldRootBase& root, const MexTransform2d& placement, float depth)
    : pImpl_(std::make_unique<VLGuiClipViewImpl>(root, placement, depth))
{
}

// Defined here because the unique_ptr needs the complete VLGuiClipViewImpl to delete it.
VLGuiClipView::~VLGuiClipView() = default;

float VLGuiClipView::width() const
{
    return pImpl_->pClipper->clipValue0();
}

void VLGuiClipView::setWidth(float width)
{
    pImpl_->pClipper->clipValue0(width);
}

float VLGuiClipView::height() const
{
    return pImpl_->pClipper->clipValue1();
}

void VLGuiClipView::setHeight(float height)
{
    pImpl_->pClipper->clipValue1(height);
}

// The new offset is made from the position alone, so calls do not add up: (10, 0) followed by (20,
// 0) sets (20, 0).
void VLGuiClipView::moveTo(const MexPoint2d& position)
{
    pImpl_->window.setOffset(MexTransform2d(position));
}

VLGuiOffsetScaffoldRoot& VLGuiClipView::content() const
{
    return pImpl_->content;
}

VLGuiOffsetScaffoldRoot& VLGuiClipView::window() const
{
    return pImpl_->window;
}

std::ostream& operator<<(std::ostream& out, const VLGuiClipView& view)
{
    baseWriteDebugStart(out, "VLGuiClipView", &view);
    out << "size " << view.width() << " x " << view.height() << std::endl << view.window() << view.content();
    baseWriteDebugEnd(out, "VLGuiClipView", &view);
    return out;
}
