#pragma once
// VLGuiClipWindow: a window of a scaffold root at a centre position and depth, with a width and a
// height, whose content root holds models that are drawn only inside the window. It starts at its
// full width. Hiding it hides everything in it.

#include <iosfwd>
#include <memory>

class MexPoint2d;
class VLGuiClipView;
class VLGuiOffsetScaffoldRoot;
class VLGuiScaffoldRootBase;
class W4dEntity;

class VLGuiClipWindow
{
public:
    VLGuiClipWindow(const VLGuiScaffoldRootBase& root, const MexPoint2d& centre, float depth, float width,
                    float height);
    // Deletes the content with everything placed in it.
    ~VLGuiClipWindow();
    VLGuiClipWindow(const VLGuiClipWindow&) = delete;
    VLGuiClipWindow& operator=(const VLGuiClipWindow&) = delete;

    float width() const;
    void setWidth(float width);
    float height() const;
    void setHeight(float height);
    // The new centre, in the outer root's item coordinates.
    void setPosition(const MexPoint2d& centre);

    const VLGuiOffsetScaffoldRoot& contentRoot() const;
    // The entity of the window, the content's parent.
    W4dEntity& windowEntity() const;

    bool isVisible() const;
    void setVisible(bool visible);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiClipWindow& window);

private:
    std::unique_ptr<VLGuiClipView> pView_;
};
