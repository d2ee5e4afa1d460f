/*
 * Turns a model about its own fixed position to face the pointer. Each update takes the pointer
 * from the screen to the dialog plane and on to a point at the cursor depth, then builds three
 * perpendicular unit axes from the direction towards it. The constructor reads the depth before
 * its first update, which already uses it.
 */
#include "game/screens/core/virtualcursorart.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "gui/cursor.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

namespace
{
// Shorter than this a direction gives no orientation.
constexpr float SHORTEST_DIRECTION = 1e-6f;
} // namespace

VLGuiVirtualCursorArt::VLGuiVirtualCursorArt(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root)
    : W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(),
                root.itemTransform(item.position(), item.depth())),
      root_(root)
{
    vlGuiScaleArt(*this, item.scale(), root);
    VLPhysEntityIdRegistry::instance().assignGuiId(*this);
    const ctl_vector<string> depth = item.property("VirtualCursorDepth");
    if (!depth.empty())
        depth_ = float(utlLeadingDecimal(depth.front().view()));
    update();
}

VLGuiVirtualCursorArt::~VLGuiVirtualCursorArt() = default;

void VLGuiVirtualCursorArt::update()
{
    const GuiInputEventManager* pManager = GuiManager::instance().inputEventManager();
    if (!pManager || !pManager->cursor())
        return;
    const GuiCursor::Position& pointer = pManager->cursor()->position();
    const MexPoint2d point = root_.screenToScaffold(MexPoint2d(pointer.x, pointer.y));
    const MexPoint3d target = root_.itemTransform(MexTransform2d(point), depth_).position();
    const MexVec3 moved(lastTarget_, target);
    if (moved.isNearlyEqual(MexVec3()))
        return;
    lastTarget_ = target;

    const MexPoint3d at = localTransform().position();
    MexVec3 d(at, target);
    // The direction's x and y turned by a quarter: (3, 4, 0) gives (-4, 3, 0), at right angles to
    // it. Along z alone this is zero, so both lengths are tested before normalising, which would
    // otherwise divide by almost nothing.
    MexVec3 s(-d.y(), d.x(), 0.0f);
    if (d.length() < SHORTEST_DIRECTION || s.length() < SHORTEST_DIRECTION)
        return;
    d.normalise();
    s.normalise();
    MexVec3 t;
    // For d (0.6, 0.8, 0) and s (-0.8, 0.6, 0) this is (0, 0, 1).
    MexVec3::crossProduct(d, s, t);
    localTransform(MexTransform3d(d, s, t, at));
}

void VLGuiVirtualCursorArt::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiVirtualCursorArt", this);
    out << "depth " << depth_ << " last target " << lastTarget_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiVirtualCursorArt", this);
}
