#pragma once
// VLGuiBevelledFrame: the panel behind list boxes, edit boxes, popups and framed areas: a canvas
// of the item's "Width" by "Height", a bevel along its top and bottom edge and a column of edge
// tiles down each side every "Edge_Tile_Pitch", centred on the canvas's middle (the right column
// turned by half a turn), each part a model of the item ("Canvas_Model", "Bevel_Model",
// "Edge_Tile_Model") at the item's depth plus its own relative depth. A height that is not a whole
// number of pitches takes one more tile, so that the columns overhang equally above and below.
//
// The frame is an empty entity under the root entity; its parts hang beneath it, so that hiding,
// moving or deleting the frame acts on all of them. Its size and gutters ("Vertical_Gutter_Width",
// "Horizontal_Gutter_Height", 0 when absent) tell the widget inside how much room it has: (width
// - 2 x vertical gutter) by (height - 2 x horizontal gutter).
//
// An item without a Width, Height or Edge_Tile_Pitch above 0, or asking for more than 4096 rows of
// tiles, gets a warning naming it and no edge tiles; a missing size reads 0.

#include "world/entity.hpp"

#include "containers/pvector.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiBevelledFrameImpl;
class VLGuiDialogArt;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

class VLGuiBevelledFrame : public W4dEntity
{
public:
    VLGuiBevelledFrame(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root);
    // The implementation, then the entity with its parts.
    ~VLGuiBevelledFrame() override;

    float width() const;
    float height() const;
    float verticalGutterWidth() const;
    float horizontalGutterHeight() const;

    // The named animation played once on every part that has it; nothing on the others.
    void playAnimation(std::string_view name);

    // The canvas, the top bevel, the bottom bevel, then the left and the right tile of each row
    // from the top.
    const ctl_pvector<VLGuiDialogArt>& parts() const;

    void debugPrint(std::ostream& out) const override;

private:
    std::unique_ptr<VLGuiBevelledFrameImpl> pImpl_;
};
