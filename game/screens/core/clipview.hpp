#pragma once
// VLGuiClipView: a clipped window of a dialog in which edit boxes and list boxes show their text.
// The window is a clipper entity at a placement and depth of a scaffold root, centred there; what
// hangs in its content shows only within the window's width and height on the screen. The
// content is a root nested in the window at its origin; moving its offset scrolls everything in
// it at once.

#include <iosfwd>
#include <memory>

class MexPoint2d;
class MexTransform2d;
class VLGuiClipViewImpl;
class VLGuiOffsetScaffoldRoot;
class VLGuiScaffoldRootBase;

class VLGuiClipView
{
public:
    // A window of the clipper's first size (1 by 1) until its width and height are set.
    VLGuiClipView(const VLGuiScaffoldRootBase& root, const MexTransform2d& placement, float depth);
    // Deletes the content with everything placed in it, then the window.
    ~VLGuiClipView();
    VLGuiClipView(const VLGuiClipView&) = delete;
    VLGuiClipView& operator=(const VLGuiClipView&) = delete;

    float width() const;
    void setWidth(float width);
    float height() const;
    void setHeight(float height);

    // The window's new centre, in the outer root.
    void moveTo(const MexPoint2d& position);

    // Its offset is the scroll offset, from the window's centre.
    VLGuiOffsetScaffoldRoot& content() const;
    VLGuiOffsetScaffoldRoot& window() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiClipView& view);

private:
    std::unique_ptr<VLGuiClipViewImpl> pImpl_;
};
