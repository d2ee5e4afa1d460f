#pragma once
// VLGuiScroll: a parchment that shows a block of text on a dialog. The scroll is a copy of its
// item's model whose mesh is a stretchable frame of sixteen vertices in a 4 x 4 grid: the middle
// takes the size of a text box while the four borders keep the pixels their texture gives them.
// Columns, from the screen's left: outer left, inner left, inner right, outer right; rows, from
// the top: outer top, inner top, inner bottom, outer bottom; the vertex numbers of the grid:
//
//     12 13 14 15
//      8  9 10 11
//      0  2  4  6
//      1  3  5  7
//
// A word-wrapping text of the item (its "width" and "MaxLines") lies "Text_Relative_Depth" in
// front of the parchment (0, with a warning, without it), one font pixel a screen pixel. The text
// box hangs below the item's position: a LEFT item starts it there, a RIGHT item ends it there, a
// CENTRE item centres it on it.
//
// An item with both "width" and "height" (numbers; one that is not counts as absent) keeps a text
// box of that size; any other scroll fits its box to each new text. An item with "autocentre" and
// two numbers puts the parchment's centre on that dialog point after each layout.
//
// Each scroll lays out a mesh of its own, a copy of its model's, so that scrolls of one model keep
// their own sizes. The borders' sizes are worked out once for each model and kept until the
// program ends (a later change of the viewport's height keeps them). A model without a parchment
// of sixteen vertices shows its text alone.

#include "world/entity.hpp"

#include "containers/string.hpp"
#include "maths/point2d.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class RenMesh;
class VLGuiDialogItemData;
class VLGuiMultiLineText;
class VLGuiScaffoldRootBase;

class VLGuiScroll : public W4dEntity
{
public:
    // Where the text box lies about the item's position.
    enum Anchor : std::int32_t
    {
        STARTS_THERE = 0,
        ENDS_THERE = 1,
        CENTRED_THERE = 2
    };

    // Under the root entity at the item's position and depth, showing " ".
    VLGuiScroll(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root);
    // The text, then the entity.
    ~VLGuiScroll() override;

    // Shows the text, wrapped; a scroll that fits its text is laid out around it.
    void setText(std::string_view text);
    const string& text() const;
    // Lays the parchment out around a text box of that size (dialog units).
    void setSize(float width, float height);

    Anchor anchor() const { return anchor_; }
    bool fitsText() const { return fitsText_; }
    bool repositions() const { return repositions_; }
    const MexPoint2d& referencePoint() const { return referencePoint_; }
    // The parchment's mesh, null for a model without one.
    const RenMesh* parchment() const { return pParchment_; }
    const VLGuiMultiLineText& textWidget() const { return *pText_; }

    void debugPrint(std::ostream& out) const override;

private:
    std::unique_ptr<VLGuiMultiLineText> pText_;
    Anchor anchor_ = STARTS_THERE;
    bool fitsText_ = true;
    bool repositions_ = false;
    MexPoint2d referencePoint_;
    MexVec3 scale_;
    // The scroll's copy of its model's mesh, which it edits (its mesh instance owns it), and the
    // borders around the text box in dialog units: left and bottom below 0, top and right above.
    RenMesh* pParchment_ = nullptr;
    float borders_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
