#include "game/screens/core/blackboard.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/stretchedmesh.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "containers/constcountedptr.hpp"
#include "gui/fontmanager.hpp"
#include "gui/w4dtext.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/mesh.hpp"
#include "system/pathname.hpp"

#include <map>
#include <ostream>

namespace
{
// The plate's vertices in the layout's order: outer 3, 5, 2, 1, then inner 7, 6, 0, 4.
constexpr std::uint16_t PLATE_VERTICES = 8;

// The margins of each model's mesh, worked out the first time a board of it is laid out. The
// entries hold their meshes, so that an address is never the key of two meshes.
struct MarginEntry
{
    CtlConstCountedPtr<RenMesh> mesh;
    MexAlignedBox2d margins;
};

std::map<const RenMesh*, MarginEntry>& marginCache()
{
    // Kept until the program ends, never destroyed: its meshes go with the device.
    static auto* pCache = new std::map<const RenMesh*, MarginEntry>();
    return *pCache;
}

MexAlignedBox2d computeMargins(RenMesh& mesh, const W4dScene& scene)
{
    const double p = vlGuiPixelSize(scene);
    double w = 0.0, h = 0.0;
    vlGuiFirstTextureSize(mesh, &w, &h);
    const auto s = [&mesh](std::uint16_t n) { return double(mesh.vertex(n).uv().x()); };
    const auto t = [&mesh](std::uint16_t n) { return double(mesh.vertex(n).uv().y()); };
    const double left = ((s(3) - s(7)) * w - 0.25) * p;
    const double bottom = ((t(7) - t(3)) * h - 0.25) * p;
    const double right = ((s(1) - s(4)) * w + 0.25) * p;
    const double top = ((t(4) - t(1)) * h + 0.25) * p;
    return MexAlignedBox2d(float(left), float(bottom), float(right), float(top));
}

// The margins of the model's mesh from the cache, worked out from the board's copy of it and kept
// on the first request.
const MexAlignedBox2d& marginsOf(const CtlConstCountedPtr<RenMesh>& modelMesh, RenMesh& plate, const W4dScene& scene)
{
    std::map<const RenMesh*, MarginEntry>& cache = marginCache();
    auto found = cache.find(&*modelMesh);
    if (found == cache.end())
        found = cache.emplace(&*modelMesh, MarginEntry{modelMesh, computeMargins(plate, scene)}).first;
    return found->second.margins;
}

float textRelativeDepth(const VLGuiDialogItemData& item)
{
    float depth = 0.0f;
    if (!vlGuiFirstNumber(item, "Text_Relative_Depth", &depth))
        vlGuiWarnAboutItem(item) << " has no Text_Relative_Depth: its board's text stands at the plate's depth"
                                 << std::endl;
    return depth;
}
} // namespace

VLGuiBlackBoard::VLGuiBlackBoard(const VLGuiDialogItemData& item, const MexTransform2d& position, float depth,
                                 const VLGuiScaffoldRootBase& root)
    : W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(), root.itemTransform(position, depth)),
      pRoot_(&root)
{
    const float d = textRelativeDepth(item);
    GuiFont* pFont = GuiFontManager::instance().font(SysPathName(item.font()));
    pText_ = std::make_unique<GuiW4dText>(pFont, this, MexPoint3d(-d, 0, 0), MexVec3(0, -1, 0), MexVec3(0, 0, -1));
    pText_->setAlignment(GuiW4dText::CENTRED);
    if (root.scene())
        pText_->setPixelScale(*root.scene(), 1.0);

    CtlConstCountedPtr<RenMesh> modelMesh;
    pPlate_ = vlGuiOwnMesh(*this, PLATE_VERTICES, &modelMesh);
    if (pPlate_ && root.scene())
        margins_ = marginsOf(modelMesh, *pPlate_, *root.scene());
    else if (!pPlate_ && hasPhysicalObject())
        vlGuiWarnAboutItem(item) << " names the model '" << item.model()
                                 << "', which has no plate of eight vertices: its board shows the text alone"
                                 << std::endl;

    setText(" ");
}

// The text's entities are children of the board: they go first.
VLGuiBlackBoard::~VLGuiBlackBoard()
{
    pText_.reset();
}

void VLGuiBlackBoard::setText(std::string_view text)
{
    pText_->setText(text);
    layOut();
}

const string& VLGuiBlackBoard::text() const
{
    return pText_->text();
}

void VLGuiBlackBoard::layOut()
{
    double w = 0.0, h = 0.0;
    pText_->measure(pText_->text().view(), &w, &h);
    const float textLeft = float(-w / 2), textRight = float(w / 2), textBottom = float(-h), textTop = 0.0f;
    const float outerLeft = textLeft + margins_.xMin(), outerRight = textRight + margins_.xMax();
    const float outerBottom = textBottom + margins_.yMin(), outerTop = textTop + margins_.yMax();
    outline_ = MexAlignedBox2d(outerLeft, outerBottom, outerRight, outerTop);
    if (!pPlate_)
        return;
    struct Corner
    {
        std::uint16_t vertex;
        float x, y;
    };
    const Corner corners[PLATE_VERTICES] = {
        {3, outerLeft, outerBottom}, {5, outerRight, outerBottom}, {2, outerLeft, outerTop}, {1, outerRight, outerTop},
        {7, textLeft, textBottom},   {6, textRight, textBottom},   {0, textLeft, textTop},   {4, textRight, textTop}};
    // Dialog x runs along the board's -y, dialog y along its z; the depth stays.
    for (const Corner& corner : corners)
    {
        RenMeshVertex vertex = pPlate_->vertex(corner.vertex);
        vertex.setPosition(MexPoint3d(vertex.position().x(), -corner.x, corner.y));
    }
    updateBoundingVolume();
}

void VLGuiBlackBoard::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiBlackBoard", this);
    out << "text \"" << pText_->text() << "\" margins " << margins_ << " root ";
    baseWriteAddress(out, pRoot_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiBlackBoard", this);
}
