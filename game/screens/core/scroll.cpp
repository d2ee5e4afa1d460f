#include "game/screens/core/scroll.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/multilinetext.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/stretchedmesh.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "containers/constcountedptr.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/mesh.hpp"
#include "utility/textutilities.hpp"

#include <map>
#include <ostream>

namespace
{
constexpr std::uint16_t PARCHMENT_VERTICES = 16;

// The borders' order.
enum Border
{
    LEFT = 0,
    TOP = 1,
    RIGHT = 2,
    BOTTOM = 3
};

// The vertex numbers of the grid by row (outer top, inner top, inner bottom, outer bottom) and
// column (outer left, inner left, inner right, outer right).
constexpr std::uint16_t GRID[4][4] = {{12, 13, 14, 15}, {8, 9, 10, 11}, {0, 2, 4, 6}, {1, 3, 5, 7}};

// The borders of each model's mesh, worked out the first time a scroll of it is laid out. The
// entries hold their meshes, so that an address is never the key of two meshes.
struct BorderEntry
{
    CtlConstCountedPtr<RenMesh> mesh;
    float borders[4];
};

std::map<const RenMesh*, BorderEntry>& borderCache()
{
    // Kept until the program ends, never destroyed: its meshes go with the device.
    static auto* pCache = new std::map<const RenMesh*, BorderEntry>();
    return *pCache;
}

// From the texels outside the inner vertices, each border widened by half a pixel.
BorderEntry computeBorders(const CtlConstCountedPtr<RenMesh>& modelMesh, RenMesh& parchment, const W4dScene& scene)
{
    const double p = vlGuiPixelSize(scene);
    double w = 0.0, h = 0.0;
    vlGuiFirstTextureSize(parchment, &w, &h);
    const auto u = [&parchment](std::uint16_t n) { return double(parchment.vertex(n).uv().x()); };
    const auto v = [&parchment](std::uint16_t n) { return double(parchment.vertex(n).uv().y()); };
    BorderEntry entry{modelMesh, {}};
    entry.borders[LEFT] = float(((u(12) - u(9)) * w - 0.5) * p);
    entry.borders[TOP] = float(((v(9) - v(12)) * h + 0.5) * p);
    entry.borders[RIGHT] = float(((u(7) - u(4)) * w + 0.5) * p);
    entry.borders[BOTTOM] = float(((v(4) - v(7)) * h - 0.5) * p);
    return entry;
}

// The value'th value of the property as a number; false when the item lacks it or it is not one.
bool numberOf(const VLGuiDialogItemData& item, std::string_view name, std::size_t value, float* pNumber)
{
    const ctl_vector<string> values = item.property(name);
    double number = 0.0;
    if (values.size() <= value || !utlStringToDouble(values[value].view(), &number))
        return false;
    *pNumber = float(number);
    return true;
}

VLGuiScroll::Anchor anchorOf(const VLGuiDialogItemData& item)
{
    switch (item.horizontalAlignment())
    {
    case VLGuiDialogItemData::CENTRE:
        return VLGuiScroll::CENTRED_THERE;
    case VLGuiDialogItemData::RIGHT:
        return VLGuiScroll::ENDS_THERE;
    default:
        return VLGuiScroll::STARTS_THERE;
    }
}
} // namespace

VLGuiScroll::VLGuiScroll(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root)
    : W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(),
                root.itemTransform(item.position(), item.depth())),
      anchor_(anchorOf(item)),
      scale_(item.scale())
{
    VLPhysEntityIdRegistry::instance().assignGuiId(*this);

    float depth = 0.0f;
    if (!vlGuiFirstNumber(item, "Text_Relative_Depth", &depth))
        vlGuiWarnAboutItem(item) << " has no Text_Relative_Depth: its scroll's text stands at the parchment's depth"
                                 << std::endl;
    pText_ = std::make_unique<VLGuiMultiLineText>(item, this, MexTransform3d(MexPoint3d(-depth, 0, 0)),
                                                  VLGuiMultiLineText::WRAP);
    vlGuiScaleArt(*this, item.scale(), root);
    if (root.scene())
        pText_->setPixelScale(*root.scene(), 1.0);

    CtlConstCountedPtr<RenMesh> modelMesh;
    pParchment_ = vlGuiOwnMesh(*this, PARCHMENT_VERTICES, &modelMesh);
    if (pParchment_ && root.scene())
    {
        std::map<const RenMesh*, BorderEntry>& cache = borderCache();
        auto found = cache.find(&*modelMesh);
        if (found == cache.end())
            found = cache.emplace(&*modelMesh, computeBorders(modelMesh, *pParchment_, *root.scene())).first;
        std::copy(std::begin(found->second.borders), std::end(found->second.borders), borders_);
    }
    else if (!pParchment_ && hasPhysicalObject())
        vlGuiWarnAboutItem(item) << " names the model '" << item.model()
                                 << "', which has no parchment of sixteen vertices: its scroll shows the text alone"
                                 << std::endl;

    // The reference point before the layout of a fixed size, which is the only one such a scroll has.
    float reference[2] = {0.0f, 0.0f};
    if (numberOf(item, "autocentre", 0, &reference[0]) && numberOf(item, "autocentre", 1, &reference[1]))
    {
        repositions_ = true;
        referencePoint_ = MexPoint2d(reference[0], reference[1]);
    }
    float size[2] = {0.0f, 0.0f};
    if (numberOf(item, "width", 0, &size[0]) && numberOf(item, "height", 0, &size[1]))
    {
        fitsText_ = false;
        setSize(size[0], size[1]);
    }
    setText(" ");
}

// The text's entities are children of the scroll: they go first.
VLGuiScroll::~VLGuiScroll()
{
    pText_.reset();
}

void VLGuiScroll::setText(std::string_view text)
{
    pText_->setText(text);
    if (!fitsText_)
        return;
    float width = 0.0f, height = 0.0f;
    pText_->measure(pText_->text().view(), &width, &height);
    setSize(width, height);
}

const string& VLGuiScroll::text() const
{
    return pText_->text();
}

void VLGuiScroll::setSize(float width, float height)
{
    if (!pParchment_)
        return;
    const float left = anchor_ == STARTS_THERE ? 0.0f : anchor_ == ENDS_THERE ? -width : -width / 2;
    const float right = left + width;
    // Horizontal values of the columns, vertical values of the rows, from the outside in.
    const float columns[4] = {left + borders_[LEFT], left, right, right + borders_[RIGHT]};
    const float rows[4] = {borders_[TOP], 0.0f, -height, -height + borders_[BOTTOM]};
    // Screen horizontal runs along the scroll's -y, vertical along its z; the depth stays.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            RenMeshVertex vertex = pParchment_->vertex(GRID[row][column]);
            vertex.setPosition(MexPoint3d(vertex.position().x(), -columns[column], rows[row]));
        }
    updateBoundingVolume();

    if (repositions_)
    {
        // The outer box's centre in the scroll's frame, scaled as the scroll is, onto the point.
        const float centreX = (columns[0] + columns[3]) / 2 * scale_.x();
        const float centreY = (rows[0] + rows[3]) / 2 * scale_.y();
        MexTransform3d transform = localTransform();
        transform.setPosition(MexPoint3d(transform.position().x(), referencePoint_.x() - centreX,
                                         referencePoint_.y() - centreY));
        localTransform(transform);
    }
}

void VLGuiScroll::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiScroll", this);
    baseWriteDebugEnd(out, "VLGuiScroll", this);
}
