/*
 * Builds a panel from separate models sized and placed by one dialog item, and lets them be
 * animated together. The constructor reads and checks the sizes, adds the canvas, the bevels and
 * then the rows of edge tiles through one shared lambda, and finally attaches all parts to this
 * entity. The list of parts is filled only there; playAnimation walks it and parts() exposes it.
 * Size and gutters stay in the implementation object for the accessors.
 */
#include "game/screens/core/bevelledframe.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/impl/bevelledframeimpl.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

namespace
{
// Only a first allowance: the canvas and two bevels plus two tiles a row make 7 parts for two
// rows, and a taller frame makes the list grow.
constexpr std::size_t RESERVED_PARTS = 8;
// More rows than any screen has room for: an item asking for them gets none.
constexpr double MOST_ROWS = 4096;

// The first value as a number; 0 when absent.
float numberOr0(const VLGuiDialogItemData& item, std::string_view name)
{
    float value = 0.0f;
    vlGuiFirstNumber(item, name, &value);
    return value;
}

// A required size: a warning naming the item when it is absent or not above 0.
bool positive(const VLGuiDialogItemData& item, std::string_view name, float* pValue)
{
    const bool present = vlGuiFirstNumber(item, name, pValue);
    if (present && *pValue > 0.0f)
        return true;
    // The value read stays in *pValue even when it is refused, so the constructor still uses it
    // for the canvas and bevels; only the edge tiles depend on the result.
    std::ostream& warning = vlGuiWarnAboutItem(item);
    if (present)
        warning << " gives " << name << " " << *pValue << ", not above 0";
    else
        warning << " gives no " << name;
    warning << ": its frame has no edge tiles" << std::endl;
    return false;
}
} // namespace

VLGuiBevelledFrameImpl::VLGuiBevelledFrameImpl()
{
    parts_.reserve(RESERVED_PARTS);
}

std::ostream& operator<<(std::ostream& out, const VLGuiBevelledFrameImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiBevelledFrameImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiBevelledFrameImpl", &impl);
    return out;
}

VLGuiBevelledFrame::VLGuiBevelledFrame(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root)
    : W4dEntity(root.rootEntity(), MexTransform3d()), pImpl_(std::make_unique<VLGuiBevelledFrameImpl>())
{
    VLGuiBevelledFrameImpl& impl = *pImpl_;
    float pitch = 0.0f;
    // Each check warns on its own.
    const bool hasWidth = positive(item, "Width", &impl.width_);
    const bool hasHeight = positive(item, "Height", &impl.height_);
    const bool hasPitch = positive(item, "Edge_Tile_Pitch", &pitch);
    const float w = impl.width_, h = impl.height_, d0 = item.depth();

    // A placement in the item's own frame, then the item's placement after it.
    const auto part = [&](std::string_view model, std::string_view depth, MexTransform2d placement,
                          const MexVec3& scale) {
        // The placement is a copy, so this leaves the caller's transform in the item's frame; the
        // tile loop relies on that when it steps left and right onwards.
        item.position().transform(placement);
        impl.parts_.push_back(new VLGuiDialogArt(vlGuiFirstValue(item, model), placement,
                                                 d0 + numberOr0(item, depth), scale, root));
    };
    // The canvas is stretched both ways, but the bevels below only in width, so that they keep
    // their own thickness on a panel of any height.
    part("Canvas_Model", "Canvas_Relative_Depth", MexTransform2d(), MexVec3(w, h, 1));
    part("Bevel_Model", "Bevel_Relative_Depth", MexTransform2d(MexPoint2d(0, h / 2)), MexVec3(w, 1, 1));
    part("Bevel_Model", "Bevel_Relative_Depth", MexTransform2d(MexPoint2d(0, -h / 2)), MexVec3(w, 1, 1));

    // Computed even when a size was refused, so it may be infinite or not a number; both branches
    // test the three flags before relying on it. The negated comparison also sends a NaN to the
    // warning, and the limit keeps the later conversion to int in range.
    const double rows = std::ceil(double(h) / double(pitch));
    if (hasWidth && hasHeight && hasPitch && !(rows <= MOST_ROWS))
        vlGuiWarnAboutItem(item) << " asks for " << rows << " rows of edge tiles, more than " << MOST_ROWS
                                 << ": its frame has none" << std::endl;
    else if (hasWidth && hasHeight && hasPitch)
    {
        const int n = int(rows);
        // For a height of 100 and a pitch of 30 there are 4 rows and top is 45, so the tiles sit
        // at 45, 15, -15 and -45. They cover 60 to -60, which is 10 beyond the canvas at each end.
        const float top = float(n - 1) * pitch / 2.0f;
        MexTransform2d left(MexPoint2d(-w / 2, top));
        MexTransform2d right(MexRadians(std::numbers::pi_v<float>), MexPoint2d(w / 2, top));
        const MexTransform2d down(MexPoint2d(0, -pitch));
        for (int i = 0; i < n; ++i)
        {
            part("Edge_Tile_Model", "Edge_Tile_Relative_Depth", left, MexVec3(1, 1, 1));
            part("Edge_Tile_Model", "Edge_Tile_Relative_Depth", right, MexVec3(1, 1, 1));
            // The step is applied after the tile's own placement, so the right column also moves
            // down the panel although its tiles are turned by half a turn.
            down.transform(left);
            down.transform(right);
        }
    }

    // Gutters are optional, so unlike the sizes they are read without a warning.
    impl.verticalGutterWidth_ = numberOr0(item, "Vertical_Gutter_Width");
    impl.horizontalGutterHeight_ = numberOr0(item, "Horizontal_Gutter_Height");

    for (VLGuiDialogArt* pPart : impl.parts_)
        pPart->attachTo(this);
}

// Defaulted here because the unique_ptr needs the complete implementation type to delete it, and
// the header only declares that type.
VLGuiBevelledFrame::~VLGuiBevelledFrame() = default;

float VLGuiBevelledFrame::width() const
{
    return pImpl_->width_;
}

float VLGuiBevelledFrame::height() const
{
    return pImpl_->height_;
}

float VLGuiBevelledFrame::verticalGutterWidth() const
{
    return pImpl_->verticalGutterWidth_;
}

float VLGuiBevelledFrame::horizontalGutterHeight() const
{
    return pImpl_->horizontalGutterHeight_;
}

void VLGuiBevelledFrame::playAnimation(std::string_view name)
{
    for (VLGuiDialogArt* pPart : pImpl_->parts_)
        playNamedAnimation(pPart, name);
}

const ctl_pvector<VLGuiDialogArt>& VLGuiBevelledFrame::parts() const
{
    return pImpl_->parts_;
}

void VLGuiBevelledFrame::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiBevelledFrame", this);
    out << "width " << pImpl_->width_ << " height " << pImpl_->height_ << " gutters " << pImpl_->verticalGutterWidth_
        << " " << pImpl_->horizontalGutterHeight_ << " parts " << pImpl_->parts_.size() << std::endl;
    baseWriteDebugEnd(out, "VLGuiBevelledFrame", this);
}
