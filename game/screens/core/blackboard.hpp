#pragma once
// VLGuiBlackBoard: a text on a plate that stretches around it. The board is a copy of its item's
// model whose mesh is an eight-vertex frame, laid out again each time the text changes so that the
// plate's border keeps its size in pixels whatever the text: an outer quad (vertices 3 bottom
// left, 5 bottom right, 2 top left, 1 top right, in dialog directions) and an inner quad around
// the text (7, 6, 0, 4). The text is centred on the board's origin and hangs below it, in the
// item's "font" at one font pixel a screen pixel, "Text_Relative_Depth" nearer the camera than
// the plate for a negative value (0, with a warning naming the item, without the property).
//
// The border's size comes from the texture coordinates of vertices 1, 3, 4 and 7 (how many texels
// of the plate's texture lie outside the inner quad), the texture's size and the size of a screen
// pixel, worked out once for each model and kept until the program ends.
//
// Each board lays out a mesh of its own, a copy of its model's, so that boards of one model keep
// their own layouts. A model without a plate of eight vertices shows its text alone.

#include "world/entity.hpp"

#include "containers/string.hpp"
#include "maths/alignedbox2d.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class GuiW4dText;
class MexTransform2d;
class RenMesh;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

class VLGuiBlackBoard : public W4dEntity
{
public:
    // Under the root entity at the position and depth, showing " ".
    VLGuiBlackBoard(const VLGuiDialogItemData& item, const MexTransform2d& position, float depth,
                    const VLGuiScaffoldRootBase& root);
    // The text, then the entity.
    ~VLGuiBlackBoard() override;

    void setText(std::string_view text);
    const string& text() const;

    // The plate's mesh, null for a model without one.
    const RenMesh* plate() const { return pPlate_; }
    // What the board covers about its origin in dialog units: the plate, else the text alone.
    const MexAlignedBox2d& outline() const { return outline_; }

    void debugPrint(std::ostream& out) const override;

private:
    void layOut();

    std::unique_ptr<GuiW4dText> pText_;
    const VLGuiScaffoldRootBase* pRoot_;
    // The board's copy of its model's mesh, which it edits (its mesh instance owns it), and the
    // border around the text in dialog units: left and bottom as the minimum corner (below 0),
    // right and top as the maximum corner.
    RenMesh* pPlate_ = nullptr;
    MexAlignedBox2d margins_;
    MexAlignedBox2d outline_;
};
